#pragma once
// Owns one chunk pool per room and bridge template and hands out pooled chunks in the predicted
// order.
#include <unordered_map>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "framework/foundation/resources/unique_id.h"
#include "game/level_run/level_generation/chunk_pool.h"
#include "game/level_run/level_generation/level_chunk.h"
#include "game/level_run/level_generation/level_randomizer.h"

namespace Kelm::Quillmarch::LevelGeneration {

class RandomLevelGenerator : public engine::Behaviour {
  public:
    engine::Ref<LevelRandomizer> m_Randomizer;
    // Required.
    std::vector<engine::Ref<LevelChunk>> m_RoomChunks;
    std::vector<engine::Ref<LevelChunk>> m_BridgeChunks;
    // Chunks made in advance per pool.
    int m_PoolsObjectsCount = 20;
    engine::Ref<engine::Transform> m_PoolsParent;

    // Predicts roomsCount rooms (making the pools first if needed); the number of entries.
    int PredicateChunks(int roomsCount);
    // A pooled chunk of the next predicted template.
    LevelChunk* GetChunk();
    // Returns the chunk to the pool of its template.
    void DestroyChunk(LevelChunk* chunk);

    const std::vector<engine::Ref<ChunkPool>>& RoomPools() const { return *m_RoomPools; }
    const std::vector<engine::Ref<ChunkPool>>& BridgePools() const { return *m_BridgePools; }
    bool IsPoolsSetupped() const { return *m_IsPoolsSetupped; }

  protected:
    void Awake() override;

  private:
    void SetupPools();
    ChunkPool* MakePool(LevelChunk* chunkTemplate);
    ChunkPool* PoolOf(const Framework::PrimaryResourceSystem::UniqueID& id) const;

    engine::Transient<
        std::unordered_map<Framework::PrimaryResourceSystem::UniqueID, engine::Ref<ChunkPool>>>
        m_PoolsIDs;
    engine::Transient<std::vector<engine::Ref<ChunkPool>>> m_RoomPools;
    engine::Transient<std::vector<engine::Ref<ChunkPool>>> m_BridgePools;
    engine::Transient<bool> m_IsPoolsSetupped;
};

}  // namespace Kelm::Quillmarch::LevelGeneration
