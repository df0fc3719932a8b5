/*
 * Keeps a current room and two pending notices, closing and reaching, that link the walk request
 * to the per-frame check. GoToNextPoint picks the room, arms both notices and starts the move;
 * Update then measures the distance and raises each notice once per arming. A physics lookup
 * supplies the starting room when none is known. Both GoToNextPoint and Update do nothing until
 * Activate has been called.
 */
#include "game/level_run/room_walk/chunk_traverser_agent.h"

#include <limits>

#include <glm/glm.hpp>

#include "engine/core/delegate.h"
#include "engine/physics/physics.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::CharacterControlling {

using Framework::GenericEventSystem::ActionList;
using Framework::GenericEventSystem::EventList;
using LevelGeneration::LevelChunk;

namespace {
// Within this of the stop point the character has arrived.
constexpr float kReachDistance = 1.0f;
}  // namespace

void ChunkTraverserAgent::Activate() {
    if (!m_CurrentRoom->Get())
        FindCurrentRoomByPhysics();
    m_CanMove = true;
}

// Only the flag changes: a move already requested is not cancelled here, and pending notices stay
// armed, so Update can still raise them after a later Activate.
void ChunkTraverserAgent::Deactivate() {
    m_CanMove = false;
}

void ChunkTraverserAgent::GoToNextPoint() {
    if (!m_CanMove)
        return;
    if (!m_CurrentRoom->Get())
        FindCurrentRoomByPhysics();
    const std::vector<engine::Ref<LevelChunk>>& chunks = m_Container->chunks;
    const LevelChunk* current = m_CurrentRoom->Get();
    // Stays -1 when the current room is unknown or not in the container, so the search below
    // starts at 0; with the current room at index 2 it starts at 3.
    int index = -1;
    if (current != nullptr)
        for (size_t i = 0; i < chunks.size(); ++i)
            if (chunks[i].Get() == current) {
                index = static_cast<int>(i);
                break;
            }
    LevelChunk* next = nullptr;
    for (size_t i = static_cast<size_t>(index + 1); i < chunks.size(); ++i) {
        LevelChunk* chunk = chunks[i].Get();
        // Bridges and empty entries are passed over and do not add to the targeted count.
        if (chunk != nullptr && !chunk->isBridge) {
            next = chunk;
            m_TargetedRoomsCount = *m_TargetedRoomsCount + 1;
            break;
        }
    }
    // Past the last room nothing changes: the current room and the count stay, and OnContinueMove
    // is not raised.
    if (next == nullptr)
        return;
    m_CurrentRoom = engine::Ref<LevelChunk>(next);
    m_IsClosing = true;
    m_IsReaching = true;
    m_Character->Move(next->GetStopPoint()->Position());
    OnContinueMove.Invoke();
}

void ChunkTraverserAgent::Update() {
    if (!m_CanMove)
        return;
    LevelChunk* room = m_CurrentRoom->Get();
    if (room == nullptr)
        return;
    const float distance =
        glm::distance(m_Character->GetTransform()->Position(), room->GetStopPoint()->Position());
    if (*m_IsClosing && distance < m_CloseRoomDistance) {
        OnCloseTargetRoom.Invoke(room, *m_TargetedRoomsCount);
        room->MarkClosed();
        m_IsClosing = false;
    }
    if (*m_IsReaching && distance < kReachDistance) {
        OnReachTargetRoom.Invoke(room, *m_TargetedRoomsCount);
        room->MarkReached();
        m_IsReaching = false;
    }
}

void ChunkTraverserAgent::FindCurrentRoomByPhysics() {
    const glm::vec3 position = m_Character->GetTransform()->Position();
    const std::vector<engine::Collider*> found = engine::Physics::OverlapSphere(
        position, m_ChunkFindRadius, m_ChunkArea, engine::QueryTriggerInteraction::Collide);
    engine::Collider* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (engine::Collider* collider : found) {
        auto* tagger = collider->GetComponent<Framework::ZoneManaging::ZoneTagger>();
        if (tagger == nullptr || tagger->ZoneTag() != m_ChunkTag.Get())
            continue;
        const float distance = glm::distance(collider->GetTransform()->Position(), position);
        // Distance is measured to the collider's transform position, not its surface; on a tie the
        // first one found is kept.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = collider;
        }
    }
    // Without a match the room stays unset, and GoToNextPoint then begins at the container's first
    // non-bridge chunk.
    if (best == nullptr)
        return;
    m_CurrentRoom = engine::Ref<LevelChunk>(best->GetComponentInParent<LevelChunk>());
}

void ChunkTraverserAgent::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&OnReachTargetRoom);
    list.Add(&OnCloseTargetRoom);
    list.Add(&OnContinueMove);
}

void ChunkTraverserAgent::AddActions(ActionList list) {
    // The base class adds its entries first; the order of the calls below fixes the positions
    // listed in the header.
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&ChunkTraverserAgent::GoToNextPoint>(this));
    list.Add(engine::Bind<&ChunkTraverserAgent::Activate>(this));
    list.Add(engine::Bind<&ChunkTraverserAgent::Deactivate>(this));
}

}  // namespace Kelm::Quillmarch::CharacterControlling
