/*
 * Scans the listed opponents in order; if A lists B but B does not list A, only A sees an
 * opponent.
 */
#include "game/characters/core/character_faction.h"

namespace Kelm::Quillmarch::CharacterControlling {

bool CharacterFaction::IsOpponent(const CharacterFaction* targeFaction) const {
    const CharacterFaction* wanted = engine::IsAlive(targeFaction) ? targeFaction : nullptr;
    for (const engine::Ref<CharacterFaction>& opponent : m_Opponents)
        if (opponent.Get() == wanted)
            return true;
    return false;
}

}  // namespace Kelm::Quillmarch::CharacterControlling
