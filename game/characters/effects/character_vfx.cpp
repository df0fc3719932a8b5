/*
 * Shows what happens to a character: a flash and a number when it is hit, a health bar with
 * coloured bands, and trails that follow its animations. Start takes the body's materials, which
 * the flash then writes to, and subscribes to the movement part so that walking switches trails
 * off; OnDisable undoes the subscription and a later OnEnable renews it. LateUpdate turns the
 * canvas with the camera while the owner lives. Missing references do not stop the rest: they are
 * skipped, and those that are required are logged once through ReportMissing.
 */
#include "game/characters/effects/character_vfx.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/animation/tween.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/math/maths.h"
#include "engine/render/camera.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::CharacterControlling {

using Framework::GenericEventSystem::ActionList;
using Framework::GenericEventSystem::EventList;

// ---- EnableTrail ----

void EnableTrail::SetObjectsActive(bool active) const {
    for (const auto& object : m_Objects) {
        if (engine::SceneObject* live = object.Get())
            live->SetActive(active);
        else
            engine::Log::Error("A trail set lists a missing object; it is skipped.");
    }
}

void EnableTrail::Enable(BaseCharacterAnimation* animation, bool enable) const {
    if (animation == m_Animation.Get())
        SetObjectsActive(enable);
}

void EnableTrail::ForceEnable(bool enable) const {
    if (!m_IgnoreForceDisabling)
        SetObjectsActive(enable);
}

// ---- CharacterVFX ----

void CharacterVFX::ResetValues() {
    m_DamageEffectDuration = 0.3f;
}

// m_DamageMaterial is not looked at, so a part with only that set still stays quiet.
bool CharacterVFX::IsStandIn() const {
    return !m_Canvas && !m_HealthBar && !m_DamageText && !m_Renderer && !m_AttackTrail &&
           !m_WarningEffect && m_DamageColor.empty() && m_Trials.empty();
}

// Each piece owns one bit of m_Reported, and nothing here clears them. After the canvas (1) and
// the damage text (4) the mask is 5: the canvas is not logged again, while the health bar (2)
// still is, which makes it 7.
void CharacterVFX::ReportMissing(MissingPiece piece, const char* what) {
    if (IsStandIn() || (m_Reported.Get() & piece))
        return;
    m_Reported = m_Reported.Get() | piece;
    engine::Log::Error(
        fmt::format("{0}: the {1} is not assigned; it is not shown.", engine::ToText(this), what),
        this);
}

// A missing owner or fighter counts as not alive, so callers need no null checks of their own.
bool CharacterVFX::IsOwnerAlive() const {
    Character* owner = GetCharacter();
    CharacterFighter* fighter = owner ? owner->Fighter() : nullptr;
    return fighter && !fighter->IsDead();
}

void CharacterVFX::EnableGetDamageEffect(float damage, float /*health*/) {
    if (!GetCharacter() || !GetCharacter()->Fighter()) {
        ReportMissing(kOwner, "owner with a fighter");
        return;
    }
    if (!IsOwnerAlive())
        return;
    // The number has no whole-number form; a flash without it would be half a hit.
    if (!std::isfinite(damage)) {
        engine::Log::Error(fmt::format("{0}: cannot show a hit of {1}.", engine::ToText(this),
                                       engine::ToText(damage)),
                           this);
        return;
    }
    // Comes before the text is looked up, so a part without a damage text still flashes.
    ShowEffect();
    engine::Text* text = m_DamageText.Get();
    if (!text) {
        ReportMissing(kDamageText, "damage text");
        return;
    }
    // Truncated toward zero, at least 1; floats beyond the int range stay exact in "{:.0f}".
    double shown = std::max(1.0, std::trunc(static_cast<double>(damage)));
    // A hit of 12.9 shows as 12, while 0.4, 0 and -3 all show as 1.
    text->SetText(fmt::format("{:.0f}", shown));
    text->GetSceneObject()->SetActive(true);
}

// Starts only the rising half; OnFlashRise starts the fall. With a duration of 0.3 each half takes
// 0.15.
void CharacterVFX::ShowEffect() {
    float half = m_DamageEffectDuration / 2;
    engine::Tween::To(0.0f, 1.0f, half, engine::Bind<&CharacterVFX::OnFlashRise>(this))
        .SetTarget(this);
}

void CharacterVFX::OnFlashRise(float value) {
    // Steps below 1 only write their value. The step that reaches 1 also starts the way back to 0,
    // so the rise must end exactly at 1 or the flash would stay lit.
    if (value >= 1.0f) {
        engine::Tween::To(1.0f, 0.0f, m_DamageEffectDuration / 2,
                          engine::Bind<&CharacterVFX::UpdateShaderLerp>(this))
            .SetTarget(this);
    }
    UpdateShaderLerp(value);
}

// The list is empty before Start and when no renderer is assigned; then the flash runs without
// touching anything.
void CharacterVFX::UpdateShaderLerp(float value) {
    for (const auto& material : m_DefultMaterials.Get())
        if (material)
            material->SetFloat(kRimLightLerp, value);
}

// The attack trail is optional, so its absence is passed over without a report.
void CharacterVFX::EnableAttackEffect() {
    if (engine::TrailRenderer* trail = m_AttackTrail.Get())
        trail->GetSceneObject()->SetActive(true);
}

