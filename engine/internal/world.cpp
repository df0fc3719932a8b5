/*
 * Owns the scenes, objects and assets of the running program and drives their lifecycle. Objects
 * sit in one owning list, while scenes list only root transforms and the transforms link the rest.
 * Activation awakens and enables behaviours and queues them for RunStarts; once started, they are
 * called by RunFrameCallbacks. Destruction has three stages: RequestDestroy records,
 * ProcessDestroys runs the callbacks and marks things dead, and Compact frees the memory later.
 * Scene loading and Instantiate raise callbacksSuspended while they build, then awaken the
 * finished objects together.
 */
#include "engine/internal/world.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/exceptions.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"

namespace engine::detail {

World& World::Get() {
    // Never destroyed: objects left at exit must not run their destructors after other statics
    // are gone.
    static World* world = new World();
    return *world;
}

// The kept scene counts as loaded but is not in the loaded list, so a Single load does not unload
// it. The templates scene is never marked loaded, which is why Find passes over its objects.
World::World() {
    active = NewScene("", -1, SceneData::Kind::Regular);
    active->loaded = true;
    loaded.push_back(active);
    kept = NewScene("KeptAcrossSceneLoads", -1, SceneData::Kind::Kept);
    kept->loaded = true;
    templates = NewScene("Templates", -1, SceneData::Kind::Templates);
}

SceneData* World::NewScene(std::string name, int buildIndex, SceneData::Kind kind) {
    auto data = std::make_unique<SceneData>();
    // The serial grows with each scene, so two loads of the same build index are told apart.
    data->handle = MakeSceneHandle(++sceneSerial, buildIndex);
    data->name = std::move(name);
    data->buildIndex = buildIndex;
    data->kind = kind;
    SceneData* made = data.get();
    scenes.emplace(made->handle, std::move(data));
    return made;
}

// Gives null for a handle whose record has been released.
SceneData* World::Data(std::int64_t handle) const {
    auto found = scenes.find(handle);
    return found == scenes.end() ? nullptr : found->second.get();
}

void World::ReleaseScene(SceneData* scene) {
    // Objects made into it after it was unloaded (by an unloaded-notice listener) still point
    // at it.
    if (scene == nullptr || scene->loaded || !scene->roots.empty() || scene == active ||
        scene == kept || scene == templates)
        return;
    scenes.erase(scene->handle);
}

// ---- objects ----

SceneObject* World::NewObject(std::string name, SceneData* scene) {
    std::unique_ptr<SceneObject> object(new SceneObject(std::move(name)));
    SceneObject* raw = object.get();
    // The object is not linked into the hierarchy here: the caller puts its transform under a
    // parent or into the scene's roots, as Instantiate does.
    raw->m_Scene = scene;
    objects.push_back(std::move(object));
    return raw;
}

void World::SetObjectScene(SceneObject* root, SceneData* scene) {
    NoteActivityChange();
    // Each object carries its own scene pointer, so the whole subtree is rewritten. The roots
    // lists of the two scenes are not touched here.
    for (SceneObject* object : Subtree(root))
        object->m_Scene = scene;
}

namespace {
void CollectDepthFirst(SceneObject* object, std::vector<SceneObject*>& out) {
    out.push_back(object);
    Transform* transform = object->GetTransform();
    for (int i = 0; i < transform->ChildCount(); ++i)
        CollectDepthFirst(transform->GetChild(i)->GetSceneObject(), out);
}
}  // namespace

// Returns a snapshot with parents before their children, so callers can run callbacks that change
// the hierarchy while they go through it.
std::vector<SceneObject*> World::Subtree(SceneObject* root) {
    std::vector<SceneObject*> result;
    CollectDepthFirst(root, result);
    return result;
}

bool World::IsPendingDestroy(const SceneObject* object) {
    // With no request outstanding, a flag above an object would belong to a destroyed parent,
    // whose children went with it: the object's own flag answers, without the walk up.
    if (Get().pendingDestroy.empty())
        return object->m_DestroyRequested;
    // Starts at the object's own transform, so its own flag counts as well as those of its
    // ancestors.
    for (const Transform* t = object->m_Transform; t != nullptr; t = t->m_Parent)
        if (t->GetSceneObject()->m_DestroyRequested)
            return true;
    return false;
}

bool World::IsPendingDestroy(const Behaviour* behaviour) {
    return behaviour->m_DestroyRequested || IsPendingDestroy(behaviour->m_SceneObject);
}

bool World::IsPendingDestroy(const Component* component) {
    return component->m_DestroyRequested || IsPendingDestroy(component->m_SceneObject);
}

void World::DetachTransform(Transform* transform) {
    // A transform without a parent is listed in its scene's roots, so m_Parent decides which list
    // to search. The transform's own children stay attached to it.
    std::vector<Transform*>& siblings = transform->m_Parent
                                            ? transform->m_Parent->m_Children
                                            : transform->GetSceneObject()->m_Scene->roots;
    auto it = std::find(siblings.begin(), siblings.end(), transform);
    if (it != siblings.end())
        siblings.erase(it);
    transform->m_Parent = nullptr;
    transform->Touch();
}

// ---- lifecycle ----

bool World::AwakenBehaviour(Behaviour* b) {
    // The result tells AwakenObject whether the object is still active; once a callback has
    // deactivated it, the remaining components are left for the next activation.
    SceneObject* object = b->m_SceneObject;
    if (callbacksSuspended || !b->IsAlive() || !object->ActiveInHierarchy())
        return object->ActiveInHierarchy();
    if (!b->m_Awoken) {
        // Set before the callback, so an Awake that switches its own object off and on again does
        // not run twice.
        b->m_Awoken = true;
        Guarded(b, [b] { CallAwake(b); });
        if (!object->ActiveInHierarchy())
            return false;
    }
    // Checked afresh because Awake may have disabled or destroyed the component, or already made
    // it live. m_Live means that OnEnable was called and OnDisable has not followed yet.
    if (b->m_Enabled && !b->m_Live && b->IsAlive()) {
        b->m_Live = true;
        QueueStart(b);
        Guarded(b, [b] { CallOnEnable(b); });
    }
    return object->ActiveInHierarchy();
}

void World::AwakenObject(SceneObject* object) {
    if (callbacksSuspended || !object->IsAlive() || !object->ActiveInHierarchy())
        return;
    // By index: callbacks may add components, which are then awoken by AddComponent itself.
    for (size_t i = 0; i < object->m_Components.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(object->m_Components[i].get());
        if (b && !AwakenBehaviour(b))
            return;
    }
}

void World::OnBecameActive(SceneObject* root) {
    if (callbacksSuspended)
        return;
    // The list is taken before any callback. An object that an earlier callback deactivated or
    // destroyed is skipped by AwakenObject.
    for (SceneObject* object : Subtree(root))
        AwakenObject(object);
}

void World::DisableBehaviour(Behaviour* b) {
    // Routines end here, unlike in SetEnabled. m_Enabled is left as it is, so a behaviour whose
    // object is activated again goes live again.
    b->StopAllRoutines();
    if (b->m_Live) {
        b->m_Live = false;
        Guarded(b, [b] { CallOnDisable(b); });
    }
}

void World::OnBecameInactive(SceneObject* root) {
    if (callbacksSuspended)
        return;
    for (SceneObject* object : Subtree(root)) {
        // An OnDisable earlier in the loop may have made this object active again, in which case
        // its behaviours stay live.
        if (!object->IsAlive() || object->ActiveInHierarchy())
            continue;
        for (size_t i = 0; i < object->m_Components.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(object->m_Components[i].get()))
                DisableBehaviour(b);
    }
}

void World::SetEnabled(Behaviour* b, bool enabled) {
    if (b->m_Enabled == enabled)
        return;
    b->m_Enabled = enabled;
    SceneObject* object = b->m_SceneObject;
    // While callbacks are suspended only the flag changes; AwakenBehaviour reads it when the
    // object is awoken.
    if (callbacksSuspended || object == nullptr || !b->IsAlive())
        return;
    if (enabled) {
        // A behaviour not yet awoken is left alone, as its Awake has to come before OnEnable.
        // AwakenBehaviour does both, in that order, on activation.
        if (b->m_Awoken && !b->m_Live && object->ActiveInHierarchy()) {
            b->m_Live = true;
            QueueStart(b);
            Guarded(b, [b] { CallOnEnable(b); });
        }
    } else if (b->m_Live) {
        // Only the callback: routines keep running while just the component is disabled.
        b->m_Live = false;
        Guarded(b, [b] { CallOnDisable(b); });
    }
}

void World::RunStarts() {
    // In creation order, as a scan of every behaviour would go: behaviours made or enabled by a
    // Start later in that order are started in the same pass, earlier ones in the next.
    std::uint64_t cursor = 0;
    // The position is looked up anew each round, since a Start may add or remove entries. With 3,
    // 5 and 8 waiting, if the Start of 5 adds 4 and 9, then 8 and 9 run in this pass and 4 in the
    // next.
    for (auto it = startPending.lower_bound(cursor); it != startPending.end();
         it = startPending.lower_bound(cursor)) {
        Behaviour* b = it->second;
        // Moved on before the checks, so an entry that stays listed is not met again in this pass,
        // which would loop forever.
        cursor = it->first + 1;
        // One waiting for its destruction stays listed until it is gone.
        if (b->IsAlive() && b->m_Live && !b->m_Started && IsPendingDestroy(b))
            continue;
        // Entries that are disabled or already started are dropped too. A behaviour disabled
        // before its Start is queued again when it next goes live.
        startPending.erase(it);
        if (b->m_Started || !b->m_Live || !b->IsAlive())
            continue;
        b->m_Started = true;
        Guarded(b, [b] { CallStart(b); });
    }
}

namespace {
using Callback = void (Behaviour::*)();
}  // namespace

Callback World::CallbackOf(FrameCallback which) {
    // The order must match FrameCallback, whose value is the index here, in kBase and in
    // frameCallers.
    static constexpr Callback kCallbacks[] = {&Behaviour::FixedUpdate, &Behaviour::Update,
                                              &Behaviour::LateUpdate};
    return kCallbacks[static_cast<int>(which)];
}

// Whether the behaviour's class replaces the base's empty callback: the final overrider's
// address against the base's own (a GCC extension; other compilers call every behaviour).
bool World::Overrides(Behaviour* behaviour, FrameCallback which) {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
    using Plain = void (*)(Behaviour*);
    // In the order of FrameCallback, as CallbackOf's.
    static const Plain kBase[] = {(Plain)(&Behaviour::FixedUpdate), (Plain)(&Behaviour::Update),
                                  (Plain)(&Behaviour::LateUpdate)};
    return (Plain)(behaviour->*CallbackOf(which)) != kBase[static_cast<int>(which)];
#pragma GCC diagnostic pop
#else
    (void)behaviour;
    (void)which;
    return true;
#endif
}

// The behaviour must be fully constructed by now: during a base constructor the virtual lookup
// would find the base's callbacks, and the behaviour would be left out of frameCallers.
void World::AddBehaviour(Behaviour* behaviour) {
    behaviour->m_Serial = nextBehaviourSerial++;
    behaviours.push_back(behaviour);
    for (FrameCallback which :
         {FrameCallback::FixedUpdate, FrameCallback::Update, FrameCallback::LateUpdate})
        if (Overrides(behaviour, which))
            frameCallers[static_cast<int>(which)].push_back(behaviour);
}

void World::RunFrameCallbacks(FrameCallback which) {
    const Callback callback = CallbackOf(which);
    const std::vector<Behaviour*>& callers = frameCallers[static_cast<int>(which)];
    // Behaviours made during the pass wait for the next one (they are not started yet anyway).
    // With no destruction requested, none is waiting for one: the walk up the parents is skipped.
    const size_t count = callers.size();
    // By index, since a callback may add behaviours and make the list reallocate. The count holds
    // as long as nothing shrinks the list, so Compact and Reset must not run inside a pass.
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = callers[i];
        if (!b->m_Started || !b->m_Live || !b->IsAlive() ||
            (!pendingDestroy.empty() && IsPendingDestroy(b)))
            continue;
        Guarded(b, [b, callback] { (b->*callback)(); });
    }
}

