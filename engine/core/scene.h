#pragma once
// Scenes and their management. A scene is registered by name with a builder function, which
// creates its objects, adds their components and sets their authored fields as a designer's data
// would; its build index is its place in the registration order. Loading replaces the loaded
// scenes at the end of the frame; objects kept across scene loads stay.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/listener_list.h"

namespace engine {

class SceneObject;
namespace detail {
class World;
struct LoadOperation;
}  // namespace detail

// Single replaces the loaded scenes; Additive adds the scene beside them (the active scene stays).
enum class LoadSceneMode { Single = 0, Additive = 1 };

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

// A background scene load. Its pace is fixed, so a headless run is deterministic: the load
// advances one step at the end of each frame (the scene's registered step count, 1 by default)
// and its progress is 0.9 x steps done / steps; at 0.9 it is ready. It activates at the end of
// the first frame in which it is ready and its activation is allowed: the scene replaces (or
// joins) the loaded ones as an at-once load does, progress becomes 1 and IsDone true. Held back
// (SetAllowSceneActivation(false)), it waits at 0.9. Background loads run one after another in
// request order. An invalid operation (an unknown scene) reads as not done, progress 0.
class AsyncOperation {
  public:
    AsyncOperation() = default;
    bool IsValid() const { return m_State != nullptr; }
    float Progress() const;
    bool IsDone() const;
    bool AllowSceneActivation() const;
    void SetAllowSceneActivation(bool allow);

  private:
    friend class SceneManager;
    explicit AsyncOperation(std::shared_ptr<detail::LoadOperation> state)
        : m_State(std::move(state)) {}
    std::shared_ptr<detail::LoadOperation> m_State;
};

class SceneManager {
  public:
    using Builder = std::function<void()>;

    // Registers a scene; returns its build index. A name registered twice throws
    // ArgumentException. loadSteps (at least 1, else ArgumentOutOfRangeException) is the number
    // of frames a background load of the scene takes before it is ready.
    static int RegisterScene(std::string name, Builder builder, int loadSteps = 1);
    static int SceneCountInBuildSettings();
    // The registered scene's build index, or -1.
    static int GetBuildIndexByName(std::string_view name);
    // The registered scene's name; empty for an index outside the registry.
    static std::string GetSceneNameByBuildIndex(int buildIndex);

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
    // Additive keeps the loaded scenes and the active one: the builder's objects go into the new
    // scene, and no active-scene-changed notice is sent.
    static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Starts a background load (see AsyncOperation). An unknown name or index is logged as an
    // error and gives an invalid operation.
    static AsyncOperation LoadSceneAsync(std::string_view name,
                                         LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation LoadSceneAsync(int buildIndex,
                                         LoadSceneMode mode = LoadSceneMode::Single);

    static ListenerList<void(Scene)>& SceneLoaded();
    static ListenerList<void(Scene)>& SceneUnloaded();
    // (previous active scene, new active scene)
    static ListenerList<void(Scene, Scene)>& ActiveSceneChanged();
};

}  // namespace engine
