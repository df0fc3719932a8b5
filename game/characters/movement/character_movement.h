#pragma once
// The movement part that walks a character on the navigation surface by its agent, turns it at
// a fixed angular speed and hands it to physics for a knock-back; and the walker that sends a
// linked character through a fixed list of points.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/core/transient.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "game/characters/core/character_link.h"
#include "game/characters/core/character_parts.h"

namespace Kelm::Quillmarch::CharacterControlling {

// Tells whether a capsule stands on something of the ground layer.
class GroundChecker {
  public:
    int m_GroundLayer = 0;
    // Length of the debug ray only.
    float m_RayLength = 0.5f;

    bool IsGrounded(engine::Transform* target, engine::CapsuleCollider* capsule) const;
};

class CharacterMovement : public CharacterMovementBase {
  public:
    // The last order.
    struct MoveData {
        engine::Ref<engine::Transform> target;
        glm::vec3 targetPosition{0.0f};
        // The agent has been given this destination.
        bool isDestinationSynced = false;
    };

    static constexpr float MinZeroVelocitySquare = 1e-7f;

    CharacterMovement() = default;
    // A copy starts as a fresh part: close event armed off, free to drive its agent.
    CharacterMovement(const CharacterMovement& other);

    // References.
    engine::Ref<engine::NavMeshAgent> m_NavMesh;
    engine::Ref<engine::Rigidbody> m_RigidBody;
    engine::Ref<engine::CapsuleCollider> m_Collider;
    // Properties.
    float m_MaxSpeed = 3;
    // Degrees per second.
    float m_SpeedRotation = 130;
    // Remaining path length at which the close event is raised.
    float m_ClosingDistance = 2;
    float m_DefaultStoppingDistance = 0.2f;
    // Square of value considered as zero velocity; read as at least MinZeroVelocitySquare.
    float m_ZeroVelocitySquare = 1e-7f;
    // A knock-back ends when the body's speed is at most this.
    float m_StopSpeed = 0.1f;
    // Ground.
    GroundChecker m_Ground;

    // The authored threshold raised to its minimum (NaN too): at zero or below no velocity would
    // count as zero and a walk whose agent keeps its path would never complete.
    float ZeroVelocitySquare() const {
        return m_ZeroVelocitySquare >= MinZeroVelocitySquare ? m_ZeroVelocitySquare
                                                             : MinZeroVelocitySquare;
    }
    bool IsMoving() const override { return m_Moving.Get().IsRunning(); }
    bool IsGrounded() const;
    bool HasClosedTarget() const { return m_HasClosedTarget.Get(); }
    glm::vec3 Velocity() const { return m_NavMesh->Velocity(); }
    engine::Rigidbody* RigidBody() const { return m_RigidBody.Get(); }
    engine::CapsuleCollider* Collider() const { return m_Collider.Get(); }
    // The configured speed, not the current velocity; 0 while the agent is off or stopped.
    float NavMeshSpeed() const override;
    float MaxSpeed() const override { return m_MaxSpeed; }
    float DefaultStoppingDistance() const override { return m_DefaultStoppingDistance; }
    const MoveData& LastMove() const { return m_LastMove.Get(); }

    void ResetValues() override;

    void Move(glm::vec3 point);
    void Move(glm::vec3 point, float distance);
    void Move(engine::Transform* target);
    void Move(engine::Transform* target, float distance);
    // Resumes the last order unless already walking.
    void Continue();
    void StopMove() override;
    void ChangeTarget(engine::Transform* target, const glm::vec3& targetPosition,
                      float distance) override;
    void StartMoving(engine::Transform* target, const glm::vec3& targetPosition,
                     float distance) override;

    // A turn already under way keeps the callback it was started with; later ones are dropped.
    void RotateTo(glm::vec3 direction, const engine::Delegate<void()>& onRotateDone = {});
    void RotateToward(glm::vec3 point, const engine::Delegate<void()>& onRotateDone = {}) override;
    void RotateTo(glm::quat rotation, const engine::Delegate<void()>& onRotateDone = {});

    void Push(const glm::vec3& force) override;
    void EnableNavMesh(bool enabled) override;

    engine::Transform* LastTarget() const override { return m_LastMove.Get().target.Get(); }
    glm::vec3 LastTargetPosition() const override { return m_LastMove.Get().targetPosition; }
    bool IsDestinationRefused() const override { return m_DestinationRefused.Get(); }
    float StoppingDistance() const override { return m_NavMesh->StoppingDistance(); }

    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  protected:
    void Awake() override;

  private:
    void StopMove(bool isCompleted);
    // False when the agent refused the destination (off the surface, or no surface under it).
    bool SyncDestination();
    void TryInvokeCloseEvent();
    bool IsOwnerAlive() const;
    engine::Routine Moving();
    engine::Routine Rotate(engine::Delegate<void()> onRotateDone);
    engine::Routine Pushing(glm::vec3 force);

    engine::Transient<bool> m_HasClosedTarget{true};
    engine::Transient<glm::quat> m_TargetRotation;
    engine::Transient<engine::RoutineHandle> m_Rotating;
    engine::Transient<engine::RoutineHandle> m_Moving;
    engine::Transient<engine::RoutineHandle> m_Pushing;
    engine::Transient<bool> m_IsCheckReaching{true};
    engine::Transient<MoveData> m_LastMove;
    // The agent refused the last destination given to it.
    engine::Transient<bool> m_DestinationRefused;
};

class CharacterMoveTargets : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    engine::Ref<CharacterAsset> m_Character;
    std::vector<engine::Ref<engine::Transform>> m_Targets;
    Framework::GenericEventSystem::CustomEvent<> m_OnReachEndTarget;

    void AddOnReachEndTarget(const engine::Delegate<void()>& listener);
    void RemoveOnReachEndTarget(const engine::Delegate<void()>& listener);

    void MoveToTargets();
    bool IsMoving() const { return m_IsMoving.Get(); }
    int TargetIndex() const { return m_TargetIndex.Get(); }

    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  private:
    void MoveToNextTarget(Character* character);
    // False, with the reason logged, when the target or the character is missing.
    bool WalkTo(Character* character, int index);
    void Finish(Character* character);

    engine::Transient<bool> m_IsMoving;
    engine::Transient<int> m_TargetIndex;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
