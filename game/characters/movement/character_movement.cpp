/*
 * Drives a character by two alternating means: a navigation agent for walking and a physics body
 * for knock-backs. An order is stored in m_LastMove and sent to the agent, while the Moving
 * routine watches it frame by frame and raises the close, complete, cancel and end events. Pushing
 * takes the agent off and pauses that watching, then hands control back once the body has settled
 * on the ground. Turning runs in its own routine beside both. The target walker at the end builds
 * on this: it listens for completed walks and orders the next point.
 */
#include "game/characters/movement/character_movement.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/text.h"
#include "engine/math/maths.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::CharacterControlling {

using Framework::GenericEventSystem::ActionList;
using Framework::GenericEventSystem::EventList;

// Looks for ground colliders in a sphere around the capsule's lower end. With centre y 1, height 2
// and scale y 1.5 the vertical offset is (1 - 2 / 2) * 1.5 = 0, so the sphere sits on the
// transform's position and reaches one radius below it.
bool GroundChecker::IsGrounded(engine::Transform* target, engine::CapsuleCollider* capsule) const {
    glm::vec3 scale = target->LossyScale();
    glm::vec3 center = capsule->Center();
    glm::vec3 bottom = target->Position() + glm::vec3(center.x * scale.x,
                                                      (center.y - capsule->Height() / 2) * scale.y,
                                                      center.z * scale.z);
    // The ray of length m_RayLength is only an editor aid; headless runs draw nothing.
    return !engine::Physics::OverlapSphere(bottom, capsule->Radius(), m_GroundLayer,
                                           engine::QueryTriggerInteraction::Ignore)
                .empty();
}

// Takes over references and settings only. The routine handles and the last order keep their
// defaults, so the copy does not claim a walk, turn or push that belongs to the original.
CharacterMovement::CharacterMovement(const CharacterMovement& other)
    : CharacterMovementBase(other),
      m_NavMesh(other.m_NavMesh),
      m_RigidBody(other.m_RigidBody),
      m_Collider(other.m_Collider),
      m_MaxSpeed(other.m_MaxSpeed),
      m_SpeedRotation(other.m_SpeedRotation),
      m_ClosingDistance(other.m_ClosingDistance),
      m_DefaultStoppingDistance(other.m_DefaultStoppingDistance),
      m_ZeroVelocitySquare(other.m_ZeroVelocitySquare),
      m_StopSpeed(other.m_StopSpeed),
      m_Ground(other.m_Ground) {
    m_HasClosedTarget = true;
    m_IsCheckReaching = true;
}

void CharacterMovement::Awake() {
    CharacterMovementBase::Awake();
    // A part made in code gets its references after creation; the owner's reset covers it then.
    if (m_NavMesh)
        ResetValues();
}

bool CharacterMovement::IsGrounded() const {
    return m_Ground.IsGrounded(GetTransform(), &*m_Collider);
}

float CharacterMovement::NavMeshSpeed() const {
    engine::NavMeshAgent* agent = &*m_NavMesh;
    if (!agent->Enabled() || agent->IsStopped())
        return 0;
    return agent->Speed();
}

void CharacterMovement::ResetValues() {
    // Cleared before the agent is checked, so the old order is forgotten even when the reset stops
    // at the error below.
    m_LastMove = MoveData{};
    engine::NavMeshAgent* agent = m_NavMesh.Get();
    if (agent == nullptr) {
        engine::Log::Error(
            fmt::format("{0}: no navigation agent is set; the character cannot walk.",
                        engine::ToText(this)),
            this);
        return;
    }
    agent->SetEnabled(true);
    // Without events: a reset is not the end of a walk anyone waits for.
    if (m_Moving.Get().IsRunning())
        StopRoutine(m_Moving.Get());
    m_Moving = engine::RoutineHandle{};
    agent->SetStoppingDistance(m_DefaultStoppingDistance);
    agent->SetSpeed(m_MaxSpeed);
}

void CharacterMovement::Move(glm::vec3 point) {
    StartMoving(nullptr, point, m_DefaultStoppingDistance);
}

