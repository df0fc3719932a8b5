#pragma once
// Pools of components: besides the stack of a template pool they reparent idle objects under a
// pool parent and let a plug-in activate or deactivate objects as they leave or enter the pool.
#include <concepts>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/rc.h"
#include "engine/core/scene_object.h"
#include "engine/core/transient.h"
#include "framework/foundation/pools/object_pool.h"

namespace Kelm::Framework::ObjectPooling {

// Acts on an object that leaves the pool (InitializeItem) or enters it (FinalizeItem).
template <class T>
class IComponentPoolPlugin : public engine::RcObject {
  public:
    virtual void InitializeItem(T* item) = 0;
    virtual void FinalizeItem(T* item) = 0;
};

namespace detail {
// One shared plug-in object per closed type, made on first use. Plug-ins hold no state.
template <class Plugin>
const engine::Rc<Plugin>& SharedPlugin() {
    static const engine::Rc<Plugin> instance = engine::MakeRc<Plugin>();
    return instance;
}
}  // namespace detail

// Activates an object that leaves the pool and deactivates one that enters it.
template <class T>
requires std::derived_from<T, engine::Component>
class ActivationPlugin : public IComponentPoolPlugin<T> {
  public:
    static const engine::Rc<ActivationPlugin>& Instance() {
        return detail::SharedPlugin<ActivationPlugin>();
    }
    void InitializeItem(T* item) override { item->GetSceneObject()->SetActive(true); }
    void FinalizeItem(T* item) override { item->GetSceneObject()->SetActive(false); }
};

// Activates an object that leaves the pool.
template <class T>
requires std::derived_from<T, engine::Component>
class GetActivationPlugin : public IComponentPoolPlugin<T> {
  public:
    static const engine::Rc<GetActivationPlugin>& Instance() {
        return detail::SharedPlugin<GetActivationPlugin>();
    }
    void InitializeItem(T* item) override { item->GetSceneObject()->SetActive(true); }
    void FinalizeItem(T*) override {}
};

// Deactivates an object that enters the pool.
template <class T>
requires std::derived_from<T, engine::Component>
class PoolDeactivationPlugin : public IComponentPoolPlugin<T> {
  public:
    static const engine::Rc<PoolDeactivationPlugin>& Instance() {
        return detail::SharedPlugin<PoolDeactivationPlugin>();
    }
    void InitializeItem(T*) override {}
    void FinalizeItem(T* item) override { item->GetSceneObject()->SetActive(false); }
};

template <class T>
requires std::derived_from<T, engine::Component>
class ComponentPool : public TemplateObjectPool<T> {
  public:
    using Item = typename TemplateObjectPool<T>::Item;
    using Plugin = IComponentPoolPlugin<T>;

    // controlActivation: the shared ActivationPlugin, else no plug-in. It takes a bool only, so
    // that (..., nullptr, "", ...) means no plug-in and an empty name, not a name made from null.
    ComponentPool(int capacity, T* templateObject, std::string initialName,
                  std::same_as<bool> auto controlActivation, engine::Transform* poolParent)
        : TemplateObjectPool<T>(capacity, templateObject, std::move(initialName)),
          m_PoolParent(poolParent),
          m_Plugin(ActivationPluginIf(controlActivation)) {}
    ComponentPool(std::vector<Item> initialItems, T* templateObject, std::string initialName,
                  std::same_as<bool> auto controlActivation, engine::Transform* poolParent)
        : TemplateObjectPool<T>(std::move(initialItems), templateObject, std::move(initialName)),
          m_PoolParent(poolParent),
          m_Plugin(ActivationPluginIf(controlActivation)) {}
    ComponentPool(int capacity, T* templateObject, engine::Rc<Plugin> plugin,
                  std::string initialName, engine::Transform* poolParent)
        : TemplateObjectPool<T>(capacity, templateObject, std::move(initialName)),
          m_PoolParent(poolParent),
          m_Plugin(std::move(plugin)) {}
    ComponentPool(std::vector<Item> initialItems, T* templateObject, engine::Rc<Plugin> plugin,
                  std::string initialName, engine::Transform* poolParent)
        : TemplateObjectPool<T>(std::move(initialItems), templateObject, std::move(initialName)),
          m_PoolParent(poolParent),
          m_Plugin(std::move(plugin)) {}

    // Idle objects are parented under it (when it is live).
    engine::Ref<engine::Transform> m_PoolParent;
    engine::Rc<Plugin> m_Plugin;  // optional

  protected:
    void DoOnGetObject(const Item& item) override {
        TemplateObjectPool<T>::DoOnGetObject(item);
        if (m_Plugin)
            m_Plugin->InitializeItem(item.operator->());
        // Only out of a live pool parent: with none, objects stay where their taker left them.
        engine::Transform* parent = m_PoolParent.Get();
        engine::Transform* transform = item->GetTransform();
        if (parent != nullptr && transform->Parent() == parent)
            transform->SetParent(nullptr, this->m_WorldTransformStays);
    }
    void DoOnPoolObject(const Item& item) override {
        TemplateObjectPool<T>::DoOnPoolObject(item);
        if (m_Plugin)
            m_Plugin->FinalizeItem(item.operator->());
        if (engine::Transform* parent = m_PoolParent.Get())
            item->GetTransform()->SetParent(parent, this->m_WorldTransformStays);
    }

  private:
    static engine::Rc<Plugin> ActivationPluginIf(bool controlActivation) {
        if (!controlActivation)
            return nullptr;
        return ActivationPlugin<T>::Instance();
    }
};

// A scene component that owns a component pool of its template, filled at its creation.
template <class T>
requires std::derived_from<T, engine::Component>
class ComponentPoolComponent : public engine::Behaviour {
  public:
    using Item = typename ComponentPool<T>::Item;

    engine::Ref<T> m_Template;
    int m_Capacity = 20;
    int m_InitialFill = 5;

    virtual Item GetObject() { return Pool().GetObject(); }
    virtual void PoolObject(Item item) { Pool().PoolObject(std::move(item)); }
    virtual void FillPool(const std::vector<Item>& items) { Pool().FillPool(items); }

  protected:
    ComponentPoolComponent() = default;

    virtual bool ControlActivation() const { return true; }
    virtual engine::Transform* PoolParent() const { return GetTransform(); }

    // The template's name is read here, so the template must be set before creation.
    void Awake() override {
        m_Pool = std::make_shared<ComponentPool<T>>(m_Capacity, m_Template.operator->(),
                                                    m_Template->Name(), ControlActivation(),
                                                    PoolParent());
        (*m_Pool)->m_WorldTransformStays = true;
        (*m_Pool)->FillPool(m_InitialFill);
    }

    engine::Transient<std::shared_ptr<ComponentPool<T>>> m_Pool;

  private:
    // The pool exists from the component's creation on.
    ComponentPool<T>& Pool() {
        if (!*m_Pool)
            throw engine::NullReferenceException();
        return **m_Pool;
    }
};

}  // namespace Kelm::Framework::ObjectPooling
