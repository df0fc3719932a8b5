#include "framework/wiring/action_calling/action_call_utility.h"

#include "engine/core/static_state.h"

namespace Kelm::Framework::GenericEventSystem::ActionCalling {

std::unique_ptr<ActionStore> ActionCallUtility::m_AvailableActions;
const bool ActionCallUtility::m_ResetRegistered = engine::StaticState::Register(
    "GenericEventSystem.ActionCalling.ActionCallUtility", &ActionCallUtility::Reset);

ActionStore& ActionCallUtility::InitizeActionList() {
    if (!m_AvailableActions)
        m_AvailableActions = std::make_unique<ActionStore>();
    return *m_AvailableActions;
}

// Drops the actions left over from a failed call; the list itself is kept for the run.
void ActionCallUtility::Reset() {
    if (m_AvailableActions)
        m_AvailableActions->clear();
}

}  // namespace Kelm::Framework::GenericEventSystem::ActionCalling
