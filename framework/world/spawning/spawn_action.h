#pragma once
// A pool-free spawner: each call of its published action makes a fresh copy of one template.
#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transient.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::Spawning {

class SpawnAction : public engine::Behaviour, public GenericEventSystem::IMultipleEventHandler {
  public:
    // Authored: a scene-object template.
    engine::Ref<engine::SceneObject> m_Spawnee;

    // A new root copy at (x, y, 0) with the template's own rotation; without a template, an
    // error line and nothing.
    void SpawnObject(glm::vec2 position);
    // The same at this component's world position.
    void SpawnObject();

    // [0] SpawnObject(Vector2), [1] SpawnObject().
    void AddActions(GenericEventSystem::ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override;
    void RemoveOnDestroy(const DestroyHandler& handler) override;

  protected:
    void OnDestroy() override;

  private:
    void SpawnAt(const glm::vec3& position);

    GenericEventSystem::DestroyNotice m_OnDestroy;
};

}  // namespace Kelm::Framework::Spawning
