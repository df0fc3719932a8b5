/*
 * Decides which chunk comes next and when old ones go, driven by the detector's two events. A
 * generate request first chooses, places and queues its chunks, then rebuilds the navigation
 * surface and numbers the queue in order. A destroy request takes the oldest chunks from the
 * connector and disposes of them by mode. The count generated so far, set against the predicted
 * total, tells start, middle and end apart.
 */
#include "game/level_run/level_generation/level_decider.h"

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace Kelm::Quillmarch::LevelGeneration {

void LevelDecider::OnEnable() {
    m_Detector->OnDetectGenerate.AddListener(engine::Bind<&LevelDecider::GenerateChunk>(this));
    m_Detector->OnDetectDestroy.AddListener(engine::Bind<&LevelDecider::DestroyChunk>(this));
    // The prediction is made once, so enabling again keeps the total that the progress is measured
    // against.
    if (*m_IsPredicted)
        return;
    m_IsPredicted = true;
    engine::Log::Info("Predicating Chunks...", this);
    m_AllChunksCount = m_RandomGenerator->PredicateChunks(m_RoomsCount - 2);
}

void LevelDecider::OnDisable() {
    if (LevelDetector* detector = m_Detector.Get()) {
        detector->OnDetectGenerate.RemoveListener(engine::Bind<&LevelDecider::GenerateChunk>(this));
        detector->OnDetectDestroy.RemoveListener(engine::Bind<&LevelDecider::DestroyChunk>(this));
    }
}

void LevelDecider::GenerateChunk(int count) {
    DecideChunks(count);
    GenerateDecidedChunks();
}

void LevelDecider::DecideChunks(int count) {
    const int all = *m_AllChunksCount;
    for (int i = 0; i < count; ++i) {
        const int generated = *m_GeneratedChunksCount;
        LevelChunk* chunk = nullptr;
        ChunkMode mode = ChunkMode::Normal;
        // With a total of 10, count 0 gives the start chunk, 1 to 8 come from the random generator
        // and 9 gives the end chunk; at 10 the request stops with a warning.
        if (generated == 0) {
            chunk = engine::Instantiate(m_StartChunkTemplate.operator->());
            mode = ChunkMode::Start;
        } else if (generated < all - 1) {
            chunk = m_RandomGenerator->GetChunk();
        } else if (generated == all - 1) {
            chunk = engine::Instantiate(m_EndChunkTemplate.operator->());
            mode = ChunkMode::End;
        } else {
            engine::Log::Warning("all level chunks generated!", this);
            return;
        }
        m_DecidedChunks->push_back({chunk, mode});
        // Placed at once, because the next chunk of the same request joins this one.
        m_Connector->AddChunk(chunk);
        m_GeneratedChunksCount = generated + 1;
    }
}

void LevelDecider::GenerateDecidedChunks() {
    // Before the numbering: spawning on a new number needs the walkable ground.
    m_Connector->UpdatePath();
    while (!m_DecidedChunks->empty()) {
        ChunkDecision decision = m_DecidedChunks->front();
        // Removed before SetInfo raises its event, so a listener that asks for more chunks does
        // not meet this entry again.
        m_DecidedChunks->pop_front();
        LevelChunk* chunk = decision.chunk.Get();
        // An entry whose chunk is gone uses up no number.
        if (chunk == nullptr)
            continue;
        int number = 0;
        // Rooms and bridges are counted apart: room, bridge, room are numbered 1, 1, 2.
        if (chunk->isBridge)
            number = m_GeneratedBridges = *m_GeneratedBridges + 1;
        else
            number = m_GeneratedRooms = *m_GeneratedRooms + 1;
        chunk->SetInfo(ChunkInfo(decision.mode, number));
    }
}

void LevelDecider::DestroyChunk(int count) {
    for (int i = 0; i < count; ++i) {
        LevelChunk* chunk = m_Connector->RemoveOldestChunk();
        if (chunk == nullptr)
            continue;
        // Only normal chunks came from the random generator and go back to it; the start and end
        // chunks were instantiated here and are just switched off.
        if (chunk->Info().mode == ChunkMode::Normal)
            m_RandomGenerator->DestroyChunk(chunk);
        else
            chunk->GetSceneObject()->SetActive(false);
    }
}

}  // namespace Kelm::Quillmarch::LevelGeneration