void CharacterMovement::Move(glm::vec3 point, float distance) {
    StartMoving(nullptr, point, distance);
}

void CharacterMovement::Move(engine::Transform* target) {
    Move(target, m_DefaultStoppingDistance);
}

void CharacterMovement::Move(engine::Transform* target, float distance) {
    if (!engine::IsAlive(target)) {
        engine::Log::Error(
            fmt::format("{0}: cannot move to a missing target.", engine::ToText(this)), this);
        return;
    }
    // The position is only the first destination; Moving compares it with the live transform and
    // follows a target that moves.
    StartMoving(target, target->Position(), distance);
}

// Passes the stored order back unchanged, so ChangeTarget sees no new destination and leaves the
// close event as it was. The stopping distance comes from the agent, which keeps the one given
// with the last order rather than the default. The agent itself is released by Moving, which
// clears its stopped flag.
void CharacterMovement::Continue() {
    if (IsMoving())
        return;
    StartMoving(m_LastMove->target.Get(), m_LastMove->targetPosition,
                m_NavMesh->StoppingDistance());
}

void CharacterMovement::StopMove() {
    StopMove(false);
}

void CharacterMovement::ChangeTarget(engine::Transform* target, const glm::vec3& targetPosition,
                                     float distance) {
    // Set before the comparison below, so repeating an order with another distance still takes
    // effect: the same point with 1 instead of 0.2 changes only where the walk ends.
    m_NavMesh->SetStoppingDistance(distance);
    MoveData& last = m_LastMove.Get();
    if (engine::Approximately(targetPosition, last.targetPosition) && target == last.target.Get())
        return;
    last.target = target;
    last.targetPosition = targetPosition;
    // A new destination arms the close event again.
    m_HasClosedTarget = false;
    // The agent is off during a knock-back, so the order is only stored and marked unsent; Moving
    // or Pushing delivers it once the agent is back.
    if (m_NavMesh->Enabled())
        SyncDestination();
    else
        last.isDestinationSynced = false;
}

void CharacterMovement::StartMoving(engine::Transform* target, const glm::vec3& targetPosition,
                                    float distance) {
    ChangeTarget(target, targetPosition, distance);
    // A walk already under way picks up the new order by itself. Starting a second routine would
    // have two of them steering one agent, and the start event is not raised again.
    if (IsMoving())
        return;
    m_Moving = StartRoutine(Moving());
    m_OnStartMoving.Invoke(GetCharacter());
}

bool CharacterMovement::SyncDestination() {
    MoveData& last = m_LastMove.Get();
    // Records the position actually sent, so that Moving measures later movement of the target
    // from this point.
    if (engine::Transform* target = last.target.Get())
        last.targetPosition = target->Position();
    // Marked synced either way: the agent was asked, and asking again each frame would only
    // repeat the refusal.
    last.isDestinationSynced = true;
    m_DestinationRefused = !m_NavMesh->SetDestination(last.targetPosition);
    if (!m_DestinationRefused.Get())
        return true;
    engine::Log::Error(
        fmt::format("{0}: cannot walk to {1}: the character or the point is not on a navigation "
                    "surface.",
                    engine::ToText(this), engine::ToText(last.targetPosition)),
        this);
    return false;
}

// Raises the close event once per destination; ChangeTarget arms it again.
void CharacterMovement::TryInvokeCloseEvent() {
    if (m_HasClosedTarget.Get())
        return;
    m_OnCloseTarget.Invoke(GetCharacter());
    m_HasClosedTarget = true;
}