// ---- destruction ----

void World::RequestDestroy(Object* object) {
    if (!IsAlive(object))
        return;
    if (auto* sceneObject = dynamic_cast<SceneObject*>(object)) {
        // The exchange makes a repeated request do nothing, so an object is queued once.
        if (std::exchange(sceneObject->m_DestroyRequested, true))
            return;
    } else if (dynamic_cast<Transform*>(object) != nullptr) {
        // Neither a flag is set nor anything queued, so the transform stays usable after the
        // error.
        Log::Error("A transform cannot be destroyed; destroy its object instead.", object);
        return;
    } else if (auto* component = dynamic_cast<Component*>(object)) {
        if (std::exchange(component->m_DestroyRequested, true))
            return;
    } else if (auto* asset = dynamic_cast<DataAsset*>(object)) {
        if (std::exchange(asset->m_DestroyRequested, true))
            return;
    } else {
        return;
    }
    pendingDestroy.emplace_back(object);
}

void World::ProcessDestroys() {
    // Destruction callbacks may request more; those are handled in the same pass.
    for (size_t i = 0; i < pendingDestroy.size(); ++i) {
        // An entry may have died earlier in the pass. If a parent and then its child were
        // requested, destroying the parent takes the child along, and the child's entry gives null
        // here.
        Object* object = pendingDestroy[i].Get();
        if (object == nullptr)
            continue;
        if (auto* sceneObject = dynamic_cast<SceneObject*>(object))
            DestroyObjectNow(sceneObject);
        else if (auto* component = dynamic_cast<Component*>(object))
            DestroyComponentNow(component);
        else if (auto* asset = dynamic_cast<DataAsset*>(object))
            DestroyAssetNow(asset);
    }
    // Cleared only at the end: while the pass runs the list is not empty, so IsPendingDestroy
    // keeps walking up the parents instead of taking its shortcut.
    pendingDestroy.clear();
}

