#pragma once
// Binds a character's abilities to it: each ability is told its owner and reset at every enable
// of the container, and let go at every disable.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/characters/abilities/ability.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::AbilityManaging {

class AbilitiesContainer : public engine::Behaviour {
  public:
    engine::Ref<CharacterControlling::Character> m_Character;
    // Empty slots are skipped.
    std::vector<engine::Ref<Ability>> m_Abilities;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Kelm::Quillmarch::AbilityManaging