// Each pass first brings the agent's destination up to date and then tests for arrival. The
// routine ends through StopMove, with true for an arrival and false for a refused destination.
engine::Routine CharacterMovement::Moving() {
    // Waiting first lets StartMoving store the handle and raise the start event before this
    // routine can end the walk.
    co_await engine::NextFrame();
    // Set after a moved target has been sent to the agent, so that the next pass skips straight to
    // the arrival test. Without it, a target that moves every frame would cause a new request
    // every frame and the test would never be reached.
    bool straightToArrival = false;
    while (true) {
        engine::NavMeshAgent* agent = &*m_NavMesh;
        if (!straightToArrival) {
            // A knock-back clears the flag and turns the agent off. The walk then idles here,
            // still counted as moving, and goes on afterwards without a new order.
            if (!m_IsCheckReaching.Get() || !agent->Enabled()) {
                co_await engine::NextFrame();
                continue;
            }
            // The previous StopMove left the agent stopped, and it would not walk the new order
            // until released.
            if (agent->IsStopped())
                agent->SetIsStopped(false);
            MoveData& last = m_LastMove.Get();
            if (!last.isDestinationSynced) {
                SyncDestination();
            } else if (engine::Transform* target = last.target.Get();
                       target != nullptr &&
                       !engine::Approximately(target->Position(), last.targetPosition)) {
                if (SyncDestination()) {
                    straightToArrival = true;
                    co_await engine::NextFrame();
                    continue;
                }
            }
            // Also catches a refusal from ChangeTarget, which may have asked the agent before this
            // routine began.
            if (m_DestinationRefused.Get()) {
                // An unreachable destination would otherwise read as arrived (no path, nothing
                // left to walk) and report a walk as completed that never happened.
                StopMove(false);
                co_return;
            }
        }
        straightToArrival = false;
        agent = &*m_NavMesh;
        // While a path is still being worked out, the remaining distance says nothing reliable
        // about the new destination.
        if (agent->Enabled() && !agent->PathPending()) {
            float remaining = agent->RemainingDistance();
            // Tested before arrival, so even a very short walk raises the close event before the
            // complete event.
            if (remaining <= m_ClosingDistance)
                TryInvokeCloseEvent();
            glm::vec3 velocity = agent->Velocity();
            // Being near is not enough; the agent must also have come to rest or have no path
            // left. The dot product is the squared speed: with the threshold at 1e-7, a speed of
            // 0.01 gives 1e-4 and the walk goes on, while 0.0001 gives 1e-8 and ends it.
            if (remaining <= agent->StoppingDistance() &&
                (glm::dot(velocity, velocity) < ZeroVelocitySquare() || !agent->HasPath())) {
                StopMove(true);
                co_return;
            }
        }
        co_await engine::NextFrame();
    }
}

void CharacterMovement::StopMove(bool isCompleted) {
    // Without a walk no event is raised, so repeated stops are harmless to listeners.
    if (!m_Moving.Get().IsRunning())
        return;
    // Stopping from inside the routine lets it run to its next wait, where it returns anyway.
    StopRoutine(m_Moving.Get());
    // Cleared before the events, so a listener sees the character as idle and may order a new walk
    // at once. In that case the end event of the old walk follows the start event of the new one.
    m_Moving = engine::RoutineHandle{};
    if (m_NavMesh->Enabled())
        m_NavMesh->SetIsStopped(true);
    Character* owner = GetCharacter();
    if (isCompleted)
        m_OnCompleteMoving.Invoke(owner);
    else
        m_OnCancelMoving.Invoke(owner);
    m_OnEndMoving.Invoke(owner);
}

void CharacterMovement::RotateTo(glm::vec3 direction,
                                 const engine::Delegate<void()>& onRotateDone) {
    RotateTo(engine::LookRotation(direction, engine::Axis::kUp), onRotateDone);
}

void CharacterMovement::RotateToward(glm::vec3 point,
                                     const engine::Delegate<void()>& onRotateDone) {
    glm::vec3 position = GetTransform()->Position();
    // Dropping the height difference keeps the turn level, so the body does not tilt toward a
    // higher or lower point.
    RotateTo(glm::vec3(point.x - position.x, 0, point.z - position.z), onRotateDone);
}

void CharacterMovement::RotateTo(glm::quat rotation, const engine::Delegate<void()>& onRotateDone) {
    // Stored before the check because a running turn reads it every frame and so bends toward the
    // new rotation.
    m_TargetRotation = rotation;
    if (m_Rotating.Get().IsRunning())
        return;
    m_Rotating = StartRoutine(Rotate(onRotateDone));
}

