#pragma once
// A piece of the endless level: a room or a bridge with entries (down) and exits (up). Chunks are
// joined entry to exit; each is numbered among the rooms or the bridges when it is placed.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/foundation/resources/unique_id.h"
#include "framework/world/asset_events/asset_event.h"

namespace Kelm::Quillmarch::LevelGeneration {

enum class ChunkMode {
    Normal = 0,  // a pooled chunk between start and end
    Start = 1,
    End = 2,
};

// A chunk's mode and its 1-based number among the rooms, or among the bridges (0 until numbered).
struct ChunkInfo {
    ChunkMode mode = ChunkMode::Normal;
    int number = 0;

    ChunkInfo() = default;
    ChunkInfo(ChunkMode chunkMode, int chunkNumber) : mode(chunkMode), number(chunkNumber) {}

    friend bool operator==(const ChunkInfo&, const ChunkInfo&) = default;
};

class LevelChunk : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    using ChunkEvent = Framework::GenericEventSystem::CustomEvent<ChunkInfo>;

    // Authored; overwritten when the chunk is numbered.
    ChunkInfo m_Info;
    // The key of the template's pool, copied into every instance.
    Framework::PrimaryResourceSystem::UniqueID templateID;
    bool isBridge = false;
    // Exits and entries.
    std::vector<engine::Ref<engine::Transform>> m_TerminalsUp;
    std::vector<engine::Ref<engine::Transform>> m_TerminalsDown;
    // Corners of the ground; nothing reads them at run time.
    engine::Ref<engine::Transform> m_TopRightPoint;
    engine::Ref<engine::Transform> m_BottomLeftPoint;
    engine::Ref<engine::BoxCollider> m_Area;
    engine::Ref<engine::Transform> m_StopPoint;

    ChunkEvent OnClose;
    ChunkEvent OnReach;
    ChunkEvent OnSetInfo;

    const ChunkInfo& Info() const { return m_Info; }
    const std::vector<engine::Ref<engine::Transform>>& TerminalsUp() const { return m_TerminalsUp; }
    const std::vector<engine::Ref<engine::Transform>>& TerminalsDown() const {
        return m_TerminalsDown;
    }
    engine::Transform* TopRightPoint() const { return m_TopRightPoint.Get(); }
    engine::Transform* BottomLeftPoint() const { return m_BottomLeftPoint.Get(); }
    engine::BoxCollider* Area() const { return m_Area.Get(); }

    // Stores the info and raises OnSetInfo with it.
    void SetInfo(ChunkInfo info);
    engine::Transform* GetStopPoint() const { return m_StopPoint.Get(); }
    // A random exit; an exit-less chunk raises the index error.
    engine::Transform* GetTerminal() const;
    // Moves the chunk rigidly so that a random entry lies on the exit, facing the other way.
    void SetPosition(engine::Transform* point);
    void MarkClosed();
    void MarkReached();

    // [0] OnClose, [1] OnReach, [2] OnSetInfo.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;
};

// The live chunks in placement order, oldest first.
class ChunksContainer : public engine::Behaviour {
  public:
    std::vector<engine::Ref<LevelChunk>> chunks;

    void AddChunk(LevelChunk* chunk);
    // Removes the first occurrence.
    void DeleteChunk(LevelChunk* chunk);
};

// Menu "KELM/Quillmarch/LevelGeneration/ChunkNumberEvent", file name "ChunkNumberEvent".
class ChunkNumberEvent : public Framework::AssetEvents::AssetEvent<LevelChunk*, int> {};

}  // namespace Kelm::Quillmarch::LevelGeneration
