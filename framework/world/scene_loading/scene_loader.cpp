/*
 * Runs a single scene load from request to finish and announces each stage, first on the scene
 * reference concerned and then on the loader. Load checks the request, records it in the loading
 * fields and hands the work to the engine, either directly or through a routine on the proxy. The
 * loading fields are reset in OnSceneLoaded and nowhere else, so a load ends with the engine's
 * loaded notice and not when Load returns. The current scene is likewise set and cleared by the
 * engine's notices.
 */
#include "framework/world/scene_loading/scene_loader.h"

#include <fmt/format.h>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "framework/world/scene_loading/scene_reference.h"

namespace Kelm::Framework::SceneLoading {

namespace {
// Allows the held activation when the routine's frame goes away, whether the routine ended or
// was stopped, so that a background load never stays held (and blocks later loads) for good.
struct ActivationRelease {
    engine::AsyncOperation operation;
    // After a normal end this repeats the call the routine has just made; it matters on the early
    // exits.
    ~ActivationRelease() { operation.SetAllowSceneActivation(true); }
};
}  // namespace

// Without the loaded listener m_IsLoading would stay true after the first load, and every later
// request would be refused.
void SceneLoader::Initialize() {
    engine::SceneManager::SceneLoaded().AddListener(
        engine::Bind<&SceneLoader::OnSceneLoaded>(this));
    engine::SceneManager::SceneUnloaded().AddListener(
        engine::Bind<&SceneLoader::OnSceneUnloaded>(this));
}

// Each removal must name the same method and object as its counterpart in Initialize.
void SceneLoader::OnDestroyed() {
    engine::SceneManager::SceneLoaded().RemoveListener(
        engine::Bind<&SceneLoader::OnSceneLoaded>(this));
    engine::SceneManager::SceneUnloaded().RemoveListener(
        engine::Bind<&SceneLoader::OnSceneUnloaded>(this));
}

void SceneLoader::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnLoadingStart);
    list.Add(&OnBeforeLoadingEnd);
    list.Add(&OnLoadingEnd);
    list.Add(&OnLoadingProgress);
    list.Add(&OnUnloadingStart);
    list.Add(&OnUnloadingEnd);
}

// Only info lines depend on m_LogLoading; the refusals in Load are logged regardless.
void SceneLoader::LogInfo(const std::string& message) const {
    if (m_LogLoading)
        engine::Log::Info(message, this);
}

void SceneLoader::Load(SceneReference* sceneReference, LoadMode mode) {
    if (!engine::IsAlive(sceneReference)) {
        engine::Log::Error("The SceneReference to load is missing. No scene can be loaded.", this);
        return;
    }
    const int buildIndex = sceneReference->BuildIndex();
    // With 5 scenes in the build, indices 0 to 4 pass; a reference whose index was never set holds
    // -1 and is refused.
    if (buildIndex < 0 || buildIndex >= engine::SceneManager::SceneCountInBuildSettings()) {
        engine::Log::Error(fmt::format("Build index {0} of SceneReference {1} does not exist in "
                                       "build settings. It can not be loaded",
                                       buildIndex, sceneReference->Name()),
                           sceneReference);
        return;
    }
    if (m_IsLoading) {
        engine::Log::Error(
            fmt::format("Another scene {0} is loading. Scene Loading system does not support "
                        "loading scenes simultaneously currently.The requested scene {1} can not "
                        "be loaded right now. Load it when the current loading scene is loaded "
                        "completely.",
                        m_LoadingBuildIndex, buildIndex),
            this);
        return;
    }
    engine::Ref<SceneReference> reference(sceneReference);
    // The loading state is set before any event goes out, so a listener that calls Load from a
    // start event is refused instead of starting a second load.
    m_IsLoading = true;
    m_LoadingBuildIndex = buildIndex;
    m_LoadingScene = reference;
    m_ReplacedScene = m_CurrentScene;

    const bool keepsLoadedScenes = mode == LoadMode::Synchronous_NoDeactivation ||
                                   mode == LoadMode::Asynchronous_NoDeactivation;
    // The first load has no current scene, so it raises no unloading start.
    if (SceneReference* current = m_CurrentScene.Get(); current != nullptr && !keepsLoadedScenes) {
        LogInfo("Unloading start: " + current->Name());
        current->OnUnloadingStart.Invoke();
        OnUnloadingStart.Invoke(current);
    }
    // The reference is fetched again because the unloading listeners have run since it was
    // checked.
    if (SceneReference* loading = reference.Get())
        loading->OnLoadingStart.Invoke();
    OnLoadingStart.Invoke(reference.Get());

    switch (mode) {
        case LoadMode::Synchronous:
        case LoadMode::Synchronous_NoDeactivation:
            engine::SceneManager::LoadScene(buildIndex, mode == LoadMode::Synchronous
                                                            ? engine::LoadSceneMode::Single
                                                            : engine::LoadSceneMode::Additive);
            // The synchronous modes raise no progress events.
            RaiseBeforeLoadingEnd();
            break;
        case LoadMode::Asynchronous:
        case LoadMode::Asynchronous_NoDeactivation:
            // The routine gets a Ref and not a bare pointer, so it can notice between frames that
            // the loader is gone.
            if (Singletons::BehaviourProxy* proxy = Proxy())
                proxy->StartRoutine(LoadInBackground(engine::Ref<SceneLoader>(this), buildIndex,
                                                     mode == LoadMode::Asynchronous
                                                         ? engine::LoadSceneMode::Single
                                                         : engine::LoadSceneMode::Additive));
            break;
    }
}

