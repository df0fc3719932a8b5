#pragma once
// One pool of chunks per template: idle chunks wait inactive under the pool's "Parent" object,
// last in first out.
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/transient.h"
#include "framework/foundation/pools/component_pool.h"
#include "game/level_run/level_generation/level_chunk.h"

namespace Kelm::Quillmarch::LevelGeneration {

class ChunkPool : public engine::Behaviour {
  public:
    // Room for this many before the stack grows; it is no limit.
    static constexpr int InitialCapacity = 100;

    engine::Transient<std::shared_ptr<Framework::ObjectPooling::ComponentPool<LevelChunk>>> pool;
    engine::Ref<LevelChunk> m_Template;
    engine::Ref<engine::Transform> parent;

    LevelChunk* Template() const { return m_Template.Get(); }
    Framework::ObjectPooling::ComponentPool<LevelChunk>& Pool() const;

    // Hangs the pool under thisParent, makes its "Parent" child and fills the pool with
    // chunksCount new chunks.
    void Init(engine::Transform* thisParent, LevelChunk* thisTemplate, int chunksCount);
};

}  // namespace Kelm::Quillmarch::LevelGeneration
