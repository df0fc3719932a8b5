#pragma once
// The room walk: sends the player's character to the stop point of the next room of the level,
// and tells that room when the character comes close and when it arrives.
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/world/zones/zone_tag.h"
#include "game/level_run/level_generation/level_chunk.h"

namespace Kelm::Quillmarch::CharacterControlling {

class Character;

class ChunkTraverserAgent : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    using RoomEvent = Framework::GenericEventSystem::CustomEvent<LevelGeneration::LevelChunk*, int>;

    // The room and the count of rooms targeted so far.
    RoomEvent OnReachTargetRoom;
    RoomEvent OnCloseTargetRoom;
    Framework::GenericEventSystem::CustomEvent<> OnContinueMove;

    bool m_CanMove = false;
    engine::Ref<LevelGeneration::ChunksContainer> m_Container;
    engine::Ref<Character> m_Character;
    // At 0 the close notices never fire.
    float m_CloseRoomDistance = 0;
    // Current chunk finding.
    int m_ChunkArea = 0;
    engine::Ref<Framework::ZoneManaging::ZoneTag> m_ChunkTag;
    // Radius of a sphere to find chunk the character is in.
    float m_ChunkFindRadius = 0.1f;

    LevelGeneration::LevelChunk* currentRoom() const { return m_CurrentRoom->Get(); }
    int targetedRoomsCount() const { return *m_TargetedRoomsCount; }
    bool IsClosing() const { return *m_IsClosing; }
    bool IsReaching() const { return *m_IsReaching; }

    // Targets the next room after the current one and walks there.
    void GoToNextPoint();
    void Activate();
    void Deactivate();

    // [0] OnReachTargetRoom, [1] OnCloseTargetRoom, [2] OnContinueMove.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    // [0] GoToNextPoint, [1] Activate, [2] Deactivate.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  protected:
    void Update() override;

  private:
    void FindCurrentRoomByPhysics();

    engine::Transient<bool> m_IsClosing;
    engine::Transient<bool> m_IsReaching;
    engine::Transient<engine::Ref<LevelGeneration::LevelChunk>> m_CurrentRoom;
    engine::Transient<int> m_TargetedRoomsCount;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
