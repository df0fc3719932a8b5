/*
 * Turns a button press into an ability activation and shows the cool-down that follows. A
 * successful TryActivate starts a countdown routine, which lowers the shared remaining time,
 * redraws number and fill at each step, and at its end lets the readiness check settle the
 * overlay. While the component is enabled, energy changes run that same check, so the overlay
 * stays on until the remaining time is exactly 0.
 */
#include "game/characters/abilities/ability_ui.h"

#include <fmt/format.h>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/math/maths.h"

namespace Kelm::Quillmarch::AbilityManaging {

using Framework::GenericEventSystem::ActionList;
using Framework::PrimaryResourceSystem::FloatResource;

Ability* AbilityUI::LinkedAbility() const {
    const AbilityAsset* asset = m_AssetLink.Get();
    return asset != nullptr ? asset->LinkedObject() : nullptr;
}

void AbilityUI::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&AbilityUI::Activate>(this));
}

void AbilityUI::Start() {
    if (!m_AssetLink)
        engine::Log::Error(
            fmt::format("{0}: No ability asset is set; the button activates nothing.",
                        engine::ToText(this)),
            this);
    UpdateCoolDown(0);
    ShowOverlay(false);
}

void AbilityUI::OnEnable() {
    EventableBehaviour::OnEnable();
    // A countdown stopped by deactivating the button would leave it grey with a stale number
    // for good; it ends as its routine would have.
    if (m_CoolDownTime.Get() > 0 && !IsCountingDown())
        EndCoolingDown();
    FloatResource* energy = m_EnergyBar.Get();
    if (energy == nullptr) {
        engine::Log::Error(
            fmt::format("{0}: No energy resource is set to watch.", engine::ToText(this)), this);
        return;
    }
    energy->OnChangeValue.AddListener(engine::Bind<&AbilityUI::CheckReadinessOnEnergyChange>(this));
    m_Subscribed = engine::Ref<FloatResource>(energy);
}

void AbilityUI::OnDisable() {
    EventableBehaviour::OnDisable();
    // Empty when enabling found no energy resource; then there is nothing to leave.
    if (FloatResource* energy = m_Subscribed.Get().Get())
        energy->OnChangeValue.RemoveListener(
            engine::Bind<&AbilityUI::CheckReadinessOnEnergyChange>(this));
    m_Subscribed = engine::Ref<FloatResource>();
}

void AbilityUI::Activate() {
    Ability* ability = LinkedAbility();
    if (ability == nullptr) {
        engine::Log::Error(fmt::format("{0}: No ability is linked to {1}.", engine::ToText(this),
                                       engine::ToText(m_AssetLink.Get())),
                           this);
        return;
    }
    // A refused activation leaves a running countdown and the overlay as they are.
    if (ability->TryActivate())
        StartCoolingDown(ability);
}

void AbilityUI::StartCoolingDown(Ability* ability) {
    // The earlier countdown has to stop first: two routines would both take steps off
    // m_CoolDownTime, and it would run out too soon.
    engine::RoutineHandle running = m_CoolingDown.Get();
    m_CoolingDown = engine::RoutineHandle();
    if (running.IsRunning())
        StopRoutine(running);
    // Comes before the routine starts: with a duration of 0 the countdown ends inside StartRoutine
    // and settles the overlay itself, so greying out afterwards would cover a usable button.
    ShowOverlay(true);
    m_CoolDownTime = ability->CoolDownDuration();
    engine::RoutineHandle started = StartRoutine(CoolingDown());
    // A countdown with nothing to count has already ended and cleared its handle.
    if (started.IsRunning())
        m_CoolingDown = started;
}

// With 0.12 s left and a step of 0.05, the passes draw 0.12, 0.07 and 0.02; the next value, about
// -0.03, ends the loop. The step is read again on each pass, so a change takes effect during a
// countdown.
engine::Routine AbilityUI::CoolingDown() {
    bool reported = false;
    while (m_CoolDownTime.Get() > 0) {
        UpdateCoolDown(m_CoolDownTime.Get());
        float interval = m_UpdateCoolDownInterval;
        if (interval > 0) {
            co_await engine::WaitForSeconds(interval);
            m_CoolDownTime = m_CoolDownTime.Get() - interval;
            continue;
        }
        // A step of 0 would never count down and a negative one would count up: step by frames.
        if (!reported) {
            reported = true;
            engine::Log::Error(
                fmt::format("{0}: The countdown step {1} is not above 0; it steps once per frame.",
                            engine::ToText(this), engine::ToText(interval)),
                this);
        }
        co_await engine::NextFrame();
        m_CoolDownTime = m_CoolDownTime.Get() - engine::Time::DeltaTime();
    }
    EndCoolingDown();
}

// The time is set to 0 before the readiness check, which compares it with exactly 0 and would keep
// the overlay on for a remainder such as -0.03.
void AbilityUI::EndCoolingDown() {
    m_CoolDownTime = 0.0f;
    UpdateCoolDown(0);
    m_CoolingDown = engine::RoutineHandle();
    CheckAbilityReadiness();
}

void AbilityUI::UpdateCoolDown(float seconds) {
    if (engine::Text* text = m_TimeText.Get()) {
        // Rounded up, so 2.3 s reads 3 and 0.02 s still reads 1; the text empties only when
        // nothing is left.
        int whole = engine::CeilToInt(seconds);
        text->SetText(whole > 0 ? engine::ToText(whole) : std::string());
    }
    if (engine::Image* image = m_EnableTimeImage.Get()) {
        Ability* ability = LinkedAbility();
        float duration = ability != nullptr ? ability->CoolDownDuration() : 0.0f;
        // No cool-down length (0, negative or NaN) has no share to show.
        image->SetFillAmount(duration > 0 ? seconds / duration : 0.0f);
    }
}

void AbilityUI::CheckAbilityReadiness() {
    Ability* ability = LinkedAbility();
    bool usable = ability != nullptr && ability->IsReady() && m_CoolDownTime.Get() == 0;
    ShowOverlay(!usable);
}

void AbilityUI::CheckReadinessOnEnergyChange(float /*energy*/) {
    CheckAbilityReadiness();
}

void AbilityUI::ShowOverlay(bool shown) {
    if (engine::Image* overlay = m_LayerGray.Get())
        overlay->GetSceneObject()->SetActive(shown);
}

}  // namespace Kelm::Quillmarch::AbilityManaging