// The callback is taken by value because the routine outlives the call that started it, and a
// reference could dangle after the first wait.
engine::Routine CharacterMovement::Rotate(engine::Delegate<void()> onRotateDone) {
    engine::Transform* body = GetTransform();
    while (!engine::Approximately(body->Rotation(), m_TargetRotation.Get())) {
        // The step follows the frame time: at 130 degrees per second and 0.02 s a frame it is 2.6
        // degrees, so a quarter turn takes about 35 frames.
        body->SetRotation(engine::RotateTowards(body->Rotation(), m_TargetRotation.Get(),
                                                m_SpeedRotation * engine::Time::DeltaTime()));
        co_await engine::NextFrame();
    }
    // Cleared first: the callback may start the next turn.
    m_Rotating = engine::RoutineHandle{};
    if (onRotateDone)
        onRotateDone();
}

void CharacterMovement::Push(const glm::vec3& force) {
    // A body already in flight just receives the extra impulse; the running routine goes on
    // waiting for it to settle.
    if (m_Pushing.Get().IsRunning()) {
        m_RigidBody->AddForce(force, engine::ForceMode::Impulse);
        return;
    }
    m_Pushing = StartRoutine(Pushing(force));
}

bool CharacterMovement::IsOwnerAlive() const {
    Character* owner = GetCharacter();
    return engine::IsAlive(owner) && owner->Fighter() != nullptr && !owner->Fighter()->IsDead();
}

engine::Routine CharacterMovement::Pushing(glm::vec3 force) {
    // The body is read afresh after every wait: it may be destroyed while the character flies.
    m_IsCheckReaching = false;
    // The agent and the physics body would otherwise both move the same character.
    m_NavMesh->SetEnabled(false);
    // A kinematic body does not respond to forces, so this must come before the impulse.
    m_RigidBody->SetIsKinematic(false);
    m_RigidBody->SetUseGravity(true);
    co_await engine::WaitForFixedUpdate();
    m_RigidBody->AddForce(force, engine::ForceMode::Impulse);
    // The impulse shows in the velocity only after a physics step. Without this wait the loop
    // below could read a body still at rest and end the knock-back at once.
    co_await engine::WaitForFixedUpdate();
    while (glm::length(m_RigidBody->Velocity()) > m_StopSpeed)
        co_await engine::NextFrame();
    // A character that is dead or off the ground is left to physics, with its agent still off.
    if (IsOwnerAlive() && IsGrounded()) {
        m_NavMesh->SetEnabled(true);
        engine::Rigidbody* body = &*m_RigidBody;
        // Motion is cleared while the body is still dynamic, before it is made kinematic again for
        // the agent.
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
        body->SetUseGravity(false);
        body->SetIsKinematic(true);
        m_IsCheckReaching = true;
        // Without a walk the last order may be the cleared one (the origin); giving it to the
        // agent would send an idle character there. A later walk synchronises first.
        if (IsMoving())
            SyncDestination();
        else
            m_LastMove->isDestinationSynced = false;
    }
    m_Pushing = engine::RoutineHandle{};
}

void CharacterMovement::EnableNavMesh(bool enabled) {
    // Turning the agent off pauses a walk rather than ending it, since Moving waits until it is on
    // again.
    m_NavMesh->SetEnabled(enabled);
}

void CharacterMovement::AddEvents(EventList list) {
    CharacterMovementBase::AddEvents(list);
    list.Add(&m_OnCloseTarget);
    list.Add(&m_OnStartMoving);
    list.Add(&m_OnEndMoving);
    list.Add(&m_OnCancelMoving);
    list.Add(&m_OnCompleteMoving);
}

