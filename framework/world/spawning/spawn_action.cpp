/*
 * Both published actions end in SpawnAt, which checks the template and makes the copy; they differ
 * only in where the position comes from.
 */
#include "framework/world/spawning/spawn_action.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace Kelm::Framework::Spawning {

void SpawnAction::SpawnObject(glm::vec2 position) {
    SpawnAt(glm::vec3(position.x, position.y, 0.0f));
}

void SpawnAction::SpawnObject() {
    SpawnAt(GetTransform()->Position());
}

void SpawnAction::SpawnAt(const glm::vec3& position) {
    engine::SceneObject* spawnee = m_Spawnee.Get();
    // Must come before the copy, since the template's transform is read there.
    if (spawnee == nullptr) {
        engine::Log::Error("The spawnee of " + ToString() + " is missing; nothing is spawned.",
                           this);
        return;
    }
    engine::Instantiate(spawnee, position, spawnee->GetTransform()->Rotation());
}

void SpawnAction::AddActions(GenericEventSystem::ActionList list) {
    // The cast selects one of the two SpawnObject overloads, which Bind could not tell apart by
    // name. The order of these two calls sets the action indices, so swapping them would change
    // what each index runs.
    list.Add(engine::Bind<static_cast<void (SpawnAction::*)(glm::vec2)>(&SpawnAction::SpawnObject)>(
        this));
    list.Add(engine::Bind<static_cast<void (SpawnAction::*)()>(&SpawnAction::SpawnObject)>(this));
}

void SpawnAction::AddOnDestroy(const DestroyHandler& handler) {
    m_OnDestroy.Add(handler);
}

void SpawnAction::RemoveOnDestroy(const DestroyHandler& handler) {
    m_OnDestroy.Remove(handler);
}

void SpawnAction::OnDestroy() {
    m_OnDestroy.Fire(this);
}

}  // namespace Kelm::Framework::Spawning
