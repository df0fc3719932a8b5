/*
 * Requests made on the component go to its Bullet body when that body is in the world; otherwise
 * velocities, forces, torques and sleep are held in pending members, which the getters read back.
 * LiveBody makes that choice from the record the physics world keeps under the component's
 * address, so construction registers and destruction unregisters. Setters of authored fields store
 * the value, note a scene change and have ApplyBodyState rework an existing body at once. Moves
 * take another route: they write the transform and leave the body to the next sync.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/physics/physics_world.h"

namespace engine {

using detail::PhysicsWorld;

// ---- Rigidbody ----

Rigidbody::Rigidbody() {
    PhysicsWorld::Get().Register(this);
}
// The registry is keyed by address, so a copy needs a record of its own. The pending members are
// left out of the list, so requests waiting on the source are not carried over.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      m_Mass(other.m_Mass),
      m_IsKinematic(other.m_IsKinematic),
      m_UseGravity(other.m_UseGravity) {
    PhysicsWorld::Get().Register(this);
}
Rigidbody::~Rigidbody() {
    PhysicsWorld::Get().Unregister(this);
}

namespace {
// A body that exists but is out of the world counts as absent here, so its requests go to the
// pending members.
btRigidBody* LiveBody(const Rigidbody* rb) {
    detail::BodyRec* rec = PhysicsWorld::Get().BodyOf(rb);
    return rec && rec->body && rec->inWorld ? rec->body.get() : nullptr;
}
// Logs the refusal itself, so callers just return on false. One NaN or infinity let through would
// spread into the body's velocity and position.
bool CheckFinite(const glm::vec3& v, const char* what, const Rigidbody* rb) {
    if (detail::Finite(v))
        return true;
    Log::Error(fmt::format("Rigidbody.{} on '{}' refused a non-finite value {}.", what, rb->Name(),
                           ToText(v)),
               rb);
    return false;
}
}  // namespace

void Rigidbody::SetMass(float mass) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(mass >= kSmallestMass && mass <= kLargestMass)) {
        Log::Error(fmt::format("Rigidbody.SetMass on '{}' refused {}: the mass must be from {} to "
                               "{}.",
                               Name(), ToText(mass), ToText(kSmallestMass), ToText(kLargestMass)),
                   this);
        return;
    }
    m_Mass = mass;
    detail::NoteSceneChange();
    // Asks for a body, not for one in the world: ApplyBodyState also updates a body that is out
    // and re-adds it only if it was in. A sleeping dynamic body is woken by this.
    if (detail::BodyRec* rec = PhysicsWorld::Get().BodyOf(this); rec && rec->body)
        PhysicsWorld::Get().ApplyBodyState(*rec);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    m_IsKinematic = kinematic;
    detail::NoteSceneChange();
    // Becoming kinematic clears both velocities; becoming dynamic again restores mass and inertia
    // and wakes the body. Its broadphase group changes as well, hence the removal and re-adding
    // inside.
    if (detail::BodyRec* rec = PhysicsWorld::Get().BodyOf(this); rec && rec->body)
        PhysicsWorld::Get().ApplyBodyState(*rec);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    m_UseGravity = useGravity;
    detail::NoteSceneChange();
    if (detail::BodyRec* rec = PhysicsWorld::Get().BodyOf(this); rec && rec->body)
        PhysicsWorld::Get().ApplyBodyState(*rec);
}

glm::vec3 Rigidbody::Velocity() const {
    if (btRigidBody* body = LiveBody(this))
        return detail::ToGlm(body->getLinearVelocity());
    // Includes impulses added while waiting, but not pending forces.
    return *m_PendingVelocity;
}
void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (!CheckFinite(velocity, "SetVelocity", this))
        return;
    if (btRigidBody* body = LiveBody(this)) {
        if (body->isKinematicObject())
            return;
        body->setLinearVelocity(detail::ToBt(velocity));
        // Setting zero does not wake a sleeping body, so stopping one repeatedly lets it rest.
        if (velocity != glm::vec3(0.0f))
            body->activate(true);
    } else {
        m_PendingVelocity = velocity;
    }
}
glm::vec3 Rigidbody::AngularVelocity() const {
    if (btRigidBody* body = LiveBody(this))
        return detail::ToGlm(body->getAngularVelocity());
    return *m_PendingAngularVelocity;
}
void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    if (!CheckFinite(velocity, "SetAngularVelocity", this))
        return;
    if (btRigidBody* body = LiveBody(this)) {
        if (body->isKinematicObject())
            return;
        body->setAngularVelocity(detail::ToBt(velocity));
        if (velocity != glm::vec3(0.0f))
            body->activate(true);
    } else {
        m_PendingAngularVelocity = velocity;
    }
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!CheckFinite(force, "AddForce", this) || m_IsKinematic)
        return;
    if (btRigidBody* body = LiveBody(this)) {
        // m_IsKinematic can be written directly, so the body's own flag may still differ until the
        // next sync; either one blocks the force.
        if (body->isKinematicObject())
            return;
        body->activate(true);  // a sleeping body ignores what it is given
        btVector3 f = detail::ToBt(force);
        switch (mode) {
            case ForceMode::Force:
                body->applyCentralForce(f);
                break;
            case ForceMode::Acceleration:
                // Bullet divides by the mass again, so it cancels out: with mass 2, an
                // acceleration of 3 becomes a force of 6 and yields 3.
                body->applyCentralForce(f * m_Mass);
                break;
            case ForceMode::Impulse:
                body->applyCentralImpulse(f);
                break;
            case ForceMode::VelocityChange:
                body->setLinearVelocity(body->getLinearVelocity() + f);
                break;
        }
        return;
    }
    // Requests add up here, while SetVelocity replaces what has gathered. Mass is applied at the
    // time of the call: an impulse of 6 at mass 2 adds 3 to the velocity, and a later SetMass does
    // not rescale it.
    switch (mode) {
        case ForceMode::Force:
            m_PendingForce = *m_PendingForce + force;
            break;
        case ForceMode::Acceleration:
            m_PendingForce = *m_PendingForce + force * m_Mass;
            break;
        case ForceMode::Impulse:
            m_PendingVelocity = *m_PendingVelocity + force / m_Mass;
            break;
        case ForceMode::VelocityChange:
            m_PendingVelocity = *m_PendingVelocity + force;
            break;
    }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (!CheckFinite(torque, "AddTorque", this) || m_IsKinematic)
        return;
    btRigidBody* body = LiveBody(this);
    if (!body) {
        // Before the body exists its inertia is unknown: instant modes count as velocity.
        if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
            m_PendingTorque = *m_PendingTorque + torque;
        else
            m_PendingAngularVelocity = *m_PendingAngularVelocity + torque;
        return;
    }
    if (body->isKinematicObject())
        return;
    body->activate(true);
    btVector3 t = detail::ToBt(torque);
    // Bullet stores the inverse inertia, so inverting it gives the world-space inertia that turns
    // an angular acceleration into a torque: 0.2 about an axis times 3 gives 0.6. A kinematic body
    // has a zero inverse, which cannot be inverted, so the return above must come first.
    btMatrix3x3 inertia = body->getInvInertiaTensorWorld().inverse();
    switch (mode) {
        case ForceMode::Force:
            body->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            body->applyTorque(inertia * t);
            break;
        case ForceMode::Impulse:
            body->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            body->setAngularVelocity(body->getAngularVelocity() + t);
            break;
    }
}

void Rigidbody::MovePosition(const glm::vec3& position) {
    if (!CheckFinite(position, "MovePosition", this) || !GetTransform())
        return;
    GetTransform()->SetPosition(position);
    // The next sync moves the body: kinematic ones sweep with a velocity, dynamic ones are
    // placed.
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
    if (!detail::Finite(rotation) || !GetTransform()) {
        Log::Error(
            fmt::format("Rigidbody.MoveRotation on '{}' refused a non-finite rotation.", Name()),
            this);
        return;
    }
    // Scales any finite quaternion to unit length, as a rotation requires; GLM turns one of zero
    // length into the identity.
    GetTransform()->SetRotation(glm::normalize(rotation));
}

bool Rigidbody::IsSleeping() const {
    // Kinematic bodies are set to DISABLE_DEACTIVATION, so they report being awake.
    if (btRigidBody* body = LiveBody(this))
        return !body->isActive();
    return *m_PendingSleep;
}
void Rigidbody::WakeUp() {
    if (btRigidBody* body = LiveBody(this)) {
        if (!body->isKinematicObject())
            body->activate(true);
    } else {
        // Cancels an earlier Sleep made while the body was out of the world.
        m_PendingSleep = false;
    }
}
void Rigidbody::Sleep() {
    if (btRigidBody* body = LiveBody(this)) {
        if (body->isKinematicObject())
            return;
        // Velocities are cleared first so that the body does not resume its old motion when
        // something wakes it.
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setActivationState(ISLAND_SLEEPING);
    } else {
        m_PendingSleep = true;
    }
}

}  // namespace engine
