/*
 * Adds the two setters after the base task's actions; both are pure virtual, so a bound call runs
 * the concrete attack's override.
 */
#include "game/characters/combat/character_attack.h"

#include "engine/core/delegate.h"

namespace Kelm::Quillmarch::CharacterControlling {

using Framework::GenericEventSystem::ActionList;

void CharacterAttack::AddActions(ActionList list) {
    CharacterTask::AddActions(list);
    list.Add(engine::Bind<&CharacterAttack::SetAttackPower>(this));
    list.Add(engine::Bind<&CharacterAttack::SetAttackDuration>(this));
}

}  // namespace Kelm::Quillmarch::CharacterControlling
