#pragma once
// The operations that a character calls on its movement part (completed by CharacterMovement),
// with the animation and effects parts it also binds (character_animation_controller.h,
// character_vfx.h).
#include <glm/glm.hpp>

#include "engine/core/delegate.h"
#include "engine/core/transform.h"
#include "framework/events/custom_event.h"
#include "game/characters/animation/character_animation_controller.h"
#include "game/characters/core/character_component.h"
#include "game/characters/effects/character_vfx.h"

namespace Kelm::Quillmarch::CharacterControlling {

class CharacterMovementBase : public CharacterComponent {
  public:
    // All five carry the owner.
    Framework::GenericEventSystem::CustomEvent<Character*> m_OnCloseTarget;
    Framework::GenericEventSystem::CustomEvent<Character*> m_OnStartMoving;
    Framework::GenericEventSystem::CustomEvent<Character*> m_OnEndMoving;
    Framework::GenericEventSystem::CustomEvent<Character*> m_OnCancelMoving;
    Framework::GenericEventSystem::CustomEvent<Character*> m_OnCompleteMoving;

    virtual bool IsMoving() const = 0;
    virtual float DefaultStoppingDistance() const = 0;
    // Starts or retargets a walk to a transform (or none) and a point with a stopping distance.
    virtual void StartMoving(engine::Transform* target, const glm::vec3& targetPosition,
                             float distance) = 0;
    // Retargets without starting a walk.
    virtual void ChangeTarget(engine::Transform* target, const glm::vec3& targetPosition,
                              float distance) = 0;
    // Ends a walk as cancelled.
    virtual void StopMove() = 0;
    // Knock-back.
    virtual void Push(const glm::vec3& force) = 0;
    virtual void EnableNavMesh(bool enabled) = 0;
    // The last order and the agent's current stopping distance, to resume an interrupted walk.
    virtual engine::Transform* LastTarget() const = 0;
    virtual glm::vec3 LastTargetPosition() const = 0;
    virtual float StoppingDistance() const = 0;
    // Whether the agent refused the last destination (it or the point is off the navigation
    // surface); a face without an agent never refuses.
    virtual bool IsDestinationRefused() const { return false; }
    // The walking speed the agent is set to and the character's top speed, for the walk blend
    // of the animation part; a face without an agent reads 0 for both.
    virtual float NavMeshSpeed() const { return 0; }
    virtual float MaxSpeed() const { return 0; }
    // Turns flat toward a point, then calls onRotateDone. This form has no body to turn and
    // calls back at once.
    virtual void RotateToward(glm::vec3 /*point*/, const engine::Delegate<void()>& onRotateDone) {
        if (onRotateDone)
            onRotateDone();
    }

  protected:
    CharacterMovementBase() = default;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
