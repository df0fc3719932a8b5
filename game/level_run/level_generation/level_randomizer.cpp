/*
 * Builds a flat list of template keys from random draws, then reads it through a cursor.
 * PredicateChunk appends at the end and GetNextID moves on from where it stopped, so a second
 * prediction extends the list instead of restarting it. Keys must be predicted before they are
 * requested.
 */
#include "game/level_run/level_generation/level_randomizer.h"

#include "engine/core/exceptions.h"
#include "engine/math/random.h"
#include "game/level_run/level_generation/chunk_pool.h"

namespace Kelm::Quillmarch::LevelGeneration {

using Framework::PrimaryResourceSystem::UniqueID;

namespace {

// The integer Range leaves out its upper bound, hence the + 1: bounds 1 and 3 give 1, 2 or 3.
int DrawRunLength(int min, int max) {
    return engine::Random::Range(min, max + 1);
}

// A pool at a uniform index; an empty list fails as a list read out of range does.
const UniqueID& RandomTemplateID(const std::vector<engine::Ref<ChunkPool>>& pools) {
    const int index = engine::Random::Range(0, static_cast<int>(pools.size()));
    if (index < 0 || index >= static_cast<int>(pools.size()))
        throw engine::ArgumentOutOfRangeException(
            "index",
            "Index was out of range. Must be non-negative and less than the size of "
            "the collection.");
    return pools[static_cast<size_t>(index)]->Template()->templateID;
}

}  // namespace

int LevelRandomizer::PredicateChunk(const std::vector<engine::Ref<ChunkPool>>& roomPool,
                                    const std::vector<engine::Ref<ChunkPool>>& bridgePool,
                                    int roomsCount) {
    // The first draw is not used; it is part of the sequence all the same.
    DrawRunLength(m_BridgeDensityMin, m_BridgeDensityMax);
    if (roomsCount < 1)
        return 0;
    int appended = 0;
    // Two rooms with runs of 1 and 0 bridges append room, bridge, room, and the result is 3.
    for (int room = 0; room < roomsCount; ++room) {
        m_PredictedChunks.push_back(RandomTemplateID(roomPool));
        ++appended;
        const int bridges = DrawRunLength(m_BridgeDensityMin, m_BridgeDensityMax);
        // A run length of 0 does not touch bridgePool, which may then be empty.
        for (int i = 0; i < bridges; ++i) {
            m_PredictedChunks.push_back(RandomTemplateID(bridgePool));
            ++appended;
        }
    }
    return appended;
}

UniqueID LevelRandomizer::GetNextID() {
    const int index = m_CurrentIndex++;
    if (index < 0 || index >= static_cast<int>(m_PredictedChunks.size()))
        throw engine::IndexOutOfRangeException();
    return m_PredictedChunks[static_cast<size_t>(index)];
}

}  // namespace Kelm::Quillmarch::LevelGeneration