void CharacterMovement::AddActions(ActionList list) {
    using Self = CharacterMovement;
    CharacterMovementBase::AddActions(list);
    // Move is overloaded, so each cast names the one signature to bind.
    list.Add(engine::Bind<static_cast<void (Self::*)(glm::vec3)>(&Self::Move)>(this));
    list.Add(engine::Bind<static_cast<void (Self::*)(glm::vec3, float)>(&Self::Move)>(this));
    list.Add(engine::Bind<static_cast<void (Self::*)(engine::Transform*)>(&Self::Move)>(this));
    list.Add(
        engine::Bind<static_cast<void (Self::*)(engine::Transform*, float)>(&Self::Move)>(this));
    list.Add(engine::Bind<&Self::Continue>(this));
    // The cast selects the public overload without arguments, not the private one that takes a
    // completion flag.
    list.Add(engine::Bind<static_cast<void (Self::*)()>(&Self::StopMove)>(this));
    list.Add(engine::Bind<&Self::Push>(this));
    list.Add(engine::Bind<&Self::ResetValues>(this));
}

void CharacterMoveTargets::AddOnReachEndTarget(const engine::Delegate<void()>& listener) {
    m_OnReachEndTarget.AddListener(listener);
}

void CharacterMoveTargets::RemoveOnReachEndTarget(const engine::Delegate<void()>& listener) {
    m_OnReachEndTarget.RemoveListener(listener);
}

void CharacterMoveTargets::MoveToTargets() {
    if (m_Targets.empty() || m_IsMoving.Get())
        return;
    Character* character = m_Character ? m_Character->GetCharacter() : nullptr;
    if (character == nullptr || character->Movement() == nullptr) {
        engine::Log::Error(
            fmt::format("{0}: no character is linked to walk the targets.", engine::ToText(this)),
            this);
        return;
    }
    // The state is set before the first walk is ordered, because WalkTo calls Finish on a missing
    // target and that must have the last word on m_IsMoving.
    m_TargetIndex = 0;
    m_IsMoving = true;
    // Only completed walks advance the list; a cancelled one leaves the index where it is.
    character->Movement()->m_OnCompleteMoving.AddListener(
        engine::Bind<&CharacterMoveTargets::MoveToNextTarget>(this));
    WalkTo(character, 0);
}

// Runs on each completed walk. With three targets the index goes to 1 and 2, and the third
// completion makes it 3, which ends the list.
void CharacterMoveTargets::MoveToNextTarget(Character* character) {
    m_TargetIndex = m_TargetIndex.Get() + 1;
    if (m_TargetIndex.Get() >= static_cast<int>(m_Targets.size())) {
        // Finishing before the event lets a listener start the list again, as m_IsMoving is
        // already false.
        Finish(character);
        m_OnReachEndTarget.Invoke();
        return;
    }
    WalkTo(character, m_TargetIndex.Get());
}

bool CharacterMoveTargets::WalkTo(Character* character, int index) {
    engine::Transform* target = m_Targets[static_cast<size_t>(index)].Get();
    if (target == nullptr) {
        // Walking to a stale point would send the character somewhere nobody placed a target.
        engine::Log::Error(fmt::format("{0}: target {1} is missing; the walk is abandoned.",
                                       engine::ToText(this), engine::ToText(index)),
                           this);
        Finish(character);
        return false;
    }
    // Passes a point and not the transform, so a target that moves afterwards is not followed.
    character->Move(target->Position(), character->Movement()->DefaultStoppingDistance());
    return true;
}

void CharacterMoveTargets::Finish(Character* character) {
    // The delegate is built from the same method and object as in MoveToTargets, to match the
    // listener added there. The flag below is cleared even when the character is gone.
    if (engine::IsAlive(character) && character->Movement() != nullptr)
        character->Movement()->m_OnCompleteMoving.RemoveListener(
            engine::Bind<&CharacterMoveTargets::MoveToNextTarget>(this));
    m_IsMoving = false;
}

void CharacterMoveTargets::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&m_OnReachEndTarget);
}

void CharacterMoveTargets::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&CharacterMoveTargets::MoveToTargets>(this));
}

}  // namespace Kelm::Quillmarch::CharacterControlling
