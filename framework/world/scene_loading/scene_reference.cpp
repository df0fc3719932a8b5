/*
 * Turns a published action into a load request: the scene's mode is translated into the loader's,
 * then both go to the loader singleton, which does the loading. When there is no loader instance,
 * the request is dropped without a message. Both classes share the mode translation, but
 * LoadSceneByMode passes its own mode and ignores the one stored on the reference.
 */
#include "framework/world/scene_loading/scene_reference.h"

namespace Kelm::Framework::SceneLoading {

// ---- SceneReference ----

SceneLoader::LoadMode SceneReference::LoaderMode(LoadMode mode, const SceneLoader& loader) {
    // The two enums number their modes differently, so each is mapped by name. A plain cast would
    // turn Asynchronous, 2 here, into the loader's 2, which is Synchronous_NoDeactivation.
    switch (mode) {
        case LoadMode::Synchronous:
            return SceneLoader::LoadMode::Synchronous;
        case LoadMode::Asynchronous:
            return SceneLoader::LoadMode::Asynchronous;
        case LoadMode::Synchronous_NoDeactivation:
            return SceneLoader::LoadMode::Synchronous_NoDeactivation;
        case LoadMode::ASynchronous_NoDeactivation:
            return SceneLoader::LoadMode::Asynchronous_NoDeactivation;
        case LoadMode::Default:
            break;
    }
    // Reached by Default, and also by a stored number that matches no case.
    return loader.m_DefaultLoadMode;
}

void SceneReference::LoadScene() {
    if (SceneLoader* loader = SceneLoader::Instance())
        loader->Load(this, LoaderMode(m_LoadMode, *loader));
}

void SceneReference::AddEvents(GenericEventSystem::EventList list) {
    EventableAsset::AddEvents(list);
    list.Add(&OnLoadingStart);
    list.Add(&OnBeforeLoadingEnd);
    list.Add(&OnLoadingEnd);
    list.Add(&OnProgress);
    list.Add(&OnUnloadingStart);
    list.Add(&OnUnloadingEnd);
}

void SceneReference::AddActions(GenericEventSystem::ActionList list) {
    EventableAsset::AddActions(list);
    list.Add(engine::Bind<&SceneReference::LoadScene>(this));
}

// ---- LoadSceneByMode ----

void LoadSceneByMode::Load() {
    if (SceneLoader* loader = SceneLoader::Instance())
        loader->Load(m_Scene.Get(), SceneReference::LoaderMode(m_LoadMode, *loader));
}

void LoadSceneByMode::AddActions(GenericEventSystem::ActionList list) {
    list.Add(engine::Bind<&LoadSceneByMode::Load>(this));
}

void LoadSceneByMode::AddOnDestroy(const DestroyHandler& handler) {
    m_OnDestroy.Add(handler);
}

void LoadSceneByMode::RemoveOnDestroy(const DestroyHandler& handler) {
    m_OnDestroy.Remove(handler);
}

void LoadSceneByMode::OnDestroy() {
    m_OnDestroy.Fire(this);
}

}  // namespace Kelm::Framework::SceneLoading