void World::DestroyObjectNow(SceneObject* root) {
    if (!root->IsAlive())
        return;
    // The subtree goes through each stage as a whole: flagged, disabled, OnDestroy, detached,
    // marked dead. An OnDestroy can therefore still reach the other objects of the subtree, which
    // have been disabled but not yet marked dead.
    std::vector<SceneObject*> doomed = Subtree(root);
    for (SceneObject* object : doomed)
        object->m_DestroyRequested = true;
    for (SceneObject* object : doomed)
        for (size_t i = 0; i < object->m_Components.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(object->m_Components[i].get());
                b && b->IsAlive())
                DisableBehaviour(b);
    // A behaviour that was never awoken gets no OnDestroy, just as it got no Awake.
    for (SceneObject* object : doomed)
        for (size_t i = 0; i < object->m_Components.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(object->m_Components[i].get());
                b && b->IsAlive() && b->m_Awoken)
                Guarded(b, [b] { CallOnDestroy(b); });
    // The callbacks may have added children; they go too.
    for (SceneObject* object : Subtree(root))
        if (std::find(doomed.begin(), doomed.end(), object) == doomed.end())
            doomed.push_back(object);
    // In reverse, so children leave their parents' lists before the parents themselves are
    // detached, and no living list still names a destroyed transform.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        DetachTransform((*it)->m_Transform);
    for (SceneObject* object : doomed) {
        for (auto& component : object->m_Components) {
            // Stopped once more, for routines that the OnDisable and OnDestroy callbacks may have
            // begun.
            if (auto* b = dynamic_cast<Behaviour*>(component.get()))
                b->StopAllRoutines();
            component->EngineMarkDestroyed();
        }
        object->EngineMarkDestroyed();
    }
    needsCompaction = true;
}

