/*
 * Connects a behaviour to the world, which carries out enable changes, and to the routines it
 * hosts.
 */
#include "engine/core/behaviour.h"

#include "engine/internal/world.h"

namespace engine {

void Behaviour::SetEnabled(bool enabled) {
    detail::World::Get().SetEnabled(this, enabled);
}

bool Behaviour::IsActiveAndEnabled() const {
    return m_Enabled && GetSceneObject() != nullptr && GetSceneObject()->ActiveInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return StartRoutineOn(this, std::move(routine));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
    if (handle.m_State)
        detail::StopRoutineState(*handle.m_State);
}

void Behaviour::StopAllRoutines() {
    // The list is moved out first, so the loop does not walk m_Routines while stopping a routine
    // may change it.
    std::vector<Rc<detail::RoutineState>> routines = std::move(m_Routines);
    m_Routines.clear();
    for (auto& state : routines)
        detail::StopRoutineState(*state);
}

}  // namespace engine