void SceneLoader::RaiseProgress(float progress) {
    SceneReference* loading = m_LoadingScene.Get();
    if (loading != nullptr)
        loading->OnProgress.Invoke(progress);
    OnLoadingProgress.Invoke(loading, progress);
}

void SceneLoader::RaiseBeforeLoadingEnd() {
    SceneReference* loading = m_LoadingScene.Get();
    if (loading != nullptr)
        loading->OnBeforeLoadingEnd.Invoke();
    OnBeforeLoadingEnd.Invoke(loading);
}

engine::Routine SceneLoader::LoadInBackground(engine::Ref<SceneLoader> self, int buildIndex,
                                              engine::LoadSceneMode mode) {
    ActivationRelease release{engine::SceneManager::LoadSceneAsync(buildIndex, mode)};
    engine::AsyncOperation& operation = release.operation;
    // Holding activation keeps the new scene from appearing before the listeners of the loading
    // end have been told.
    operation.SetAllowSceneActivation(false);
    if (!operation.IsDone()) {
        self->RaiseProgress(operation.Progress());
        co_await engine::NextFrame{};
        while (true) {
            SceneLoader* loader = self.Get();
            if (loader == nullptr)
                co_return;  // the release lets the scene activate
            // Readings of 0.4, 0.7 and 0.9 in this loop raise progress twice and then the
            // before-end event; the 0.9 itself is not reported as progress.
            if (operation.Progress() >= MaxInActiveLoadingProgress) {
                loader->RaiseBeforeLoadingEnd();
                break;
            }
            if (operation.IsDone())
                break;
            loader->RaiseProgress(operation.Progress());
            co_await engine::NextFrame{};
        }
    }
    // Leaves one frame between the before-end event and the activation.
    co_await engine::NextFrame{};
    operation.SetAllowSceneActivation(true);
}

void SceneLoader::OnSceneLoaded(engine::Scene scene) {
    SceneReference* loading = m_LoadingScene.Get();
    // If the reference asset was destroyed during the load, this is false: the loader still
    // becomes idle and raises its end event with null, but previous and current are not assigned.
    const bool own = m_IsLoading && loading != nullptr && scene.BuildIndex() == m_LoadingBuildIndex;
    const engine::Ref<SceneReference> replaced = m_ReplacedScene;
    // Idle before anything is raised, so that a listener of the end may start the next load.
    m_IsLoading = false;
    m_LoadingBuildIndex = -1;
    m_LoadingScene = nullptr;
    m_ReplacedScene = nullptr;
    if (own) {
        m_PreviousScene = replaced;
        m_CurrentScene = loading;
        loading->OnLoadingEnd.Invoke();
    }
    OnLoadingEnd.Invoke(loading);
}

void SceneLoader::OnSceneUnloaded(engine::Scene scene) {
    // Scenes are matched by build index, so the unloading of any other scene is ignored.
    SceneReference* current = m_CurrentScene.Get();
    if (current == nullptr || scene.BuildIndex() != current->BuildIndex())
        return;
    LogInfo("Unloading end: " + current->Name());
    current->OnUnloadingEnd.Invoke();
    OnUnloadingEnd.Invoke(current);
    // Cleared last, so that listeners of the unloading end can still read the scene through
    // CurrentScene().
    m_CurrentScene = nullptr;
}

}  // namespace Kelm::Framework::SceneLoading
