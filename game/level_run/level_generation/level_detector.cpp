/*
 * Turns start-up, activation, enter and exit calls into counted requests on two integer events,
 * and moves the detect collider to the target's pose in each fixed update. A generate request is
 * sent before its event without arguments, so listeners of the latter run after the request's own.
 */
#include "game/level_run/level_generation/level_detector.h"

#include "engine/core/delegate.h"

namespace Kelm::Quillmarch::LevelGeneration {

using Framework::GenericEventSystem::ActionList;
using Framework::GenericEventSystem::EventList;

void LevelDetector::Start() {
    GenerateInitial();
}

// No earlier request is remembered: after Start this asks for m_InitialChunksCount more, with the
// default 5 on top of 5.
void LevelDetector::Activate() {
    GenerateInitial();
}

void LevelDetector::GenerateInitial() {
    OnDetectGenerate.Invoke(m_InitialChunksCount);
    OnInitialGenerate.Invoke();
}

void LevelDetector::FixedUpdate() {
    if (!m_Target || !m_DetectCollider)
        return;
    engine::Transform* target = m_Target->LinkedObject();
    if (target == nullptr)
        return;
    m_DetectCollider->MovePosition(target->Position());
    m_DetectCollider->MoveRotation(target->Rotation());
}

void LevelDetector::OnEnter(engine::Transform* /*transform*/) {
    OnDetectGenerate.Invoke(1);
    OnGenerate.Invoke();
}

void LevelDetector::OnExit(engine::Transform* /*transform*/) {
    OnDetectDestroy.Invoke(1);
}

void LevelDetector::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&OnGenerate);
    list.Add(&OnInitialGenerate);
}

void LevelDetector::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&LevelDetector::OnEnter>(this));
    list.Add(engine::Bind<&LevelDetector::OnExit>(this));
}

}  // namespace Kelm::Quillmarch::LevelGeneration
