#pragma once
// A room's side of spawning: which encounter a numbered chunk spawns, and when (the first
// encounter room as soon as it is numbered, later rooms when the player comes close).
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "framework/events/eventable_behaviour.h"
#include "game/level_run/level_generation/level_chunk.h"
#include "game/level_run/spawning/character_spawner.h"
#include "game/level_run/spawning/spawn_data.h"

namespace Kelm::Quillmarch::CharacterSpawning {

class ChunkCharacterSpawner : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    engine::Ref<SelectedSpawnDataAsset> m_SpawnData;
    engine::Ref<CharacterSpawner> m_Spawner;

    // The end encounter for a start or end chunk, else the table's entry for the room number;
    // the spawner's own encounter when the table gives none.
    void SpawnFor(LevelGeneration::ChunkInfo chunkInfo);

    // [0] SpawnFor.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;
};

class ChunkCharacterSpawnDecider : public engine::Behaviour {
  public:
    engine::Ref<ChunkCharacterSpawner> m_Spawner;
    engine::Ref<LevelGeneration::LevelChunk> m_Chunk;
    int m_FirstEncounterChunkNumber = 2;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void CheckFirstRoom(LevelGeneration::ChunkInfo info);
    void CheckLaterRoom(LevelGeneration::ChunkInfo info);
};

}  // namespace Kelm::Quillmarch::CharacterSpawning
