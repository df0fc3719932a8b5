#pragma once
// An ability: a part of a character bought with energy from a shared resource, which performs
// its task directly (not through the task queue) and then cools down. The link pair lets the
// on-screen button reach the live ability.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/foundation/links/component_link.h"
#include "framework/foundation/links/data_asset_link.h"
#include "framework/foundation/resources/int_resource.h"
#include "game/characters/core/character_component.h"

namespace Kelm::Quillmarch::AbilityManaging {

class Ability : public CharacterControlling::CharacterComponent {
  public:
    static constexpr int MaxEnergy = 100;

    Framework::GenericEventSystem::CustomEvent<> OnActivate;
    Framework::GenericEventSystem::CustomEvent<> OnBecomeReady;

    // Character. Must implement ICharacterTask.
    engine::Ref<engine::Object> m_CharacterTask;
    // Properties. Seconds of scaled time after each activation.
    float m_CoolDownDuration = 1;
    // 0..MaxEnergy.
    int m_RequiredEnergy = 0;
    // The energy paid from.
    engine::Ref<Framework::PrimaryResourceSystem::FloatResource> m_EnergyBar;

    float CoolDownDuration() const { return m_CoolDownDuration; }
    float RequiredEnergy() const { return static_cast<float>(m_RequiredEnergy); }
    bool IsCoolingDown() const { return m_CoolingDown.Get().IsRunning(); }
    // The owner's fighter is alive, no cool-down runs and the energy covers the price.
    bool IsReady() const;

    // Pays the energy, performs the task and starts the cool-down; false (with no effect) when
    // not ready.
    bool TryActivate();

    // [0] OnActivate, [1] OnBecomeReady.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    // Ends the cool-down and cancels the task.
    void ResetValues() override;

  protected:
    virtual void DoOnActivate() {}
    virtual void DoOnBecomeReady() {}

    void OnDisable() override;

  private:
    engine::Routine CoolingDown(float seconds);
    bool OwnerIsAlive() const;
    bool HasEnergy() const;
    // The task, or null when unset; an object that is no task is logged and read as null.
    CharacterControlling::ICharacterTask* Task() const;
    void StopCoolingDown();

    engine::Transient<engine::RoutineHandle> m_CoolingDown;
};

// Menu "KELM/Quillmarch/AbilityAsset", default file "AbilityAsset".
class AbilityAsset : public Framework::ComponentAssetLinking::DataAssetLink<Ability> {};

class AbilityLink : public Framework::ComponentAssetLinking::ComponentLink<Ability> {
  public:
    engine::Ref<Ability> m_Ability;
    engine::Ref<AbilityAsset> m_Asset;

    Ability* LinkedObject() const override { return m_Ability.Get(); }

  protected:
    Framework::ComponentAssetLinking::DataAssetLink<Ability>* LinkedDataAsset() const override {
        return m_Asset.Get();
    }
};

// A wait length in seconds that a routine can end: NaN or a negative value is logged as an error
// (naming `what` and the context) and read as 0, so the wait ends on the next frame.
float CheckedSeconds(float seconds, const char* what, const engine::Object* context);

}  // namespace Kelm::Quillmarch::AbilityManaging
