/*
 * Offers wiring a single action that loads the active scene anew by its build index, or logs an
 * error when the scene has no such index.
 */
#include "framework/wiring/extensions/scene_reloader.h"

#include <fmt/format.h>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/text.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

void SceneReloader::AddActions(ActionList list) {
    list.Add(engine::Bind<&SceneReloader::ReloadScene>(this));
}

void SceneReloader::ReloadScene() {
    const engine::Scene active = engine::SceneManager::GetActiveScene();
    const int buildIndex = active.BuildIndex();
    // A negative index marks a scene outside the build. Returning here keeps that index from
    // reaching LoadScene, so the current scene stays as it is.
    if (buildIndex < 0) {
        engine::Log::Error(fmt::format("{0}: the active scene \"{1}\" is not in the build, so it "
                                       "cannot be loaded again.",
                                       engine::ToText(this), active.Name()),
                           this);
        return;
    }
    engine::SceneManager::LoadScene(buildIndex);
}

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
