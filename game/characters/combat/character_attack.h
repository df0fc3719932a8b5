#pragma once
// An attack: a task with a power and a duration that encounter scaling reads and sets.
#include "framework/events/custom_action.h"
#include "game/characters/core/character_task.h"

namespace Kelm::Quillmarch::CharacterControlling {

class CharacterAttack : public CharacterTask, public virtual ICharacterAttack {
  public:
    // Publishes SetAttackPower(float) and SetAttackDuration(float), bound to the concrete
    // attack's operations.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

    float AttackDuration() const override = 0;
    float AttackPower() const override = 0;
    void SetAttackPower(float power) override = 0;
    void SetAttackDuration(float duration) override = 0;

  protected:
    CharacterAttack() = default;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
