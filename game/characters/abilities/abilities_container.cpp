/*
 * Passes the container's enabling and disabling on to the abilities in its list, reading the owner
 * afresh each time and stepping over empty slots.
 */
#include "game/characters/abilities/abilities_container.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/text.h"

namespace Kelm::Quillmarch::AbilityManaging {

using CharacterControlling::Character;

void AbilitiesContainer::OnEnable() {
    Character* character = m_Character.Get();
    // A missing owner is logged but does not end the method: the abilities are still handed the
    // null owner and still reset.
    if (character == nullptr)
        engine::Log::Error(fmt::format("{0}: No character is set; its abilities have no owner.",
                                       engine::ToText(this)),
                           this);
    // Walked by index: a callback may change the list.
    for (size_t i = 0; i < m_Abilities.size(); ++i) {
        Ability* ability = m_Abilities[i].Get();
        if (ability == nullptr)
            continue;
        ability->OnCharacterEnable(character);
        // Follows the binding, so the ability already has its owner when its cool-down and task
        // are reset.
        ability->ResetValues();
    }
}

void AbilitiesContainer::OnDisable() {
    Character* character = m_Character.Get();
    for (size_t i = 0; i < m_Abilities.size(); ++i) {
        if (Ability* ability = m_Abilities[i].Get())
            ability->OnCharacterDisable(character);
    }
}

}  // namespace Kelm::Quillmarch::AbilityManaging
