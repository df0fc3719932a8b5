#pragma once
// The effects part of a character: the health bar on a small canvas that faces the camera and
// changes colour by health bands, the floating damage number, the rim-light flash of the body's
// materials when hit, the attack trail, the warning effect, and the trail objects that animations
// switch on and off.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/rc.h"
#include "engine/core/scene_object.h"
#include "engine/core/transient.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_elements.h"
#include "game/characters/core/character_component.h"
#include "game/characters/effects/color_range.h"

namespace Kelm::Quillmarch::CharacterControlling {

class CharacterMovementBase;

// A set of trail objects that one animation switches on and off.
class EnableTrail {
  public:
    // Properties.
    bool m_IgnoreForceDisabling = false;
    engine::Ref<BaseCharacterAnimation> m_Animation;
    std::vector<engine::Ref<engine::SceneObject>> m_Objects;

    // Sets every object active or inactive, only when `animation` is this set's animation.
    void Enable(BaseCharacterAnimation* animation, bool enable) const;
    // Sets every object active or inactive, unless this set ignores forcing.
    void ForceEnable(bool enable) const;

  private:
    void SetObjectsActive(bool active) const;
};

class CharacterVFX : public CharacterComponent {
  public:
    // The material float that the body's shader reads for the hit flash.
    static constexpr const char* kRimLightLerp = "RimLightLerp";

    // References.
    engine::Ref<engine::Canvas> m_Canvas;
    engine::Ref<UI::CustomeSlider> m_HealthBar;
    engine::Ref<engine::Text> m_DamageText;
    engine::Rc<engine::Material> m_DamageMaterial;  // authored; nothing reads it
    engine::Ref<engine::Renderer> m_Renderer;
    engine::Ref<engine::TrailRenderer> m_AttackTrail;  // may be empty
    engine::Ref<engine::SceneObject> m_WarningEffect;  // may be empty
    // Properites: seconds of the whole flash.
    float m_DamageEffectDuration = 0.3f;
    // Vfx.
    std::vector<UI::ColorRange> m_DamageColor;
    std::vector<EnableTrail> m_Trials;
    // Run time: the renderer's own material instances, taken on start.
    engine::Transient<std::vector<engine::Rc<engine::Material>>> m_DefultMaterials;

    // The flash always lasts 0.3 s in total, whatever was authored.
    void ResetValues() override;
    // Hit feedback: the flash and the damage number, unless the owner is dead. `health` is not
    // used. Non-finite damage shows nothing and is reported.
    virtual void EnableGetDamageEffect(float damage, float health);
    void EnableAttackEffect();
    void DisableAttackEffect();
    void EnableWarningEffct();
    void EnableTrials(BaseCharacterAnimation* animation);
    void DisableTrials(BaseCharacterAnimation* animation);
    // Shows or hides the health bar's object.
    virtual void EnableHealthBar(bool enabled);
    // The bar's value, then every colour band in list order.
    virtual void UpdateHealthBar(float healthRatio);

    // Publishes nothing.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;

  private:
    enum MissingPiece : unsigned {
        kCanvas = 1u << 0,
        kHealthBar = 1u << 1,
        kDamageText = 1u << 2,
        kRenderer = 1u << 3,
        kOwner = 1u << 4,
    };

    void ShowEffect();
    void OnFlashRise(float value);
    void UpdateShaderLerp(float value);
    void SetUiElementsRotation();
    void ForceDisableTrails(Character* character);
    void SubscribeToMovement();
    void UnsubscribeFromMovement();
    bool IsOwnerAlive() const;
    // A part with none of its references set is a stand-in that shows nothing, quietly;
    // otherwise a missing reference is reported once per piece.
    bool IsStandIn() const;
    void ReportMissing(MissingPiece piece, const char* what);

    engine::Transient<bool> m_Started;
    engine::Transient<engine::Ref<CharacterMovementBase>> m_SubscribedMovement;
    engine::Transient<unsigned> m_Reported;
    engine::Transient<bool> m_ReportedNoCamera;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
