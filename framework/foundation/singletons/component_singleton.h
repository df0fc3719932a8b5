#pragma once
// One live component per type T, reachable through T::Instance(): found in the loaded scenes,
// else made from T's template in the template folder of the resource folders, else made from
// scratch. By default the instance sits at the scene root and survives scene loads; a second
// component of the type destroys its own object.
#include <string>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/core/transient.h"
#include "engine/core/type_info.h"
#include "engine/data/resources.h"
#include "framework/events/eventable_behaviour.h"

namespace Kelm::Framework::Singletons {

template <class T>
class ComponentSingleton : public GenericEventSystem::EventableBehaviour {
  public:
    // The live instance, found or made (and initialised) first when there is none.
    static T* Instance() {
        engine::Ref<T>& instance = InstanceSlot();
        if (!instance) {
            // Also finds a component whose own creation callback has not run yet.
            T* found = engine::FindFirstObjectOfType<T>();
            instance = found != nullptr ? found : CreateSingleton();
            if (T* made = instance.Get())
                made->InitializeSingleton();
        }
        return instance.Get();
    }
    // Whether there is a live instance; a destroyed one counts as none.
    static bool IsAlive() { return static_cast<bool>(InstanceSlot()); }

    bool m_KeepAcrossScenes = true;

  protected:
    ComponentSingleton() = default;

    // The subclass's set-up, run once when the instance is initialised.
    virtual void AwakeInitialize() {}

    // The first component of the type becomes the instance; later ones destroy their object.
    void Awake() final {
        engine::Ref<T>& instance = InstanceSlot();
        if (!instance) {
            instance = Self();
            InitializeSingleton();
        } else if (instance.Get() != Self()) {
            engine::Log::Warning(
                fmt::format("Singleton of type {0} already exists. This {1} is redundant and "
                            "will be destroyed",
                            engine::TypeOf<T>().name, Name()),
                this);
            engine::Destroy(GetSceneObject());
        }
    }

    void OnDestroy() override {
        EventableBehaviour::OnDestroy();
        engine::Log::Info(fmt::format("Singleton {0} was destroyed", Name()), this);
        engine::Ref<T>& instance = InstanceSlot();
        if (instance.Get() == Self())
            instance = nullptr;
    }

  private:
    T* Self() { return static_cast<T*>(this); }

    // One per closed type; cleared by StaticState::ResetAll() so that cases stay independent.
    static engine::Ref<T>& InstanceSlot() {
        static engine::Ref<T> instance;
        static const bool registered = engine::StaticState::Register(
            engine::TypeOf<T>().full_name + ".m_Instance", [] { InstanceSlot() = nullptr; });
        (void)registered;
        return instance;
    }

    static T* CreateSingleton() {
        const std::string& typeName = engine::TypeOf<T>().name;
        std::vector<T*> templates =
            engine::Resources::LoadAll<T>(engine::Resources::TemplateFolder);
        if (!templates.empty()) {
            engine::Transform* pose = templates.front()->GetTransform();
            T* copy = engine::Instantiate(templates.front(), pose->Position(), pose->Rotation());
            engine::Log::Info(fmt::format("The singleton of type {0} was created from its template "
                                          "in the {1} resource folder.",
                                          typeName, engine::Resources::TemplateFolder),
                              copy);
            if (engine::IsAlive(copy))
                return copy;
        }
        engine::SceneObject* object = engine::SceneObject::Create(typeName);
        T* component = object->template AddComponent<T>();
        engine::Log::Warning(
            fmt::format("The singleton of type {0} has no template in the {1} resource folder and "
                        "was created from scratch. Its fields may not have the wanted values.",
                        typeName, engine::Resources::TemplateFolder),
            component);
        return component;
    }

    void InitializeSingleton() {
        if (*m_IsInitialized)
            return;
        m_IsInitialized = true;
        if (m_KeepAcrossScenes) {
            engine::Transform* transform = GetTransform();
            if (transform->Parent() != nullptr)
                transform->SetParent(nullptr, true);
            engine::KeepAcrossSceneLoads(GetSceneObject());
        }
        AwakeInitialize();
    }

    engine::Transient<bool> m_IsInitialized;
};

}  // namespace Kelm::Framework::Singletons
