#pragma once
// The base of every part of a character. The owner tells its parts when it is enabled and
// disabled and when it resets them; a part never looks for its owner itself.
#include "engine/core/object.h"
#include "framework/events/eventable_behaviour.h"
#include "game/characters/core/character_interfaces.h"

namespace Kelm::Quillmarch::CharacterControlling {

class CharacterComponent : public Framework::GenericEventSystem::EventableBehaviour,
                           public IResetable {
  public:
    // The owner, or null before the first OnCharacterEnable (or once it is destroyed).
    Character* GetCharacter() const;

    void ResetValues() override = 0;
    // Stores the owner.
    virtual void OnCharacterEnable(Character* character);
    virtual void OnCharacterDisable(Character* character);

  protected:
    CharacterComponent() = default;

    // Run-time: a copied part waits for its own owner's enable.
    engine::Transient<engine::Ref<Character>> m_Character;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
