/*
 * Turns levels into events: a single applier calculates its level's value and raises it, while a
 * group forwards the call to its members, which may be groups themselves.
 */
#include "framework/foundation/levels/level_applier.h"

#include <fmt/format.h>

#include "engine/core/log.h"

namespace Kelm::Framework::LevelUpgrading {

void BaseLevelApplier::AddActions(GenericEventSystem::ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&BaseLevelApplier::ApplyLevel>(this));
}

void LevelApplier::AddEvents(GenericEventSystem::EventList list) {
    BaseLevelApplier::AddEvents(list);
    list.Add(&m_OnApplyValue);
}

void LevelApplier::ApplyLevel() {
    if (BaseFormuledLevel* level = m_Level.Get())
        m_OnApplyValue.Invoke(level->CalculateValue());
}

void LevelApplierGroup::ApplyLevel() {
    // If group A holds B and B holds A, the second entry into A finds the flag set, logs and
    // returns, ending the recursion.
    if (*m_Applying) {
        engine::Log::Error(fmt::format("The level applier group {} contains itself; it is "
                                       "skipped where it recurs.",
                                       ToString()),
                           this);
        return;
    }
    m_Applying = true;
    // A copy: listeners of the appliers may change the array while it is walked.
    const std::vector<engine::Ref<BaseLevelApplier>> appliers = m_Appliers;
    try {
        for (const engine::Ref<BaseLevelApplier>& applier : appliers) {
            if (BaseLevelApplier* live = applier.Get())
                live->ApplyLevel();
        }
    } catch (...) {
        // Without this reset, one throwing applier would leave the flag set and later calls would
        // be refused as recursion.
        m_Applying = false;
        throw;
    }
    m_Applying = false;
}

}  // namespace Kelm::Framework::LevelUpgrading
