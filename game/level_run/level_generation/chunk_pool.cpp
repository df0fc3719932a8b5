/*
 * Creates the pool for one chunk template and gives access to it; Init has to run before Pool, and
 * a second Init replaces the pool and its parent object with new ones.
 */
#include "game/level_run/level_generation/chunk_pool.h"

#include "engine/core/exceptions.h"
#include "engine/core/scene_object.h"

namespace Kelm::Quillmarch::LevelGeneration {

Framework::ObjectPooling::ComponentPool<LevelChunk>& ChunkPool::Pool() const {
    // Until Init has run the shared pointer is empty, and dereferencing it would be undefined.
    if (!*pool)
        throw engine::NullReferenceException();
    return **pool;
}

void ChunkPool::Init(engine::Transform* thisParent, LevelChunk* thisTemplate, int chunksCount) {
    GetTransform()->SetParent(thisParent, true);
    engine::SceneObject* parentObject = engine::SceneObject::Create("Parent");
    parentObject->GetTransform()->SetParent(GetTransform(), true);
    parent = parentObject->GetTransform();
    m_Template = thisTemplate;
    pool = std::make_shared<Framework::ObjectPooling::ComponentPool<LevelChunk>>(
        InitialCapacity, thisTemplate, std::string(), true, parent.Get());
    (*pool)->FillPool(chunksCount);
}

}  // namespace Kelm::Quillmarch::LevelGeneration