void World::DestroyComponentNow(Component* component) {
    if (!component->IsAlive())
        return;
    if (auto* b = dynamic_cast<Behaviour*>(component)) {
        DisableBehaviour(b);
        if (b->m_Awoken)
            Guarded(b, [b] { CallOnDestroy(b); });
        b->StopAllRoutines();
    }
    component->EngineMarkDestroyed();
    auto& list = component->m_SceneObject->m_Components;
    auto it = std::find_if(list.begin(), list.end(),
                           [component](const auto& c) { return c.get() == component; });
    if (it != list.end()) {
        // Moved aside instead of freed: behaviours, frameCallers and startPending still hold raw
        // pointers to the component until Compact clears them out.
        releasedComponents.push_back(std::move(*it));
        list.erase(it);
        component->m_SceneObject->m_TypedComponents.clear();
        NoteComponentChange();
    }
    needsCompaction = true;
}

void World::DestroyAssetNow(DataAsset* asset) {
    if (!asset->IsAlive())
        return;
    if (asset->m_Enabled) {
        // Cleared before the callback, so OnDisable is not called a second time if the asset is
        // destroyed again from within it.
        asset->m_Enabled = false;
        Guarded(asset, [asset] { asset->OnDisable(); });
    }
    Guarded(asset, [asset] { asset->OnDestroy(); });
    asset->EngineMarkDestroyed();
    auto it = std::find_if(assets.begin(), assets.end(),
                           [asset](const auto& a) { return a.get() == asset; });
    if (it != assets.end()) {
        // The asset's memory stays until Compact, so code further up the call stack can still ask
        // whether it is alive.
        releasedAssets.push_back(std::move(*it));
        assets.erase(it);
    }
    needsCompaction = true;
}

