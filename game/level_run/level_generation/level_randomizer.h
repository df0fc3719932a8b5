#pragma once
// Predicts the level's chunk sequence once: a room, a random run of bridges, a room, ...
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "framework/foundation/resources/unique_id.h"

namespace Kelm::Quillmarch::LevelGeneration {

class ChunkPool;

class LevelRandomizer : public engine::Behaviour {
  public:
    // Inclusive bounds of a run of bridges after a room.
    int m_BridgeDensityMin = 0;
    int m_BridgeDensityMax = 0;
    // The predicted template keys, never cleared, and the next one to hand out.
    std::vector<Framework::PrimaryResourceSystem::UniqueID> m_PredictedChunks;
    int m_CurrentIndex = 0;

    // Appends roomsCount rooms, each followed by its run of bridges; the number appended.
    int PredicateChunk(const std::vector<engine::Ref<ChunkPool>>& roomPool,
                       const std::vector<engine::Ref<ChunkPool>>& bridgePool, int roomsCount);
    // The next predicted key; past the end the index error (the index still advances).
    Framework::PrimaryResourceSystem::UniqueID GetNextID();
};

}  // namespace Kelm::Quillmarch::LevelGeneration
