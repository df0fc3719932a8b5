#pragma once
// The engine's own state and the lifecycle rules that act on it: every scene, scene object,
// behaviour, data asset and the frame clock. Internal to the engine layer; other code goes
// through SceneObject, SceneManager, DataAsset, Time and PlayerLoop.
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/data_asset.h"
#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace engine::detail {

struct SceneData {
    enum class Kind { Regular, Kept, Templates };
    std::int64_t handle = 0;
    std::string name;
    int buildIndex = -1;
    bool loaded = false;
    Kind kind = Kind::Regular;
    std::vector<Transform*> roots;  // root objects in sibling order
};

struct SceneEntry {
    std::string name;
    SceneManager::Builder builder;
    int loadSteps = 1;  // frames a background load of the scene takes before it is ready
};

struct PendingLoad {
    int buildIndex = -1;
    LoadSceneMode mode = LoadSceneMode::Single;
};

// A background load: it advances one step per frame at the end of the frame, is ready at its
// last step (progress 0.9) and activates at the end of the first frame in which it is ready and
// allowed to.
struct LoadOperation {
    int buildIndex = -1;
    LoadSceneMode mode = LoadSceneMode::Single;
    int steps = 1;
    int stepsDone = 0;
    bool allowActivation = true;
    bool done = false;
    float progress = 0;
};

struct TimeState {
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    double fixedAccumulator = 0;
    float delta = 0;
    float unscaledDelta = 0;
    float fixedDelta = 0.02f;
    float maximumDelta = 1.0f / 3.0f;
    float timeScale = 1;
    int frameCount = 0;
    long fixedStepCount = 0;
    bool inFixedStep = false;
};

class World {
  public:
    static World& Get();

    // ---- state ----
    // The scenes that are loaded (or hold objects), by handle. An unloaded scene's record is
    // released, so a long run of loads keeps nothing per load; its handle still reads its name
    // and build index, which the handle carries (see MakeSceneHandle).
    std::unordered_map<std::int64_t, std::unique_ptr<SceneData>> scenes;
    std::int64_t sceneSerial = 0;  // never reset: an old handle never names a newer scene
    SceneData* active = nullptr;
    SceneData* kept = nullptr;
    SceneData* templates = nullptr;
    std::vector<SceneData*> loaded;  // regular loaded scenes
    std::vector<SceneEntry> buildScenes;
    std::optional<PendingLoad> pendingLoad;
    std::vector<std::shared_ptr<LoadOperation>> backgroundLoads;  // in request order
    ListenerList<void(Scene)> sceneLoaded;
    ListenerList<void(Scene)> sceneUnloaded;
    ListenerList<void(Scene, Scene)> activeSceneChanged;

    std::vector<std::unique_ptr<SceneObject>> objects;  // creation order
    std::vector<Behaviour*> behaviours;                 // creation order
    // For each frame callback, the behaviours whose class overrides it, in creation order: a
    // frame walks only these (most behaviours override none, and a pooled level holds many).
    std::vector<Behaviour*> frameCallers[3];
    // Live behaviours not started yet, by creation serial: only these are looked at for a start,
    // not every behaviour made (most wait inactive in pools and templates).
    std::map<std::uint64_t, Behaviour*> startPending;
    std::uint64_t nextBehaviourSerial = 0;
    std::vector<std::unique_ptr<DataAsset>> assets;  // creation order
    std::vector<Ref<Object>> pendingDestroy;
    std::vector<std::unique_ptr<Component>> releasedComponents;
    std::vector<std::unique_ptr<DataAsset>> releasedAssets;
    bool needsCompaction = false;
    int callbacksSuspended = 0;  // while a scene builds or a copy is made

    TimeState time;
    std::vector<Delegate<void()>> fixedSystems;
    std::vector<Delegate<void()>> lateSystems;
    std::vector<Delegate<void()>> animationSystems;
    std::vector<Delegate<void()>> endOfFrameSystems;
    std::vector<Delegate<void()>> earlySystems;
    std::vector<Delegate<void()>> afterStartSystems;
    std::function<double()> realtimeClock;

