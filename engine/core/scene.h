#pragma once
// Scenes and their management. A scene is registered by name with a builder function, which
// creates its objects, adds their components and sets their authored fields as a designer's data
// would; its build index is its place in the registration order. Loading replaces the loaded
// scenes at the end of the frame; objects kept across scene loads stay.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/listener_list.h"

namespace engine {

class SceneObject;
namespace detail {
class World;
}

// A value handle to a scene; stays valid (not loaded) after the scene was unloaded.
class Scene {
  public:
    Scene() = default;
    bool IsValid() const { return m_Handle != 0; }
    // Empty for an invalid handle.
    const std::string& Name() const;
    // -1 for scenes that were not registered (the initial empty scene, the kept set).
    int BuildIndex() const;
    bool IsLoaded() const;
    int RootCount() const;
    std::vector<SceneObject*> GetRootObjects() const;
    std::string ToString() const { return Name(); }

    friend bool operator==(const Scene& a, const Scene& b) { return a.m_Handle == b.m_Handle; }

  private:
    friend class SceneManager;
    friend class SceneObject;
    friend class detail::World;
    explicit Scene(int handle) : m_Handle(handle) {}
    int m_Handle = 0;
};

class SceneManager {
  public:
    using Builder = std::function<void()>;

    // Registers a scene; returns its build index. A name registered twice throws
    // ArgumentException.
    static int RegisterScene(std::string name, Builder builder);
    static int SceneCountInBuildSettings();

    static Scene GetActiveScene();
    // The loaded scenes (not the set kept across loads).
    static int SceneCount();
    static Scene GetSceneAt(int index);

    // Loads a registered scene at the end of the current frame, replacing the loaded scenes: the
    // objects of the old scenes are destroyed, the unloaded notice is sent for each, the builder
    // runs (no callbacks while it runs), then every new object's Awake and OnEnable run, then the
    // loaded notice and the active-scene-changed notice. Every Start runs before the first frame
    // update. An unknown name or index is logged as an error and loads nothing. A later request
    // in the same frame replaces an earlier one.
    static void LoadScene(std::string_view name);
    static void LoadScene(int buildIndex);

    static ListenerList<void(Scene)>& SceneLoaded();
    static ListenerList<void(Scene)>& SceneUnloaded();
    // (previous active scene, new active scene)
    static ListenerList<void(Scene, Scene)>& ActiveSceneChanged();
};

}  // namespace engine
