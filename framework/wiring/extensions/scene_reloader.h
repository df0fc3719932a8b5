#pragma once
// Reloading the current scene from wiring.
#include "engine/core/data_asset.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

// [0] ReloadScene: loads the active scene again by its build index, replacing the loaded scenes
// (at the end of the frame, as every scene load). It never sends a destruction notice, so the
// notice's subscriptions are accepted and ignored.
// Menu "KELM/Framework/GenericEventSystem/Primary/SceneReloader", file name "SceneReloader".
class SceneReloader : public engine::DataAsset, public IMultipleEventHandler {
  public:
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler&) override {}
    void RemoveOnDestroy(const DestroyHandler&) override {}

    // A scene that is not in the build (the initial empty scene) cannot be loaded again: that
    // is logged and nothing is loaded.
    void ReloadScene();
};

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