void World::Compact() {
    if (!needsCompaction)
        return;
    // Lowered first, so that a request made by a destructor running below is kept for the next
    // call.
    needsCompaction = false;
    // The lists of raw pointers are cleaned before the owners let go below, because the test reads
    // IsAlive from the very objects about to be freed.
    std::erase_if(behaviours, [](Behaviour* b) { return !b->IsAlive(); });
    for (auto& callers : frameCallers)
        std::erase_if(callers, [](Behaviour* b) { return !b->IsAlive(); });
    std::erase_if(startPending, [](const auto& entry) { return !entry.second->IsAlive(); });
    releasedComponents.clear();
    std::erase_if(objects, [](const auto& object) { return !object->IsAlive(); });
    releasedAssets.clear();
}

// ---- assets ----

void World::AdoptAsset(std::unique_ptr<DataAsset> asset) {
    DataAsset* raw = asset.get();
    // Stored before OnEnable runs, so a callback that brings about the asset's destruction finds
    // it in the list.
    assets.push_back(std::move(asset));
    raw->m_Enabled = true;
    Guarded(raw, [raw] { raw->OnEnable(); });
}

// ---- scenes ----

void World::ProcessSceneLoad() {
    if (pendingLoad) {
        // Copied and cleared before loading, so a load requested by a callback of this one is kept
        // for the next call.
        const PendingLoad request = *pendingLoad;
        pendingLoad.reset();
        LoadSceneNow(request.buildIndex, request.mode);
    }
    AdvanceBackgroundLoad();
}

void World::AdvanceBackgroundLoad() {
    if (backgroundLoads.empty())
        return;
    // Only the front operation advances, one step per call, and one that may not activate yet
    // holds back those behind it. With 3 steps the progress goes 0.3, 0.6, 0.9; on that third call
    // it goes straight on to 1 and loads if activation is allowed, otherwise it waits at 0.9.
    std::shared_ptr<LoadOperation> operation = backgroundLoads.front();
    if (operation->stepsDone < operation->steps) {
        ++operation->stepsDone;
        // Exactly 0.9 once ready, whatever the rounding of the steps on the way.
        operation->progress = operation->stepsDone == operation->steps
                                  ? 0.9f
                                  : 0.9f * static_cast<float>(operation->stepsDone) /
                                        static_cast<float>(operation->steps);
    }
    if (operation->stepsDone < operation->steps || !operation->allowActivation)
        return;
    // Taken off the queue first: a notice listener may start the next background load.
    backgroundLoads.erase(backgroundLoads.begin());
    // Marked finished before the load, so callbacks and listeners of the new scene already see the
    // operation as done.
    operation->progress = 1.0f;
    operation->done = true;
    LoadSceneNow(operation->buildIndex, operation->mode);
}

