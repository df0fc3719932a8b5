/*
 * Walks a character from room to room along an ordered chunk list, one room per request, skipping
 * bridges. Each request picks the next room after the current one, orders the walk and arms two
 * one-shot notices, which the per-frame check raises as the character nears that room's stop
 * point. While switched off, requests and checks do nothing. When no current room is known, a
 * physics search around the character supplies it.
 */
#include "game/characters/movement/chunk_traverser_agent.h"

#include <limits>

#include <glm/glm.hpp>

#include "engine/core/delegate.h"
#include "engine/physics/physics.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::CharacterControlling {

using Framework::GenericEventSystem::ActionList;
using Framework::GenericEventSystem::EventList;

namespace {
// Within this of the stop point the character has arrived.
constexpr float kReachDistance = 1.0f;
}  // namespace

void ChunkTraverserAgent::Activate() {
    if (!m_CurrentRoom->Get())
        FindCurrentRoomByPhysics();
    m_CanMove = true;
}

// A walk already ordered goes on; armed notices stay armed and can still fire after the next
// activation.
void ChunkTraverserAgent::Deactivate() {
    m_CanMove = false;
}

void ChunkTraverserAgent::GoToNextPoint() {
    if (!m_CanMove)
        return;
    if (!m_CurrentRoom->Get())
        FindCurrentRoomByPhysics();
    const WalkChunkList& chunks = *m_Container;
    const WalkChunk* current = m_CurrentRoom->Get();
    // Stays -1 when the current room is unknown or not in the list, so the search below starts at
    // chunk 0.
    int index = -1;
    if (current != nullptr)
        for (size_t i = 0; i < chunks.ChunkCount(); ++i)
            if (chunks.ChunkAt(i) == current) {
                index = static_cast<int>(i);
                break;
            }
    WalkChunk* next = nullptr;
    // With the current room at 2, a bridge at 3 and a room at 4, this picks 4.
    for (size_t i = static_cast<size_t>(index + 1); i < chunks.ChunkCount(); ++i) {
        WalkChunk* chunk = chunks.ChunkAt(i);
        if (chunk != nullptr && !chunk->IsBridge()) {
            next = chunk;
            m_TargetedRoomsCount = *m_TargetedRoomsCount + 1;
            break;
        }
    }
    // Past the last room the current room, count and notices stay as they were.
    if (next == nullptr)
        return;
    m_CurrentRoom = engine::Ref<WalkChunk>(next);
    m_IsClosing = true;
    m_IsReaching = true;
    m_Character->Move(next->GetStopPoint()->Position());
    OnContinueMove.Invoke();
}

void ChunkTraverserAgent::Update() {
    if (!m_CanMove)
        return;
    WalkChunk* room = m_CurrentRoom->Get();
    if (room == nullptr)
        return;
    const float distance =
        glm::distance(m_Character->GetTransform()->Position(), room->GetStopPoint()->Position());
    // Tested before arrival, so a character within both distances in one frame raises close first,
    // then reach.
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
        // Measured to the collider's origin, not its surface, so a large chunk can lose to a
        // smaller one centred nearer.
        const float distance = glm::distance(collider->GetTransform()->Position(), position);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = collider;
        }
    }
    if (best == nullptr)
        return;
    m_CurrentRoom = engine::Ref<WalkChunk>(best->GetComponentInParent<WalkChunk>());
}

// Wiring records name events and actions by position, so reordering these entries would redirect
// existing records.
void ChunkTraverserAgent::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&OnReachTargetRoom);
    list.Add(&OnCloseTargetRoom);
    list.Add(&OnContinueMove);
}

void ChunkTraverserAgent::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&ChunkTraverserAgent::GoToNextPoint>(this));
    list.Add(engine::Bind<&ChunkTraverserAgent::Activate>(this));
    list.Add(engine::Bind<&ChunkTraverserAgent::Deactivate>(this));
}

}  // namespace Kelm::Quillmarch::CharacterControlling
