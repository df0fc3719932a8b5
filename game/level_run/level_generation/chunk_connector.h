#pragma once
// Joins each new chunk to an exit of the chunk placed before it, keeps the live list and rebuilds
// the navigation surface.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/navigation/navigation.h"
#include "game/level_run/level_generation/level_chunk.h"

namespace Kelm::Quillmarch::LevelGeneration {

class ChunkConnector : public engine::Behaviour {
  public:
    engine::Ref<ChunksContainer> m_Container;
    engine::Ref<engine::NavMeshSurface> m_Navmesh;
    // Placed chunks hang under it.
    engine::Ref<engine::Transform> m_Parent;
    // Run time: the chunk removed last and the chunk placed last.
    engine::Ref<LevelChunk> oldestChunk;
    engine::Ref<LevelChunk> newestChunk;

    // The first chunk takes the connector's own pose; later ones join the newest chunk's exit.
    void AddChunk(LevelChunk* chunk);
    // The oldest live chunk, taken out of the list; none while fewer than two are live.
    LevelChunk* RemoveOldestChunk();
    // Rebuilds the navigation surface.
    void UpdatePath();
};

}  // namespace Kelm::Quillmarch::LevelGeneration
