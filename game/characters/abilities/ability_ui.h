#pragma once
// The on-screen button of an ability: activates it through its link asset, counts the cool-down
// down as whole seconds and a fill, and greys itself out while the ability cannot be used.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transient.h"
#include "engine/ui/ui_elements.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/foundation/resources/int_resource.h"
#include "game/characters/abilities/ability.h"

namespace Kelm::Quillmarch::AbilityManaging {

class AbilityUI : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    // Ability.
    engine::Ref<AbilityAsset> m_AssetLink;
    // Seconds of scaled time per countdown step.
    float m_UpdateCoolDownInterval = 0.05f;
    // Watched for changes.
    engine::Ref<Framework::PrimaryResourceSystem::FloatResource> m_EnergyBar;
    // UI elements. The fill shows the remaining share of the cool-down.
    engine::Ref<engine::Image> m_EnableTimeImage;
    // The remaining whole seconds.
    engine::Ref<engine::Text> m_TimeText;
    // Shown (its object active) while the ability cannot be used.
    engine::Ref<engine::Image> m_LayerGray;

    // The button's call: activates the ability and, when that succeeds, starts the countdown.
    void Activate();

    // Seconds left on the countdown.
    float CoolDownTime() const { return m_CoolDownTime.Get(); }
    bool IsCountingDown() const { return m_CoolingDown.Get().IsRunning(); }

    // [0] Activate.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    Ability* LinkedAbility() const;
    void StartCoolingDown(Ability* ability);
    engine::Routine CoolingDown();
    void EndCoolingDown();
    void UpdateCoolDown(float seconds);
    void CheckAbilityReadiness();
    void CheckReadinessOnEnergyChange(float energy);
    void ShowOverlay(bool shown);

    engine::Transient<engine::RoutineHandle> m_CoolingDown;
    engine::Transient<float> m_CoolDownTime;
    // The resource subscribed to at enable, so the same one is left at disable.
    engine::Transient<engine::Ref<Framework::PrimaryResourceSystem::FloatResource>> m_Subscribed;
};

}  // namespace Kelm::Quillmarch::AbilityManaging
