#pragma once
// The scene loader: loads one scene at a time by build index, at once or in the background, and
// tells the rest of the game when loading and unloading start and end and how far a background
// load has come. Scenes are named by scene reference assets (scene_reference.h), so authored
// wiring asks for a scene through a published action without knowing build indices.
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "framework/events/custom_event.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/singletons/scriptable_singleton.h"

namespace Kelm::Framework::SceneLoading {

class SceneReference;

// Where the loader's asset lies among the resource folders.
class SceneLoaderPathPlugin : public Singletons::AssetPathPlugin {
  public:
    std::string Path() const override { return "sceneLoader"; }
};

// Menu "KELM/Framework/SceneLoading/SceneLoader", file "SceneLoader".
class SceneLoader : public Singletons::ScriptableSingleton<SceneLoader, SceneLoaderPathPlugin>,
                    public GenericEventSystem::IMultipleEvent {
  public:
    using PathPlugin = SceneLoaderPathPlugin;

    // The two NoDeactivation modes keep the loaded scenes while the new one is added beside them.
    enum class LoadMode {
        Synchronous = 0,
        Asynchronous = 1,
        Synchronous_NoDeactivation = 2,
        Asynchronous_NoDeactivation = 3,
    };

    // The progress at which a held background load counts as ready.
    static constexpr float MaxInActiveLoadingProgress = 0.9f;

    SceneLoader() = default;

    // Authored.
    LoadMode m_DefaultLoadMode = LoadMode::Asynchronous;
    // Write the loader's info lines.
    bool m_LogLoading = false;

    GenericEventSystem::CustomEvent<SceneReference*> OnLoadingStart;
    GenericEventSystem::CustomEvent<SceneReference*> OnBeforeLoadingEnd;
    GenericEventSystem::CustomEvent<SceneReference*> OnLoadingEnd;
    GenericEventSystem::CustomEvent<SceneReference*, float> OnLoadingProgress;
    GenericEventSystem::CustomEvent<SceneReference*> OnUnloadingStart;
    GenericEventSystem::CustomEvent<SceneReference*> OnUnloadingEnd;

    SceneReference* PreviousScene() const { return m_PreviousScene.Get(); }
    SceneReference* CurrentScene() const { return m_CurrentScene.Get(); }
    SceneReference* LoadingScene() const { return m_LoadingScene.Get(); }
    bool IsLoading() const { return m_IsLoading; }

    // The one entry point. An absent reference, one whose build index is not in the build, and
    // a request while another load is under way are refused with an error line and change
    // nothing. The NoDeactivation modes raise no unloading events: nothing is unloaded.
    void Load(SceneReference* sceneReference, LoadMode mode);

    // OnLoadingStart, OnBeforeLoadingEnd, OnLoadingEnd, OnLoadingProgress, OnUnloadingStart,
    // OnUnloadingEnd, without names.
    void AddEvents(GenericEventSystem::EventList list) override;

  protected:
    // Hears the engine's loaded and unloaded notices from now on.
    void Initialize() override;
    void OnDestroyed() override;

  private:
    // Runs on the proxy object, which survives the scene change.
    static engine::Routine LoadInBackground(engine::Ref<SceneLoader> self, int buildIndex,
                                            engine::LoadSceneMode mode);
    void RaiseProgress(float progress);
    void RaiseBeforeLoadingEnd();
    void OnSceneLoaded(engine::Scene scene);
    void OnSceneUnloaded(engine::Scene scene);
    void LogInfo(const std::string& message) const;

    engine::Ref<SceneReference> m_PreviousScene;
    engine::Ref<SceneReference> m_CurrentScene;
    engine::Ref<SceneReference> m_LoadingScene;
    // The scene current when the load began: the unloaded notice of a replaced scene clears the
    // current one before the loaded notice arrives, so this is what becomes the previous scene.
    engine::Ref<SceneReference> m_ReplacedScene;
    // The loading state does not hang on the reference asset staying alive.
    bool m_IsLoading = false;
    int m_LoadingBuildIndex = -1;
};

}  // namespace Kelm::Framework::SceneLoading

// The accessors above hand out scene references, whose header includes this one for the
// loader's modes: it comes last, so that either header may be included first.
#include "framework/world/scene_loading/scene_reference.h"
