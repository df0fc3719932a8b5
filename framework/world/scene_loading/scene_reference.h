#pragma once
// Scene references name a scene for authored wiring: a reference asset per scene publishes the
// action that loads it through the scene loader and the events of its own loading and
// unloading. LoadSceneByMode is a scene component that loads a reference in a chosen mode.
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/eventable_asset.h"
#include "framework/events/multiple_event.h"
#include "framework/world/scene_loading/scene_loader.h"

namespace Kelm::Framework::SceneLoading {

// Menu "KELM/Framework/SceneLoading/SceneReference", file "SceneReference". Its destruction
// notice is raised when the asset is disabled.
class SceneReference : public GenericEventSystem::EventableAsset {
  public:
    enum class LoadMode {
        Default = 0,  // the loader's default mode
        Synchronous = 1,
        Asynchronous = 2,
        Synchronous_NoDeactivation = 3,
        ASynchronous_NoDeactivation = 4,
    };

    SceneReference() = default;

    // Set by editor tooling from the chosen scene (hidden in the inspector).
    int m_BuildIndex = -1;
    // Authored.
    LoadMode m_LoadMode = LoadMode::Default;

    GenericEventSystem::CustomEvent<> OnLoadingStart;
    GenericEventSystem::CustomEvent<> OnBeforeLoadingEnd;
    GenericEventSystem::CustomEvent<> OnLoadingEnd;
    GenericEventSystem::CustomEvent<float> OnProgress;
    GenericEventSystem::CustomEvent<> OnUnloadingStart;
    GenericEventSystem::CustomEvent<> OnUnloadingEnd;

    int BuildIndex() const { return m_BuildIndex; }
    LoadMode LoadingMode() const { return m_LoadMode; }

    // The loader's mode for a reference mode; Default reads the loader's default.
    static SceneLoader::LoadMode LoaderMode(LoadMode mode, const SceneLoader& loader);

    // Loads this scene through the loader singleton, in this reference's mode.
    void LoadScene();
    void RaiseOnLoadProgress(float progress) { OnProgress.Invoke(progress); }

    // OnLoadingStart, OnBeforeLoadingEnd, OnLoadingEnd, OnProgress, OnUnloadingStart,
    // OnUnloadingEnd, without names.
    void AddEvents(GenericEventSystem::EventList list) override;
    // [0] LoadScene.
    void AddActions(GenericEventSystem::ActionList list) override;
};

// A scene component whose published action loads its scene reference in its own mode.
class LoadSceneByMode : public engine::Behaviour, public GenericEventSystem::IMultipleEventHandler {
  public:
    LoadSceneByMode() = default;

    // Authored.
    engine::Ref<SceneReference> m_Scene;
    SceneReference::LoadMode m_LoadMode = SceneReference::LoadMode::Asynchronous;

    // An absent reference is refused by the loader with an error line.
    void Load();

  private:
    // [0] Load.
    void AddActions(GenericEventSystem::ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override;
    void RemoveOnDestroy(const DestroyHandler& handler) override;

  protected:
    void OnDestroy() override;

  private:
    // Run-time state: a copy starts without handlers.
    GenericEventSystem::DestroyNotice m_OnDestroy;
};

}  // namespace Kelm::Framework::SceneLoading
