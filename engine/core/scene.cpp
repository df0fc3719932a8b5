/*
 * Answers questions about scenes and accepts load requests, keeping all lasting state in the
 * single World. Scene objects carry just an integer handle that is looked up on each call, so a
 * handle with no data behind it yields a neutral default rather than an error. Loading is recorded
 * here, not carried out: an immediate request goes into one pending slot and a background request
 * joins a list. Both refer to a scene by its place in the registry, so a scene must be registered
 * before it can be requested.
 */
#include "engine/core/scene.h"

#include <fmt/format.h>

#include "engine/internal/world.h"

namespace engine {

using detail::World;

namespace {
// Name() returns a reference, so its fallback needs a string that outlives the call; returning a
// temporary would leave the caller with a dangling reference.
const std::string kNoName;
}

const std::string& Scene::Name() const {
    const detail::SceneData* data = World::Get().Data(m_Handle);
    return data ? data->name : kNoName;
}

int Scene::BuildIndex() const {
    const detail::SceneData* data = World::Get().Data(m_Handle);
    return data ? data->buildIndex : -1;
}

bool Scene::IsLoaded() const {
    const detail::SceneData* data = World::Get().Data(m_Handle);
    return data && data->loaded;
}

int Scene::RootCount() const {
    const detail::SceneData* data = World::Get().Data(m_Handle);
    return data ? static_cast<int>(data->roots.size()) : 0;
}

// The result is a separate list, so a caller may add or remove roots while looping over it without
// disturbing the loop.
std::vector<SceneObject*> Scene::GetRootObjects() const {
    std::vector<SceneObject*> result;
    if (const detail::SceneData* data = World::Get().Data(m_Handle))
        for (Transform* root : data->roots)
            result.push_back(root->GetSceneObject());
    return result;
}

float AsyncOperation::Progress() const {
    return m_State ? m_State->progress : 0.0f;
}
bool AsyncOperation::IsDone() const {
    return m_State && m_State->done;
}
bool AsyncOperation::AllowSceneActivation() const {
    // An operation without state ignores the setter, so this still reads true after
    // SetAllowSceneActivation(false).
    return m_State ? m_State->allowActivation : true;
}
void AsyncOperation::SetAllowSceneActivation(bool allow) {
    if (m_State)
        m_State->allowActivation = allow;
}

int SceneManager::RegisterScene(std::string name, Builder builder, int loadSteps) {
    World& world = World::Get();
    // Both checks come before the registry is touched, so a refused registration leaves it
    // unchanged.
    if (loadSteps < 1)
        throw ArgumentOutOfRangeException("loadSteps", "A scene loads in one step or more.");
    for (const auto& entry : world.buildScenes)
        if (entry.name == name)
            throw ArgumentException(fmt::format("A scene named '{}' is already registered.", name),
                                    "name");
    // The name is moved only after the duplicate check has finished with it. Appending gives the
    // index: with two scenes registered, the third gets 3 - 1 = 2.
    world.buildScenes.push_back({std::move(name), std::move(builder), loadSteps});
    return static_cast<int>(world.buildScenes.size()) - 1;
}

int SceneManager::SceneCountInBuildSettings() {
    return static_cast<int>(World::Get().buildScenes.size());
}

int SceneManager::GetBuildIndexByName(std::string_view name) {
    const World& world = World::Get();
    for (size_t i = 0; i < world.buildScenes.size(); ++i)
        if (world.buildScenes[i].name == name)
            return static_cast<int>(i);
    return -1;
}

std::string SceneManager::GetSceneNameByBuildIndex(int buildIndex) {
    const World& world = World::Get();
    // The range is tested while the index is still signed; cast first, -1 would become a huge
    // size_t.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(world.buildScenes.size()))
        return {};
    return world.buildScenes[static_cast<size_t>(buildIndex)].name;
}

Scene SceneManager::GetActiveScene() {
    World& world = World::Get();
    return world.HandleOf(world.active);
}

int SceneManager::SceneCount() {
    return static_cast<int>(World::Get().loaded.size());
}

// The index is a position among the loaded scenes, not a build index.
Scene SceneManager::GetSceneAt(int index) {
    World& world = World::Get();
    if (index < 0 || index >= static_cast<int>(world.loaded.size()))
        throw ArgumentOutOfRangeException("index");
    return world.HandleOf(world.loaded[static_cast<size_t>(index)]);
}

namespace {
void LogUnknownName(std::string_view name) {
    Log::Error(fmt::format("Scene '{}' couldn't be loaded because it was not registered.", name));
}
void LogUnknownIndex(int buildIndex) {
    Log::Error(fmt::format(
        "Scene with build index {} couldn't be loaded because it was not registered.", buildIndex));
}
}  // namespace

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    const int index = GetBuildIndexByName(name);
    if (index < 0) {
        LogUnknownName(name);
        return;
    }
    // There is one slot, so an Additive request followed by a Single one in the same frame leaves
    // just the Single one. A refused request returns earlier and leaves a previous one pending.
    World::Get().pendingLoad = detail::PendingLoad{index, mode};
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    World& world = World::Get();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(world.buildScenes.size())) {
        LogUnknownIndex(buildIndex);
        return;
    }
    world.pendingLoad = detail::PendingLoad{buildIndex, mode};
}

AsyncOperation SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    const int index = GetBuildIndexByName(name);
    if (index < 0) {
        LogUnknownName(name);
        return AsyncOperation();
    }
    return LoadSceneAsync(index, mode);
}

AsyncOperation SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    World& world = World::Get();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(world.buildScenes.size())) {
        LogUnknownIndex(buildIndex);
        return AsyncOperation();
    }
    auto operation = std::make_shared<detail::LoadOperation>();
    operation->buildIndex = buildIndex;
    operation->mode = mode;
    operation->steps = world.buildScenes[static_cast<size_t>(buildIndex)].loadSteps;
    // The list and the returned handle share one state object, so dropping the handle does not
    // cancel the load, and SetAllowSceneActivation on any copy reaches the queued entry. The list
    // must take its copy before the move below empties the local pointer.
    world.backgroundLoads.push_back(operation);
    return AsyncOperation(std::move(operation));
}

ListenerList<void(Scene)>& SceneManager::SceneLoaded() {
    return World::Get().sceneLoaded;
}
ListenerList<void(Scene)>& SceneManager::SceneUnloaded() {
    return World::Get().sceneUnloaded;
}
ListenerList<void(Scene, Scene)>& SceneManager::ActiveSceneChanged() {
    return World::Get().activeSceneChanged;
}

}  // namespace engine
