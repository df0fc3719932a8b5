/*
 * Casts the authored reference to a task at run time and hands it to the owner's StartAttack.
 */
#include "game/characters/combat/attack_queuer_task.h"

#include <fmt/format.h>

#include "engine/core/exceptions.h"
#include "engine/core/text.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::AttackManaging {

engine::Routine AttackQueuerTask::PerformProcess(CharacterControlling::Character* owner) {
    // An empty reference simply completes. A wrong type throws even when the owner is gone,
    // because the cast is checked first.
    if (engine::Object* object = m_Attack.Get()) {
        auto* attack = dynamic_cast<CharacterControlling::ICharacterTask*>(object);
        if (attack == nullptr)
            throw engine::InvalidCastException(
                fmt::format("{0} is not a character task.", engine::ToText(object)));
        if (engine::IsAlive(owner))
            owner->StartAttack(attack, m_Interruption);
    }
    co_return;
}

}  // namespace Kelm::Quillmarch::AttackManaging
