#pragma once
// Turns the detector's requests into chunks: the start chunk, the predicted pooled chunks, then
// the end chunk; after each request the navigation surface is rebuilt and the new chunks are
// numbered among the rooms or the bridges.
#include <deque>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "game/level_run/level_generation/chunk_connector.h"
#include "game/level_run/level_generation/level_chunk.h"
#include "game/level_run/level_generation/level_detector.h"
#include "game/level_run/level_generation/random_level_generator.h"

namespace Kelm::Quillmarch::LevelGeneration {

class LevelDecider : public engine::Behaviour {
  public:
    struct ChunkDecision {
        engine::Ref<LevelChunk> chunk;
        ChunkMode mode = ChunkMode::Normal;
    };

    engine::Ref<LevelDetector> m_Detector;
    engine::Ref<RandomLevelGenerator> m_RandomGenerator;
    engine::Ref<ChunkConnector> m_Connector;
    // Instantiated directly, never pooled.
    engine::Ref<LevelChunk> m_StartChunkTemplate;
    engine::Ref<LevelChunk> m_EndChunkTemplate;
    int m_RoomsCount = 0;

    void GenerateChunk(int count);
    void DestroyChunk(int count);

    int AllChunksCount() const { return *m_AllChunksCount; }
    int GeneratedChunksCount() const { return *m_GeneratedChunksCount; }
    int GeneratedRooms() const { return *m_GeneratedRooms; }
    int GeneratedBridges() const { return *m_GeneratedBridges; }

  protected:
    // Listens to the detector and predicts the level.
    void OnEnable() override;
    // Stops listening, so that a later enable neither doubles the listeners nor predicts on top
    // of a prediction that is still being placed.
    void OnDisable() override;

  private:
    void DecideChunks(int count);
    void GenerateDecidedChunks();

    engine::Transient<std::deque<ChunkDecision>> m_DecidedChunks;
    engine::Transient<int> m_GeneratedRooms;
    engine::Transient<int> m_GeneratedBridges;
    engine::Transient<int> m_AllChunksCount;
    engine::Transient<int> m_GeneratedChunksCount;
    engine::Transient<bool> m_IsPredicted;
};

}  // namespace Kelm::Quillmarch::LevelGeneration
