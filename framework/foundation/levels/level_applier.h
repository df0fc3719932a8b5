#pragma once
// Scene components that raise the value of a formuled level as an event, for authored wiring to
// apply it (to a stat, a price text, ...), alone or as a group.
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/levels/formuled_level.h"

namespace Kelm::Framework::LevelUpgrading {

class BaseLevelApplier : public GenericEventSystem::EventableBehaviour {
  public:
    // [0] ApplyLevel.
    void AddActions(GenericEventSystem::ActionList list) override;
    virtual void ApplyLevel() = 0;

  protected:
    BaseLevelApplier() = default;
};

class LevelApplier : public BaseLevelApplier {
  public:
    using ApplyListener = engine::Delegate<void(float)>;

    // [0] OnApplyValue, without a name.
    void AddEvents(GenericEventSystem::EventList list) override;
    // Raises OnApplyValue with the formuled level's value; nothing without a live one. A
    // failure of the calculation reaches the caller.
    void ApplyLevel() override;

    void AddOnApplyValue(const ApplyListener& listener) { m_OnApplyValue.AddListener(listener); }
    void RemoveOnApplyValue(const ApplyListener& listener) {
        m_OnApplyValue.RemoveListener(listener);
    }

    // Authored.
    engine::Ref<BaseFormuledLevel> m_Level;

  private:
    GenericEventSystem::CustomEvent<float> m_OnApplyValue;
};

class LevelApplierGroup : public BaseLevelApplier {
  public:
    // ApplyLevel of each live applier, in order. A group that contains itself, directly or
    // through other groups, is reported and skipped where it recurs.
    void ApplyLevel() override;

    // Authored.
    std::vector<engine::Ref<BaseLevelApplier>> m_Appliers;

  private:
    engine::Transient<bool> m_Applying;
};

}  // namespace Kelm::Framework::LevelUpgrading
