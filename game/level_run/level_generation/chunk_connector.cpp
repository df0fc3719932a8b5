/*
 * Extends the chain of chunks at its newest end and shortens it at its oldest, with the
 * container's list as the record of their order.
 */
#include "game/level_run/level_generation/chunk_connector.h"

namespace Kelm::Quillmarch::LevelGeneration {

void ChunkConnector::AddChunk(LevelChunk* chunk) {
    engine::Transform* transform = chunk->GetTransform();
    if (LevelChunk* newest = newestChunk.Get())
        chunk->SetPosition(newest->GetTerminal());
    else
        transform->SetPositionAndRotation(GetTransform()->Position(), GetTransform()->Rotation());
    transform->SetParent(m_Parent.Get(), true);
    m_Container->AddChunk(chunk);
    newestChunk = m_Container->chunks.back();
}

LevelChunk* ChunkConnector::RemoveOldestChunk() {
    std::vector<engine::Ref<LevelChunk>>& chunks = m_Container->chunks;
    // A single remaining chunk stays listed, so removal here does not take the one that the next
    // AddChunk joins.
    if (chunks.size() < 2)
        return nullptr;
    oldestChunk = chunks.front();
    chunks.erase(chunks.begin());
    return oldestChunk.Get();
}

void ChunkConnector::UpdatePath() {
    m_Navmesh->BuildNavMesh();
}

}  // namespace Kelm::Quillmarch::LevelGeneration