void World::LoadSceneNow(int index, LoadSceneMode mode) {
    if (index < 0 || index >= static_cast<int>(buildScenes.size()))
        return;  // the registry was emptied since the request
    // A copy, so the builder being run stays valid even if the callbacks below change the
    // registry.
    SceneEntry entry = buildScenes[static_cast<size_t>(index)];
    const bool single = mode == LoadSceneMode::Single;

    SceneData* previous = active;
    std::vector<SceneData*> unloading;
    if (single) {
        unloading = std::move(loaded);
        loaded.clear();
        for (SceneData* scene : unloading) {
            // Copied because DestroyObjectNow takes each root out of scene->roots as it goes.
            std::vector<Transform*> roots = scene->roots;
            for (Transform* root : roots)
                if (root->IsAlive())
                    DestroyObjectNow(root->GetSceneObject());
            ProcessDestroys();
        }
        // Frees the old scenes' objects before the new scene is built.
        Compact();
        for (SceneData* scene : unloading) {
            scene->loaded = false;
            scene->roots.clear();
        }
    }

    SceneData* scene = NewScene(entry.name, index, SceneData::Kind::Regular);
    scene->loaded = true;
    loaded.push_back(scene);
    // Listeners are told after the new scene is in the loaded list but before its builder runs.
    // The old records still exist, so their handles can be looked up.
    for (SceneData* old : unloading)
        sceneUnloaded.Invoke(HandleOf(old));

    // Every object of the scene exists before any of its callbacks runs. The builder's objects
    // go into the new scene; an added scene does not become the active one.
    active = scene;
    // A counter, not a flag: an Instantiate inside the builder raises and lowers it again without
    // ending the suspension.
    ++callbacksSuspended;
    Guarded(nullptr, [&entry] { entry.builder(); });
    --callbacksSuspended;
    if (!single)
        active = previous;
    // Every object the builder made, roots in order and depth first, taken before any callback:
    // a callback may move an object that has not been called back yet out of its hierarchy or
    // out of the scene (a singleton found early is moved to the root and kept across loads).
    std::vector<Ref<SceneObject>> built;
    for (Transform* root : scene->roots)
        for (SceneObject* object : Subtree(root->GetSceneObject()))
            built.emplace_back(object);
    // The list holds handles, so an object destroyed by an earlier object's callback gives null
    // and is skipped.
    for (const Ref<SceneObject>& object : built)
        if (SceneObject* live = object.Get())
            AwakenObject(live);

    // The scene's objects have had Awake and OnEnable by now, but their Starts still wait for
    // RunStarts.
    sceneLoaded.Invoke(HandleOf(scene));
    if (single)
        activeSceneChanged.Invoke(HandleOf(previous), HandleOf(scene));
    // The records go last, after the listeners above have been handed the old scenes.
    for (SceneData* old : unloading)
        ReleaseScene(old);
}

// ---- reset ----