    // ---- scenes ----
    SceneData* NewScene(std::string name, int buildIndex, SceneData::Kind kind);
    SceneData* Data(std::int64_t handle) const;
    // Forgets an unloaded scene's record once nothing is in it.
    void ReleaseScene(SceneData* scene);
    // A handle: a serial number above the build index (+1, so the unregistered -1 is 0).
    static std::int64_t MakeSceneHandle(std::int64_t serial, int buildIndex) {
        return (serial << 16) | static_cast<std::int64_t>(buildIndex + 1);
    }
    static int BuildIndexOfHandle(std::int64_t handle) {
        return static_cast<int>(handle & 0xFFFF) - 1;
    }
    Scene HandleOf(const SceneData* data) const { return data ? Scene(data->handle) : Scene(); }
    // A requested load at once, then a step of the first background load.
    void ProcessSceneLoad();
    // Loads a registered scene now (end-of-frame work only).
    void LoadSceneNow(int buildIndex, LoadSceneMode mode);
    void AdvanceBackgroundLoad();

    // ---- objects ----
    SceneObject* NewObject(std::string name, SceneData* scene);
    void SetObjectScene(SceneObject* root, SceneData* scene);
    static std::vector<SceneObject*> Subtree(SceneObject* root);
    Object* Instantiate(const SceneObject* original, const Component* component,
                        const Placement& placement);
    void Find(bool (*match)(const Component*), bool includeInactive, std::vector<Component*>& out,
              bool firstOnly);
    static bool IsPendingDestroy(const SceneObject* object);
    static bool IsPendingDestroy(const Behaviour* behaviour);
    static bool IsPendingDestroy(const Component* component);
    // Takes a transform out of its parent's children, or its scene's roots.
    static void DetachTransform(Transform* transform);

    // ---- lifecycle ----
    // Awake and OnEnable of the object's own components, when it is active in the hierarchy.
    void AwakenObject(SceneObject* object);
    // Awake (once) and OnEnable of one behaviour; false when its object is no longer active.
    bool AwakenBehaviour(Behaviour* behaviour);
    // Stops its routines and runs OnDisable when it was live.
    void DisableBehaviour(Behaviour* behaviour);
    // After `root` became active, or inactive, in the hierarchy.
    void OnBecameActive(SceneObject* root);
    void OnBecameInactive(SceneObject* root);
    void SetEnabled(Behaviour* behaviour, bool enabled);
    void RunStarts();
    void QueueStart(Behaviour* behaviour) {
        if (!behaviour->m_Started)
            startPending.emplace(behaviour->m_Serial, behaviour);
    }
    enum class FrameCallback { FixedUpdate, Update, LateUpdate };
    void AddBehaviour(Behaviour* behaviour);
    static void (Behaviour::*CallbackOf(FrameCallback which))();
    static bool Overrides(Behaviour* behaviour, FrameCallback which);
    void RunFrameCallbacks(FrameCallback which);

    // ---- destruction ----
    void RequestDestroy(Object* object);
    void ProcessDestroys();
    void DestroyObjectNow(SceneObject* root);
    void DestroyComponentNow(Component* component);
    void DestroyAssetNow(DataAsset* asset);
    // Frees what was destroyed; no raw pointer into it may be held by a running loop.
    void Compact();

    // ---- assets ----
    void AdoptAsset(std::unique_ptr<DataAsset> asset);

    void Reset();

    // Runs f, logging an escaping exception at error level with the context object.
    template <class F>
    static void Guarded(const Object* context, F&& f) {
        try {
            f();
        } catch (const std::exception& failure) {
            Log::Error(ExceptionText(failure), context);
        } catch (...) {
            Log::Error("Unknown exception", context);
        }
    }

    static void CallAwake(Behaviour* b) { b->Awake(); }
    static void CallOnEnable(Behaviour* b) { b->OnEnable(); }
    static void CallStart(Behaviour* b) { b->Start(); }
    static void CallOnDisable(Behaviour* b) { b->OnDisable(); }
    static void CallOnDestroy(Behaviour* b) { b->OnDestroy(); }

  private:
    World();
};

}  // namespace engine::detail