void CharacterVFX::DisableAttackEffect() {
    if (engine::TrailRenderer* trail = m_AttackTrail.Get())
        trail->GetSceneObject()->SetActive(false);
}

void CharacterVFX::EnableWarningEffct() {
    if (engine::SceneObject* warning = m_WarningEffect.Get())
        warning->SetActive(true);
}

// Every set is asked and decides by its own animation, so one animation can drive several sets.
void CharacterVFX::EnableTrials(BaseCharacterAnimation* animation) {
    for (const EnableTrail& trail : m_Trials)
        trail.Enable(animation, true);
}

void CharacterVFX::DisableTrials(BaseCharacterAnimation* animation) {
    for (const EnableTrail& trail : m_Trials)
        trail.Enable(animation, false);
}

// The argument is there only to fit the movement part's start-moving event. Sets marked to ignore
// forcing keep their present state.
void CharacterVFX::ForceDisableTrails(Character* /*character*/) {
    for (const EnableTrail& trail : m_Trials)
        trail.ForceEnable(false);
}

void CharacterVFX::EnableHealthBar(bool enabled) {
    if (UI::CustomeSlider* bar = m_HealthBar.Get())
        bar->GetSceneObject()->SetActive(enabled);
    else
        ReportMissing(kHealthBar, "health bar");
}

void CharacterVFX::UpdateHealthBar(float healthRatio) {
    if (UI::CustomeSlider* bar = m_HealthBar.Get())
        bar->UpdateSlider(healthRatio);
    else
        ReportMissing(kHealthBar, "health bar");
    // The bands are coloured even without a bar. Both ends of a band count, so at 0.5 the bands 0
    // to 0.5 and 0.5 to 1 both apply; if they share an image, the later one's colour stays.
    for (const UI::ColorRange& band : m_DamageColor)
        band.SetColor(healthRatio);
}

void CharacterVFX::SetUiElementsRotation() {
    engine::Canvas* canvas = m_Canvas.Get();
    if (!canvas) {
        ReportMissing(kCanvas, "canvas");
        return;
    }
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) {
        // Has a flag of its own because a missing camera is a fact about the scene and only a
        // warning, not an unassigned reference. Without the flag it would be logged every frame.
        if (!m_ReportedNoCamera.Get()) {
            m_ReportedNoCamera = true;
            engine::Log::Warning(
                fmt::format("{0}: there is no main camera to turn the health bar to.",
                            engine::ToText(this)),
                this);
        }
        return;
    }
    // The camera's own direction is used, not the line from the canvas to the camera, so bars
    // anywhere on screen turn alike.
    glm::vec3 forward = camera->GetTransform()->Forward();
    canvas->GetTransform()->SetRotation(engine::LookRotation(forward, engine::Axis::kUp));
}

void CharacterVFX::SubscribeToMovement() {
    Character* owner = GetCharacter();
    CharacterMovementBase* movement = owner ? owner->Movement() : nullptr;
    if (!movement)
        return;
    // Drops an earlier subscription first, so repeated calls leave a single listener.
    UnsubscribeFromMovement();
    movement->m_OnStartMoving.AddListener(engine::Bind<&CharacterVFX::ForceDisableTrails>(this));
    // Remembered so that removal goes to the very movement part that was subscribed to, even if
    // the owner has another by then.
    m_SubscribedMovement = engine::Ref<CharacterMovementBase>(movement);
}

void CharacterVFX::UnsubscribeFromMovement() {
    if (CharacterMovementBase* movement = m_SubscribedMovement.Get().Get())
        movement->m_OnStartMoving.RemoveListener(
            engine::Bind<&CharacterVFX::ForceDisableTrails>(this));
    m_SubscribedMovement = engine::Ref<CharacterMovementBase>();
}

void CharacterVFX::Start() {
    if (engine::Renderer* body = m_Renderer.Get())
        m_DefultMaterials = body->Materials();
    else
        ReportMissing(kRenderer, "renderer");
    SubscribeToMovement();
    m_Started = true;
}

void CharacterVFX::OnEnable() {
    CharacterComponent::OnEnable();
    // Start subscribes the first time; a part enabled again (a pooled character) must not lose
    // the trails' switch-off when walking.
    if (m_Started.Get())
        SubscribeToMovement();
}

void CharacterVFX::OnDisable() {
    UnsubscribeFromMovement();
    CharacterComponent::OnDisable();
}

// Once the owner is dead the canvas keeps its last rotation.
void CharacterVFX::LateUpdate() {
    // Turned after the camera has moved this frame, so the bar stays parallel to the screen.
    if (IsOwnerAlive())
        SetUiElementsRotation();
}

void CharacterVFX::AddEvents(EventList list) {
    CharacterComponent::AddEvents(list);
}

void CharacterVFX::AddActions(ActionList list) {
    CharacterComponent::AddActions(list);
    list.Add(engine::Bind<&CharacterVFX::EnableGetDamageEffect>(this));
    list.Add(engine::Bind<&CharacterVFX::EnableAttackEffect>(this));
    list.Add(engine::Bind<&CharacterVFX::DisableAttackEffect>(this));
    list.Add(engine::Bind<&CharacterVFX::EnableTrials>(this));
    list.Add(engine::Bind<&CharacterVFX::DisableTrials>(this));
}

}  // namespace Kelm::Quillmarch::CharacterControlling
