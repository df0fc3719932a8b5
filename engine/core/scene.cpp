#include "engine/core/scene.h"

#include <fmt/format.h>

#include "engine/internal/world.h"

namespace engine {

using detail::World;

namespace {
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

std::vector<SceneObject*> Scene::GetRootObjects() const {
    std::vector<SceneObject*> result;
    if (const detail::SceneData* data = World::Get().Data(m_Handle))
        for (Transform* root : data->roots)
            result.push_back(root->GetSceneObject());
    return result;
}

int SceneManager::RegisterScene(std::string name, Builder builder) {
    World& world = World::Get();
    for (const auto& entry : world.buildScenes)
        if (entry.name == name)
            throw ArgumentException(fmt::format("A scene named '{}' is already registered.", name),
                                    "name");
    world.buildScenes.push_back({std::move(name), std::move(builder)});
    return static_cast<int>(world.buildScenes.size()) - 1;
}

int SceneManager::SceneCountInBuildSettings() {
    return static_cast<int>(World::Get().buildScenes.size());
}

Scene SceneManager::GetActiveScene() {
    World& world = World::Get();
    return world.HandleOf(world.active);
}

int SceneManager::SceneCount() {
    return static_cast<int>(World::Get().loaded.size());
}

Scene SceneManager::GetSceneAt(int index) {
    World& world = World::Get();
    if (index < 0 || index >= static_cast<int>(world.loaded.size()))
        throw ArgumentOutOfRangeException("index");
    return world.HandleOf(world.loaded[static_cast<size_t>(index)]);
}

void SceneManager::LoadScene(std::string_view name) {
    World& world = World::Get();
    for (size_t i = 0; i < world.buildScenes.size(); ++i) {
        if (world.buildScenes[i].name == name) {
            world.pendingLoad = static_cast<int>(i);
            return;
        }
    }
    Log::Error(fmt::format("Scene '{}' couldn't be loaded because it was not registered.", name));
}

void SceneManager::LoadScene(int buildIndex) {
    World& world = World::Get();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(world.buildScenes.size())) {
        Log::Error(fmt::format(
            "Scene with build index {} couldn't be loaded because it was not registered.",
            buildIndex));
        return;
    }
    world.pendingLoad = buildIndex;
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
