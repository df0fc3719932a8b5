/*
 * Aligns chunks by their terminals, reports their state changes and keeps them in an ordered list.
 * The placed chunk offers an exit through GetTerminal, and the new chunk's SetPosition brings one
 * of its own entries onto it. SetInfo stores the info before raising its event, so listeners that
 * read the chunk see the new values.
 */
#include "game/level_run/level_generation/level_chunk.h"

#include <algorithm>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/math/maths.h"
#include "engine/math/random.h"

namespace Kelm::Quillmarch::LevelGeneration {

using Framework::GenericEventSystem::EventList;

namespace {

// A list read outside its range fails as the system's arrays do.
engine::Transform* RandomEntry(const std::vector<engine::Ref<engine::Transform>>& list) {
    const int index = engine::Random::Range(0, static_cast<int>(list.size()));
    // No index is valid for an empty list, so this check is what turns a missing terminal into the
    // index error.
    if (index < 0 || index >= static_cast<int>(list.size()))
        throw engine::IndexOutOfRangeException();
    return list[static_cast<size_t>(index)].operator->();
}

}  // namespace

void LevelChunk::SetInfo(ChunkInfo info) {
    m_Info = info;
    OnSetInfo.Invoke(m_Info);
}

engine::Transform* LevelChunk::GetTerminal() const {
    return RandomEntry(m_TerminalsUp);
}

void LevelChunk::SetPosition(engine::Transform* point) {
    engine::Transform* entry = RandomEntry(m_TerminalsDown);
    engine::Transform* chunk = GetTransform();
    engine::Transform* chunkParent = chunk->Parent();
    engine::Transform* entryParent = entry->Parent();
    // Turn the chunk about its entry: the entry becomes the chunk's parent for the move.
    entry->SetParent(chunkParent, true);
    // An entry that sits under the chunk must be detached first, or the chunk would become a child
    // of its own descendant.
    chunk->SetParent(entry, true);
    const glm::vec3 up = point->Up();
    // Half a turn about the exit's up axis reverses its forward: an exit facing +z gives an entry
    // facing -z with the same up.
    const glm::vec3 back = engine::AngleAxis(180.0f, up) * point->Forward();
    entry->SetPosition(point->Position());
    entry->SetRotation(engine::LookRotation(back, up));
    // Undone in reverse order, so the chunk is free of the entry before the entry goes back under
    // its old parent.
    chunk->SetParent(chunkParent, true);
    entry->SetParent(entryParent, true);
}

void LevelChunk::MarkClosed() {
    OnClose.Invoke(m_Info);
}

void LevelChunk::MarkReached() {
    OnReach.Invoke(m_Info);
}

void LevelChunk::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&OnClose);
    list.Add(&OnReach);
    list.Add(&OnSetInfo);
}

void ChunksContainer::AddChunk(LevelChunk* chunk) {
    chunks.emplace_back(chunk);
}

void ChunksContainer::DeleteChunk(LevelChunk* chunk) {
    auto it = std::find_if(chunks.begin(), chunks.end(),
                           [chunk](const engine::Ref<LevelChunk>& e) { return e.Get() == chunk; });
    // A chunk that is not listed is ignored.
    if (it != chunks.end())
        chunks.erase(it);
}

}  // namespace Kelm::Quillmarch::LevelGeneration