void World::Reset() {
    StopEveryRoutine();
    pendingLoad.reset();
    backgroundLoads.clear();
    // Shut down as at the end of a run; callbacks may make new things, so go round a few times.
    for (int round = 0; round < 4 && (!objects.empty() || !assets.empty()); ++round) {
        std::vector<SceneData*> all = loaded;
        all.push_back(kept);
        all.push_back(templates);
        for (SceneData* scene : all) {
            std::vector<Transform*> roots = scene->roots;
            for (Transform* root : roots)
                if (root->IsAlive())
                    DestroyObjectNow(root->GetSceneObject());
        }
        // Copied because DestroyAssetNow erases from assets while this goes through them.
        std::vector<DataAsset*> doomedAssets;
        for (auto& asset : assets)
            doomedAssets.push_back(asset.get());
        for (DataAsset* asset : doomedAssets)
            DestroyAssetNow(asset);
        ProcessDestroys();
        StopEveryRoutine();
        Compact();
    }
    // Whatever is still left goes without callbacks.
    for (auto& object : objects) {
        for (auto& component : object->m_Components) {
            if (auto* b = dynamic_cast<Behaviour*>(component.get()))
                b->StopAllRoutines();
            component->EngineMarkDestroyed();
        }
        object->EngineMarkDestroyed();
    }
    for (auto& asset : assets)
        asset->EngineMarkDestroyed();
    pendingDestroy.clear();
    // As in Compact, the raw pointers go before the objects they point to.
    behaviours.clear();
    for (auto& callers : frameCallers)
        callers.clear();
    startPending.clear();
    releasedComponents.clear();
    objects.clear();
    assets.clear();
    releasedAssets.clear();
    needsCompaction = false;
    StopEveryRoutine();

    // Old scene handles stay readable (not loaded) through what they carry; no record is kept.
    scenes.clear();
    // These pointed into the records just dropped. New scenes replace them below, set up as in the
    // constructor.
    active = kept = templates = nullptr;
    loaded.clear();
    buildScenes.clear();
    sceneLoaded.RemoveAllListeners();
    sceneUnloaded.RemoveAllListeners();
    activeSceneChanged.RemoveAllListeners();
    callbacksSuspended = 0;
    time = TimeState{};
    realtimeClock = nullptr;

    // sceneSerial is not set back, so the new scenes get other serials than those made before the
    // reset.
    active = NewScene("", -1, SceneData::Kind::Regular);
    active->loaded = true;
    loaded.push_back(active);
    kept = NewScene("KeptAcrossSceneLoads", -1, SceneData::Kind::Kept);
    kept->loaded = true;
    templates = NewScene("Templates", -1, SceneData::Kind::Templates);
}

