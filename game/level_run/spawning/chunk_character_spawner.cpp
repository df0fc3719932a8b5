/*
 * Turns a chunk's number and mode into a running encounter. The decider listens to its chunk's two
 * events and passes the chunk info on when the matching check allows it. SpawnFor then looks up
 * the selected level table, picks an encounter and starts the character spawner. It keeps no
 * state, so each call starts spawning again.
 */
#include "game/level_run/spawning/chunk_character_spawner.h"

#include <fmt/format.h>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/text.h"

namespace Kelm::Quillmarch::CharacterSpawning {

using Framework::GenericEventSystem::ActionList;
using LevelGeneration::ChunkInfo;
using LevelGeneration::ChunkMode;

void ChunkCharacterSpawner::SpawnFor(ChunkInfo chunkInfo) {
    const SelectedSpawnData* selected = m_SpawnData ? m_SpawnData->Selected() : nullptr;
    const LevelSpawnData* table = selected != nullptr ? selected->SpawnData() : nullptr;
    EncounterSpawnData* encounter = nullptr;
    if (table == nullptr) {
        engine::Log::Error(fmt::format("{0}: no level spawn data is selected; the spawner's own "
                                       "encounter is used.",
                                       engine::ToText(this)),
                           this);
    } else if (chunkInfo.mode != ChunkMode::Normal) {
        encounter = table->EndEncounter();
    } else {
        // Room 2 asks for entry 0, room 3 for entry 1, later rooms for the last entry.
        const int last = table->EncounterCount() - 1;
        // With three entries, room 9 gives 7, clamped to 2, and room 1 gives -1, raised to 0. An
        // empty table makes last -1, and GetEncounter then returns null whatever the index.
        int index = chunkInfo.number - 2;
        index = index < 0 ? 0 : index > last ? last : index;
        encounter = table->GetEncounter(index);
    }
    // Null also comes from an unset end encounter or an empty table entry, not only from a missing
    // table.
    if (encounter == nullptr)
        m_Spawner->StartSpawning();
    else
        m_Spawner->StartSpawning(encounter);
}

void ChunkCharacterSpawner::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&ChunkCharacterSpawner::SpawnFor>(this));
}

void ChunkCharacterSpawnDecider::OnEnable() {
    m_Chunk->OnSetInfo.AddListener(engine::Bind<&ChunkCharacterSpawnDecider::CheckFirstRoom>(this));
    m_Chunk->OnClose.AddListener(engine::Bind<&ChunkCharacterSpawnDecider::CheckLaterRoom>(this));
}

void ChunkCharacterSpawnDecider::OnDisable() {
    if (LevelGeneration::LevelChunk* chunk = m_Chunk.Get()) {
        chunk->OnSetInfo.RemoveListener(
            engine::Bind<&ChunkCharacterSpawnDecider::CheckFirstRoom>(this));
        chunk->OnClose.RemoveListener(
            engine::Bind<&ChunkCharacterSpawnDecider::CheckLaterRoom>(this));
    }
}

// This check tests for equality and CheckLaterRoom for a greater number, so one chunk info can
// never pass both. With the default of 2, room 1 passes neither.
void ChunkCharacterSpawnDecider::CheckFirstRoom(ChunkInfo info) {
    if (info.mode != ChunkMode::Start && info.number == m_FirstEncounterChunkNumber)
        m_Spawner->SpawnFor(info);
}

void ChunkCharacterSpawnDecider::CheckLaterRoom(ChunkInfo info) {
    if (info.mode != ChunkMode::Start && info.number > m_FirstEncounterChunkNumber)
        m_Spawner->SpawnFor(info);
}

}  // namespace Kelm::Quillmarch::CharacterSpawning
