#pragma once
// Small components a designer uses to try parts of the game by hand in a test scene: play a
// character's animations through events, start attacks, walk a character to a point and log the
// distance between two objects, and spawn a room's encounter. Their public operations are the
// entries a designer triggers (there is no editor menu here) and, where published, they are
// reachable from wiring.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "game/characters/combat/melee_attack.h"
#include "game/characters/core/character.h"
#include "game/characters/core/character_interfaces.h"
#include "game/level_run/level_generation/level_chunk.h"
#include "game/level_run/spawning/chunk_character_spawner.h"

namespace Kelm::Quillmarch::Test::CharacterControlling {

class CharacterAnimationTesting : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    using BaseCharacterAnimation = Quillmarch::CharacterControlling::BaseCharacterAnimation;

    engine::Ref<BaseCharacterAnimation> m_StartAttack;
    engine::Ref<BaseCharacterAnimation> m_StartMoving;
    engine::Ref<BaseCharacterAnimation> m_Die;
    Framework::GenericEventSystem::CustomEvent<BaseCharacterAnimation*> m_AttackEvent;
    Framework::GenericEventSystem::CustomEvent<BaseCharacterAnimation*> m_MoveEvent;
    Framework::GenericEventSystem::CustomEvent<BaseCharacterAnimation*> m_DieEvent;

    // Raise m_AttackEvent, m_MoveEvent or m_DieEvent with their animation.
    void Attack();
    void Move();
    void Die();

    // [0] m_AttackEvent, [1] m_MoveEvent, [2] m_DieEvent.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    // [0] Die, [1] Attack, [2] Move.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;
};

// Entry "Move Character".
class CharacterMovementTest : public engine::Behaviour {
  public:
    engine::Ref<Quillmarch::CharacterControlling::Character> m_Character;
    engine::Ref<engine::Transform> m_Target;

    // Walks the character to the target's current position with its default stopping distance.
    void MoveCharacter();
};

}  // namespace Kelm::Quillmarch::Test::CharacterControlling

// Entries "1" (Attack1) and "2" (Attack2).
class CharacterAttackManagingTest : public engine::Behaviour {
  public:
    engine::Ref<Kelm::Quillmarch::CharacterControlling::MeleeAttack> MeleeAttack1;
    engine::Ref<Kelm::Quillmarch::CharacterControlling::MeleeAttack> MeleeAttack2;
    engine::Ref<Kelm::Quillmarch::CharacterControlling::Character> Character;

    // Queue the attack on the character.
    void Attack1();
    void Attack2();

  private:
    void StartAttack(Kelm::Quillmarch::CharacterControlling::MeleeAttack* attack,
                     const char* field);
};

// Entry "Log".
class DitanceLogger : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> m_Targe1;
    engine::Ref<engine::Transform> m_Targe2;

    // Writes the distance between the two positions to the log at info level.
    void Log();
};

namespace Kelm::Quillmarch::Test::CharacterSpawning {

// Entry "Test Spawn".
class RoomSpawnerTest : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    engine::Ref<Quillmarch::CharacterSpawning::ChunkCharacterSpawner> m_Spawner;
    LevelGeneration::ChunkInfo m_ChunkInfo;

    // Spawns the encounter the spawner gives the chunk info, exactly as a room would.
    void TestSpawn();

    // [0] TestSpawn.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;
};

}  // namespace Kelm::Quillmarch::Test::CharacterSpawning
