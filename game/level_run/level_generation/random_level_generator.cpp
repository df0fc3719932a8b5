/*
 * Makes one pool for each room and bridge template and maps the template's key to it, so that a
 * chunk is fetched by a predicted key and returned by the key it carries. The pools come first,
 * from Awake or the first prediction, whichever is earlier; the prediction then fills the
 * randomizer's list, which GetChunk uses up one key at a time.
 */
#include "game/level_run/level_generation/random_level_generator.h"

#include <fmt/format.h>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace Kelm::Quillmarch::LevelGeneration {

using Framework::PrimaryResourceSystem::UniqueID;

void RandomLevelGenerator::Awake() {
    if (!*m_IsPoolsSetupped)
        SetupPools();
}

ChunkPool* RandomLevelGenerator::MakePool(LevelChunk* chunkTemplate) {
    engine::SceneObject* object = engine::SceneObject::Create("Pool_" + chunkTemplate->Name());
    ChunkPool* pool = object->AddComponent<ChunkPool>();
    pool->Init(m_PoolsParent.Get(), chunkTemplate, m_PoolsObjectsCount);
    return pool;
}

void RandomLevelGenerator::SetupPools() {
    // Marked first, so that a failed set-up is not tried again at the first prediction.
    m_IsPoolsSetupped = true;
    m_BridgePools->clear();
    m_RoomPools->clear();
    for (const engine::Ref<LevelChunk>& room : m_RoomChunks) {
        ChunkPool* pool = MakePool(room.operator->());
        engine::Log::Info(pool->GetSceneObject()->Name(), this);
        m_RoomPools->emplace_back(pool);
    }
    for (const engine::Ref<LevelChunk>& bridge : m_BridgeChunks)
        m_BridgePools->emplace_back(MakePool(bridge.operator->()));
    m_PoolsIDs->clear();
    auto add = [this](const engine::Ref<ChunkPool>& pool) {
        const UniqueID& id = pool->Template()->templateID;
        // emplace keeps an existing entry and reports false. A key shared by two templates, even a
        // room and a bridge, is refused, since a returned chunk could not be matched to one pool.
        if (!m_PoolsIDs->emplace(id, pool).second)
            throw engine::ArgumentException(
                fmt::format("An item with the same key has already been added. Key: {0}", id.ID()));
    };
    for (const engine::Ref<ChunkPool>& pool : *m_RoomPools)
        add(pool);
    for (const engine::Ref<ChunkPool>& pool : *m_BridgePools)
        add(pool);
}

int RandomLevelGenerator::PredicateChunks(int roomsCount) {
    // A caller may predict before Awake has run here, and the randomizer draws from the pool
    // lists.
    if (!*m_IsPoolsSetupped)
        SetupPools();
    return m_Randomizer->PredicateChunk(*m_RoomPools, *m_BridgePools, roomsCount);
}

ChunkPool* RandomLevelGenerator::PoolOf(const UniqueID& id) const {
    auto it = m_PoolsIDs->find(id);
    if (it == m_PoolsIDs->end())
        throw engine::KeyNotFoundException(
            fmt::format("The given key '{0}' was not present in the dictionary.", id.ID()));
    return it->second.operator->();
}

LevelChunk* RandomLevelGenerator::GetChunk() {
    // The key is used up before the lookup, so a failure does not hand it out again.
    return PoolOf(m_Randomizer->GetNextID())->Pool().GetObject().operator->();
}

void RandomLevelGenerator::DestroyChunk(LevelChunk* chunk) {
    PoolOf(chunk->templateID)->Pool().PoolObject(engine::Ref<LevelChunk>(chunk));
}

}  // namespace Kelm::Quillmarch::LevelGeneration
