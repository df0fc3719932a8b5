#pragma once
// One data asset per type T, reachable through T::Instance(): loaded from the resource folders by
// the path that TPath names, directly or under the data-asset folder, else the first asset of the
// type in that folder, else made at run time. It may ask for a hidden proxy object that forwards
// the per-object callbacks, which data assets do not receive.
#include <concepts>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/core/data_asset.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/core/type_info.h"
#include "engine/data/resources.h"
#include "framework/foundation/singletons/behaviour_proxy.h"

namespace Kelm::Framework::Singletons {

class BaseScriptableSingleton : public engine::DataAsset, public IBehaviour {
  public:
    bool UseProxy() const { return m_UseProxy; }

    void BehaviourAwake() override {}
    void BehaviourFixedUpdate() override {}
    void BehaviourStart() override {}
    void BehaviourUpdate() override {}

    // Whether the singleton gets a proxy object that forwards the per-object callbacks.
    bool m_UseProxy = false;

  protected:
    BaseScriptableSingleton() = default;
    virtual void Initialize() = 0;
};

// Names where a scriptable singleton's asset lies inside the resource folders.
class AssetPathPlugin {
  public:
    AssetPathPlugin() = default;
    virtual ~AssetPathPlugin() = default;
    // Without the file extension.
    virtual std::string Path() const = 0;
};

template <class T, class TPath>
requires std::derived_from<TPath, AssetPathPlugin> && std::default_initializable<TPath>
class ScriptableSingleton : public BaseScriptableSingleton {
  public:
    // The data-asset folder among the resource folders.
    static constexpr std::string_view BasePath = engine::Resources::AssetFolder;

    // The asset, loaded or made first when there is none.
    static T* Instance() {
        State& state = GetState();
        if (!state.instance) {
            const std::string path = TPath().Path();
            T* found = engine::Resources::Load<T>(path);
            if (found == nullptr)
                found = engine::Resources::Load<T>(std::string(BasePath) + "/" + path);
            if (found == nullptr) {
                std::vector<T*> all = engine::Resources::LoadAll<T>(BasePath);
                if (!all.empty())
                    found = all.front();
            }
            if (found == nullptr)
                found = CreateAtRunTime();
            GetState().instance = found;
            if (T* instance = GetState().instance.Get()) {
                if (instance->UseProxy())
                    CreateBehaviourProxy();
                static_cast<ScriptableSingleton*>(instance)->Initialize();
            } else {
                engine::Log::Error(fmt::format(
                    "There is no asset file in the specified address {0}. The manager of type {1} "
                    "could not be created, so this class won't be loaded.",
                    path, engine::TypeOf<T>().full_name));
            }
        }
        return GetState().instance.Get();
    }
    // A live asset that has not been disabled or destroyed since.
    static bool IsAlive() {
        T* instance = GetState().instance.Get();
        return instance != nullptr && instance->ScriptableSingleton::m_IsAlive;
    }

  protected:
    ScriptableSingleton() : m_IsAlive(true) {}

    // The proxy, made first when there is none; null while no instance is loaded.
    static BehaviourProxy* Proxy() {
        CreateBehaviourProxy();
        return GetState().proxy.Get();
    }

    void Initialize() override {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}

    // Neither clears the instance: Instance() still returns a disabled asset.
    void OnDisable() final {
        if (GetState().instance.Get() == this)
            m_IsAlive = false;
        OnDisabled();
    }
    void OnDestroy() final {
        if (GetState().instance.Get() == this)
            m_IsAlive = false;
        OnDestroyed();
    }

  private:
    struct State {
        engine::Ref<T> instance;
        engine::Ref<BehaviourProxy> proxy;
    };
    // One per closed type; cleared by StaticState::ResetAll() so that cases stay independent.
    static State& GetState() {
        static State state;
        static const bool registered =
            engine::StaticState::Register(engine::TypeOf<T>().full_name + ".m_Instance", [] {
                GetState().instance = nullptr;
                GetState().proxy = nullptr;
            });
        (void)registered;
        return state;
    }

    // Null when the asset cannot be made.
    static T* CreateAtRunTime() {
        T* made = nullptr;
        try {
            made = engine::DataAsset::Create<T>();
        } catch (const std::exception& failure) {
            engine::Log::Exception(failure);
            return nullptr;
        }
        engine::Log::Warning(fmt::format(
            "The scriptable singleton of type {0} was not found in the resources folder. It was "
            "created in the runtime which is not persistent.",
            engine::TypeOf<T>().full_name));
        return made;
    }

    static void CreateBehaviourProxy() {
        State& state = GetState();
        T* instance = state.instance.Get();
        if (state.proxy || instance == nullptr)
            return;
        engine::SceneObject* object = engine::SceneObject::Create(instance->Name() + "_Proxy");
        object->SetActive(false);
        auto* proxy = object->AddComponent<BehaviourProxy>();
        state.proxy = proxy;
        proxy->SetParent(instance);
        object->SetHideFlags(object->GetHideFlags() | engine::HideFlags::HideInHierarchy);
        engine::KeepAcrossSceneLoads(object);
        // Its creation callback runs now, with the parent already set.
        object->SetActive(true);
    }

    bool m_IsAlive;
};

}  // namespace Kelm::Framework::Singletons