Object* World::Instantiate(const SceneObject* original, const Component* component,
                           const Placement& placement) {
    // The subtree is cloned first, then handles are remapped, then the copy is linked and placed,
    // and only then awoken. When a component is given it must belong to the subtree, as its copy
    // is looked up and returned in place of the root's.
    if (!IsAlive(original))
        throw ArgumentException("The object to instantiate is null.", "original");
    World& world = *this;
    std::vector<SceneObject*> subtree = World::Subtree(const_cast<SceneObject*>(original));
    // The whole subtree is checked before anything is made, so a component that cannot be copied
    // leaves nothing behind. Slot 0 is skipped because it holds the transform, which a new object
    // already has.
    for (const SceneObject* object : subtree)
        for (int i = 1; i < object->ComponentCount(); ++i)
            if (object->m_Components[static_cast<size_t>(i)]->m_Clone == nullptr)
                throw InvalidOperationException(
                    fmt::format("{} cannot be copied: it has no copy constructor.",
                                object->GetComponentAt(i)->GetType().full_name));

    // A copy under a parent joins the parent's scene, whichever scene is active.
    SceneData* target =
        placement.parent ? placement.parent->GetSceneObject()->m_Scene : world.active;
    std::unordered_map<const Object*, Object*> copies;
    std::vector<SceneObject*> made;
    SceneObject* copyRoot = nullptr;
    {
        // No callbacks until every copy exists and its handles point at the copies.
        ++world.callbacksSuspended;
        // Lowers the counter on every way out of the block, a throwing copy constructor included.
        struct Resume {
            World& world;
            ~Resume() { --world.callbacksSuspended; }
        } resume{world};
        RefRemapScope scope;
        try {
            for (const SceneObject* object : subtree) {
                SceneObject* copy = world.NewObject(object->Name(), target);
                made.push_back(copy);
                copy->SetHideFlags(object->GetHideFlags());
                copy->m_ActiveSelf = object->m_ActiveSelf;
                copy->m_Layer = object->m_Layer;
                copies[object] = copy;
                const Transform* from = object->m_Transform;
                Transform* to = copy->m_Transform;
                copies[from] = to;
                to->m_LocalPosition = from->m_LocalPosition;
                to->m_LocalRotation = from->m_LocalRotation;
                to->m_LocalScale = from->m_LocalScale;
                if (object == original) {
                    copyRoot = copy;
                } else {
                    // The subtree lists parents first, so the parent's copy is already in the map.
                    auto* parent = static_cast<Transform*>(copies.at(from->m_Parent));
                    to->m_Parent = parent;
                    parent->m_Children.push_back(to);
                }
                for (size_t i = 1; i < object->m_Components.size(); ++i) {
                    const Component* source = object->m_Components[i].get();
                    std::unique_ptr<Component> cloned = source->m_Clone(*source);
                    // Handed on so that the copy can itself be instantiated later.
                    cloned->m_Clone = source->m_Clone;
                    copies[source] = cloned.get();
                    copy->AttachComponent(std::move(cloned));
                }
            }
        } catch (...) {
            // The copies are not yet linked to a scene's roots or to the given parent, so cutting
            // the links among themselves and marking them dead is enough; Compact frees them.
            for (SceneObject* copy : made) {
                copy->m_Transform->m_Parent = nullptr;
                copy->m_Transform->m_Children.clear();
                for (auto& c : copy->m_Components)
                    c->EngineMarkDestroyed();
                copy->EngineMarkDestroyed();
            }
            world.needsCompaction = true;
            throw;
        }
        // A reference from one object of the subtree to another leads to that other's copy. For
        // anything outside the subtree the lookup answers null, as there is no copy.
        scope.Remap([&copies](const Object* object) -> Object* {
            auto it = copies.find(object);
            return it == copies.end() ? nullptr : it->second;
        });
    }

    copyRoot->SetName(original->Name() + "(Clone)");
    Transform* root = copyRoot->m_Transform;
    const Transform* from = original->m_Transform;
    if (placement.parent) {
        root->m_Parent = placement.parent;
        placement.parent->m_Children.push_back(root);
    } else {
        target->roots.push_back(root);
    }
    // A given pose wins. Otherwise the copy takes the original's world position and rotation,
    // unless it goes under a parent without worldPositionStays: then the copied local values
    // stand, relative to the new parent.
    if (placement.hasPose) {
        root->SetPositionAndRotation(placement.position, placement.rotation);
    } else if (!placement.parent || placement.worldPositionStays) {
        root->SetPositionAndRotation(from->Position(), from->Rotation());
        if (placement.parent) {
            glm::vec3 parentScale = placement.parent->LossyScale();
            glm::vec3 scale = from->LossyScale();
            // Keeps the world size under the new parent: a world scale of 2 under a parent scaled
            // by 4 gives a local scale of 0.5. Where the parent's scale is 0, the world scale is
            // used undivided.
            for (int axis = 0; axis < 3; ++axis)
                root->m_LocalScale[axis] =
                    parentScale[axis] != 0.0f ? scale[axis] / parentScale[axis] : scale[axis];
        }
    }

    // Inside a scene builder the counter is still raised, so the copy is awoken later by
    // LoadSceneNow along with the rest of the scene.
    if (!world.callbacksSuspended && copyRoot->ActiveInHierarchy())
        world.OnBecameActive(copyRoot);
    return component ? copies.at(component) : copyRoot;
}

void World::Find(bool (*match)(const Component*), bool includeInactive,
                 std::vector<Component*>& out, bool firstOnly) {
    // Matches are appended to out in the order the objects were made, and within an object in
    // component order. With firstOnly the search ends at the first match.
    for (size_t i = 0; i < objects.size(); ++i) {
        SceneObject* object = objects[i].get();
        if (!object->IsAlive() || !object->m_Scene->loaded)
            continue;
        if (!includeInactive && !object->ActiveInHierarchy())
            continue;
        for (int c = 0; c < object->ComponentCount(); ++c) {
            Component* component = object->GetComponentAt(c);
            if (component->IsAlive() && match(component)) {
                out.push_back(component);
                if (firstOnly)
                    return;
            }
        }
    }
}

}  // namespace engine::detail
