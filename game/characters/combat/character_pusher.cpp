/*
 * Computes horizontal pushes away from a centre and sends them to characters or props. The target
 * actions take the centre and the lists from the melee attack in m_Target and then go through the
 * same two push methods that are published for direct use. A prop's push ends as an impulse on its
 * rigid body, at once or through a routine that waits for the physics step.
 */
#include "game/characters/combat/character_pusher.h"

#include <fmt/format.h>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/math/maths.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::CharacterControlling {

using Framework::GenericEventSystem::ActionList;
using Framework::GenericEventSystem::EventList;

namespace {

// Dropping the height difference keeps a push level when the target stands higher or lower than
// the centre.
glm::vec3 FlatFrom(const glm::vec3& from, const glm::vec3& to) {
    glm::vec3 v = to - from;
    v.y = 0;
    return v;
}

}  // namespace

Character* CharacterPusher::FindMostDirectCharacter(engine::Transform* center,
                                                    const CharacterSet& characters) const {
    Character* chosen = nullptr;
    glm::vec3 position = center->Position();
    glm::vec3 forward = center->Forward();
    for (Character* character : characters) {
        if (!engine::IsAlive(character))
            continue;
        glm::vec3 direction = FlatFrom(position, character->GetTransform()->Position());
        // With the default 40, a character at 39 degrees qualifies and one at exactly 40 does not.
        if (engine::Angle(forward, direction) < m_FullForceMaxAngle)
            chosen = character;
    }
    return chosen;
}

void CharacterPusher::PushCharacters(engine::Transform* center, const CharacterSet& characters) {
    if (!engine::IsAlive(center)) {
        engine::Log::Error(fmt::format("{0}: cannot push characters away from a missing centre.",
                                       engine::ToText(this)),
                           this);
        return;
    }
    // Null when nobody is within the angle; then every character gets the splash share.
    Character* chosen = FindMostDirectCharacter(center, characters);
    glm::vec3 position = center->Position();
    for (Character* character : characters) {
        if (!engine::IsAlive(character))
            continue;
        // With the defaults the chosen character gets 70 and each other one 70 * 0.5 = 35,
        // whatever the distance.
        float size = character == chosen ? m_CharacterForce : m_CharacterForce * m_SplashForce;
        glm::vec3 direction =
            engine::Normalized(FlatFrom(position, character->GetTransform()->Position()));
        character->Push(direction * size);
    }
}

void CharacterPusher::PushProps(glm::vec3 center, const PushComponentList& props) {
    for (PushComponent* prop : props) {
        if (!engine::IsAlive(prop))
            continue;
        glm::vec3 direction =
            engine::Normalized(FlatFrom(center, prop->GetTransform()->Position()));
        prop->Push(direction * m_PropForce);
    }
}

bool CharacterPusher::CheckTarget() const {
    if (m_Target)
        return true;
    engine::Log::Error(fmt::format("{0}: no target attack is set, so there is nobody to push.",
                                   engine::ToText(this)),
                       this);
    return false;
}

void CharacterPusher::PushTargetCharacters() {
    if (!CheckTarget())
        return;
    MeleeAttack* target = m_Target.Get();
    PushCharacters(target->GetTransform(), target->GetOpponents());
}

void CharacterPusher::PushTargetProps() {
    if (!CheckTarget())
        return;
    MeleeAttack* target = m_Target.Get();
    PushProps(target->GetTransform()->Position(), target->GetProps());
}

void CharacterPusher::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
}

void CharacterPusher::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&CharacterPusher::PushCharacters>(this));
    list.Add(engine::Bind<&CharacterPusher::PushProps>(this));
    list.Add(engine::Bind<&CharacterPusher::PushTargetCharacters>(this));
    list.Add(engine::Bind<&CharacterPusher::PushTargetProps>(this));
}

// m_IsDynamicApplied is left out on purpose of the list, so it takes its initial true: a hand-over
// pending on the source has no routine running for the copy.
PushComponent::PushComponent(const PushComponent& other)
    : Behaviour(other), m_RigidBody(other.m_RigidBody) {}

void PushComponent::Push(const glm::vec3& force) {
    engine::Rigidbody* body = m_RigidBody.Get();
    if (body == nullptr) {
        engine::Log::Error(
            fmt::format("{0}: no rigid body is set; the push is lost.", engine::ToText(this)),
            this);
        return;
    }
    // The flag matters once the routine has made the body dynamic but the physics step is still to
    // come: a second push then no longer sees a kinematic body, yet must wait as well.
    if (body->IsKinematic() || !m_IsDynamicApplied.Get()) {
        m_IsDynamicApplied = false;
        StartRoutine(PushingNextFrame(force));
        return;
    }
    body->AddForce(force, engine::ForceMode::Impulse);
}

// Takes the force by value, because the routine outlives the call that passed the reference.
engine::Routine PushComponent::PushingNextFrame(glm::vec3 force) {
    m_RigidBody->SetIsKinematic(false);
    // Physics takes the body over in this step; an impulse before it would be ignored.
    co_await engine::WaitForFixedUpdate();
    m_IsDynamicApplied = true;
    // Read again after the wait, since the body may have gone in the meantime.
    if (engine::Rigidbody* body = m_RigidBody.Get())
        body->AddForce(force, engine::ForceMode::Impulse);
}

}  // namespace Kelm::Quillmarch::CharacterControlling
