#pragma once
// The facade of a fighting figure: binds its parts when enabled, resets them, moves the
// character, queues its attacks, applies damage and plays the death.
#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/transient.h"
#include "framework/events/eventable_behaviour.h"
#include "game/characters/core/character_faction.h"
#include "game/characters/core/character_fighter.h"
#include "game/characters/core/character_interfaces.h"
#include "game/characters/core/character_parts.h"

namespace Kelm::Quillmarch::CharacterControlling {

class Character : public Framework::GenericEventSystem::EventableBehaviour, public IResetable {
  public:
    // References.
    engine::Ref<CharacterFaction> m_Faction;
    engine::Ref<CharacterMovementBase> m_Movement;
    engine::Ref<CharacterFighter> m_Fighter;
    engine::Ref<CharacterVFX> m_Vfx;
    engine::Ref<CharacterAnimationController> m_CharacterAnimationController;
    // A walk was interrupted by an attack and must be resumed.
    engine::Transient<bool> m_IsAttackingWhileMoving;
    // Animations.
    engine::Ref<BaseCharacterAnimation> m_DieAnimation;

    CharacterFaction* Faction() const { return m_Faction.Get(); }
    CharacterMovementBase* Movement() const { return m_Movement.Get(); }
    CharacterFighter* Fighter() const { return m_Fighter.Get(); }
    CharacterVFX* Vfx() const { return m_Vfx.Get(); }
    CharacterAnimationController* GetCharacterAnimationController() const {
        return m_CharacterAnimationController.Get();
    }

    // Walk to a point or follow a transform; without a distance the movement part's default
    // stopping distance is used. An absent transform is refused with a logged error.
    void Move(glm::vec3 point);
    void Move(glm::vec3 point, float distance);
    void Move(engine::Transform* target);
    void Move(engine::Transform* target, float distance);
    // Ends the walk as cancelled.
    void StopMove();
    // Stops a walk (to resume it once the queue runs empty) and queues the task.
    void StartAttack(ICharacterTask* attack, TaskInterruption interruption);
    // Applies damage on the fighter, then shows the hit.
    void GetDamage(float damageAmount);
    void Push(glm::vec3 force);
    // Movement, fighter, animation, effects.
    void ResetValues() override;

    // Publishes nothing.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    void StartMoving(engine::Transform* target, glm::vec3 targetPosition, float distance);
    void RestartRememberedWalk();
    void ContinueMoveOnEndAttack(Character* character);
    void MoveOnEndAttacking(Character* character);
    void UpdateHealthBar(float health);
    void CompleteDeath(Character* character);
    bool IsFighterDead() const;
    void LogMissingPart(const char* part);
};

}  // namespace Kelm::Quillmarch::CharacterControlling
