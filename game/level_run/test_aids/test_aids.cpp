/*
 * Implements hand-triggered test components that forward to the real game objects. The animation
 * tester raises an event carrying the matching animation, so what plays depends on the listeners
 * wired to it. The movement, attack, distance and room spawn testers read their references first,
 * and log an error and return if one is unset. The animation and spawn testers also publish their
 * operations as actions for wiring.
 */
#include "game/level_run/test_aids/test_aids.h"

#include <glm/geometric.hpp>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/text.h"

namespace Kelm::Quillmarch::Test::CharacterControlling {

void CharacterAnimationTesting::Attack() {
    // The animation is not checked, so an unset reference reaches the listeners as null. Move and
    // Die work the same way.
    m_AttackEvent.Invoke(m_StartAttack.Get());
}

void CharacterAnimationTesting::Move() {
    m_MoveEvent.Invoke(m_StartMoving.Get());
}

void CharacterAnimationTesting::Die() {
    m_DieEvent.Invoke(m_Die.Get());
}

void CharacterAnimationTesting::AddEvents(Framework::GenericEventSystem::EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&m_AttackEvent);
    list.Add(&m_MoveEvent);
    list.Add(&m_DieEvent);
}

// The order differs from AddEvents: position 0 is Die here but the attack event there, so an index
// from one list does not fit the other.
void CharacterAnimationTesting::AddActions(Framework::GenericEventSystem::ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&CharacterAnimationTesting::Die>(this));
    list.Add(engine::Bind<&CharacterAnimationTesting::Attack>(this));
    list.Add(engine::Bind<&CharacterAnimationTesting::Move>(this));
}

void CharacterMovementTest::MoveCharacter() {
    auto* character = m_Character.Get();
    auto* target = m_Target.Get();
    if (character == nullptr || target == nullptr) {
        engine::Log::Error(
            "CharacterMovementTest: m_Character and m_Target must be set to move a character.",
            this);
        return;
    }
    // The position is read once per call, so a target that moves afterwards needs another call.
    character->Move(target->Position());
}

}  // namespace Kelm::Quillmarch::Test::CharacterControlling

void CharacterAttackManagingTest::Attack1() {
    StartAttack(MeleeAttack1.Get(), "MeleeAttack1");
}

void CharacterAttackManagingTest::Attack2() {
    StartAttack(MeleeAttack2.Get(), "MeleeAttack2");
}

// Shared by both entries; field only names the attack reference in the error text, which reads the
// same whichever of the two references is unset.
void CharacterAttackManagingTest::StartAttack(
    Kelm::Quillmarch::CharacterControlling::MeleeAttack* attack, const char* field) {
    auto* character = Character.Get();
    if (character == nullptr || attack == nullptr) {
        engine::Log::Error(std::string("CharacterAttackManagingTest: Character and ") + field +
                               " must be set to start an attack.",
                           this);
        return;
    }
    character->StartAttack(attack, Kelm::Quillmarch::CharacterControlling::TaskInterruption::Queue);
}

void DitanceLogger::Log() {
    auto* first = m_Targe1.Get();
    auto* second = m_Targe2.Get();
    if (first == nullptr || second == nullptr) {
        engine::Log::Error("DitanceLogger: m_Targe1 and m_Targe2 must be set to log a distance.",
                           this);
        return;
    }
    // This is the straight-line distance over all three axes: positions (0,0,0) and (3,4,0) give
    // 5.
    engine::Log::Info(engine::ToText(glm::distance(first->Position(), second->Position())), this);
}

namespace Kelm::Quillmarch::Test::CharacterSpawning {

void RoomSpawnerTest::TestSpawn() {
    auto* spawner = m_Spawner.Get();
    if (spawner == nullptr) {
        engine::Log::Error("RoomSpawnerTest: m_Spawner is not set; nothing is spawned.", this);
        return;
    }
    // Calls the spawner directly, without the decider's checks on mode and number, so a start
    // chunk or room 1 spawns here too.
    spawner->SpawnFor(m_ChunkInfo);
}

void RoomSpawnerTest::AddActions(Framework::GenericEventSystem::ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&RoomSpawnerTest::TestSpawn>(this));
}

}  // namespace Kelm::Quillmarch::Test::CharacterSpawning
