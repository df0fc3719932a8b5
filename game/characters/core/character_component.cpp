/*
 * Remembers which character a part belongs to, as handed over on enable.
 */
#include "game/characters/core/character_component.h"

#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::CharacterControlling {

Character* CharacterComponent::GetCharacter() const {
    // The first Get opens the transient wrapper, the second the reference.
    return m_Character.Get().Get();
}

void CharacterComponent::OnCharacterEnable(Character* character) {
    m_Character = character;
}

void CharacterComponent::OnCharacterDisable(Character* /*character*/) {}

}  // namespace Kelm::Quillmarch::CharacterControlling
