#pragma once
// What the room walk needs of the level it walks: its chunks in walking order, and of each chunk
// whether it is a bridge, its stop point and its close and reach notices. The level run's chunks
// and chunk container are these. The level run is built on the characters, so the walk never
// includes the chunk's header, and its notices carry the chunk as this interface (raising an
// event reads its argument's whole type).
#include <cstddef>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "framework/events/eventable_behaviour.h"

namespace Kelm::Quillmarch::LevelGeneration {
class LevelChunk;
}  // namespace Kelm::Quillmarch::LevelGeneration

namespace Kelm::Quillmarch::CharacterControlling {

// A room or a bridge of the walked level.
class WalkChunk : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    // The level's chunk itself.
    virtual LevelGeneration::LevelChunk* AsLevelChunk() = 0;
    // Bridges are walked over, never targeted.
    virtual bool IsBridge() const = 0;
    virtual engine::Transform* GetStopPoint() const = 0;
    // The character came close to the stop point; it arrived there.
    virtual void MarkClosed() = 0;
    virtual void MarkReached() = 0;
};

// The live chunks in walking order.
class WalkChunkList : public engine::Behaviour {
  public:
    virtual size_t ChunkCount() const = 0;
    // Null for a chunk that is gone.
    virtual WalkChunk* ChunkAt(size_t index) const = 0;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
