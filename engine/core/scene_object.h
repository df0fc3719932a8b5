#pragma once
// Scene objects: named, activatable holders of components, placed by their Transform. The engine
// owns them (their scene, the set kept across scene loads, or the templates); code refers to
// them by raw pointer within a call and by Ref<T> beyond it.
#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine {

class Transform;
namespace detail {
struct SceneData;
template <class T>
std::unique_ptr<Component> CloneAs(const Component& original) {
    return std::make_unique<T>(static_cast<const T&>(original));
}
}  // namespace detail

class SceneObject final : public Object {
  public:
    // A new active object at the root of the active scene.
    static SceneObject* Create(std::string name = "New Object");
    // A new template: an object outside every scene that never receives callbacks and is never
    // active in the hierarchy; Instantiate makes live copies of it. Templates live until the
    // engine is reset (or they are destroyed).
    static SceneObject* CreateTemplate(std::string name = "New Object");

    ~SceneObject() override;

    Transform* GetTransform() const { return m_Transform; }
    Scene GetScene() const;
    bool IsTemplate() const;

    void SetActive(bool active);
    bool ActiveSelf() const { return m_ActiveSelf; }
    // Active itself and under active parents, in a scene (never for a template).
    bool ActiveInHierarchy() const;

    // The physics layer, 0..31 (0 by default); other values are refused with an error in the log.
    int Layer() const { return m_Layer; }
    void SetLayer(int layer);

    // Adds a component made from the arguments. On an object active in the hierarchy its Awake,
    // then its OnEnable (when enabled), run before this returns.
    template <class T, class... A>
    T* AddComponent(A&&... args);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object and then its descendants depth first; includeInactive also searches objects
    // that are not active in their hierarchy.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object and then its ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    int ComponentCount() const { return static_cast<int>(m_Components.size()); }
    Component* GetComponentAt(int index) const { return m_Components.at(index).get(); }

  private:
    friend class Transform;
    friend class detail::World;
    explicit SceneObject(std::string name);
    void AttachComponent(std::unique_ptr<Component> component);
    void EngineMarkDestroyed() { MarkDestroyed(); }
    // Active itself and under active parents, ignoring whether it is a template.
    bool ActiveInOwnHierarchy() const;
    void CollectSubtree(std::vector<const SceneObject*>& out, bool includeInactive) const;
    const SceneObject* ParentObject() const;

    // GetComponent's answers by requested type (the address of its type_info; a type with two
    // of them only takes two entries), valid while the component list stays the same: adding
    // or removing a component clears it.
    struct TypedComponent {
        const void* type;
        void* component;  // the T* found, or null
    };
    mutable std::vector<TypedComponent> m_TypedComponents;
    std::vector<std::unique_ptr<Component>> m_Components;
    Transform* m_Transform = nullptr;
    detail::SceneData* m_Scene = nullptr;
    bool m_ActiveSelf = true;
    bool m_DestroyRequested = false;
    int m_Layer = 0;
};

// Destroys a scene object (with its children), a component or a data asset at the end of the
// frame. It stays alive until then, and inside its OnDestroy; afterwards handles read absent.
// Null and a second request do nothing. A transform cannot be destroyed (logged as an error).
void Destroy(Object* object);

// Marks a root object (with its children) to survive scene loads. Anything else is refused with
// a warning in the log.
void KeepAcrossSceneLoads(SceneObject* object);

// Deep copies of an object with its children and their components (through their copy
// constructors): handles inside the copy that point into the copied hierarchy point at the copies,
// others stay. The copy's Awake and OnEnable callbacks run before the call returns (when it is
// active in the hierarchy). Without a parent the copy is a root of the active scene.
// Throws ArgumentException for a null original.
SceneObject* Instantiate(const SceneObject* original);
SceneObject* Instantiate(const SceneObject* original, Transform* parent,
                         bool worldPositionStays = false);
SceneObject* Instantiate(const SceneObject* original, const glm::vec3& position,
                         const glm::quat& rotation, Transform* parent = nullptr);

namespace detail {
struct Placement {
    Transform* parent = nullptr;
    bool worldPositionStays = true;
    bool hasPose = false;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
// Copies original's object; returns the copy of `component` (or of the object when null).
Object* InstantiateCopy(const SceneObject* original, const Component* component,
                        const Placement& placement);
Component* FindComponent(bool (*match)(const Component*), bool includeInactive);
void FindComponents(bool (*match)(const Component*), bool includeInactive,
                    std::vector<Component*>& out);
}  // namespace detail

// The same for a component: copies its object and returns the copy's matching component.
template <class T>
requires std::derived_from<T, Component> T* Instantiate(const T* original) {
    return static_cast<T*>(detail::InstantiateCopy(original ? original->GetSceneObject() : nullptr,
                                                   original, detail::Placement{}));
}
template <class T>
requires std::derived_from<T, Component> T* Instantiate(const T* original, Transform* parent,
                                                        bool worldPositionStays = false) {
    detail::Placement placement{parent, worldPositionStays};
    return static_cast<T*>(detail::InstantiateCopy(original ? original->GetSceneObject() : nullptr,
                                                   original, placement));
}
template <class T>
requires std::derived_from<T, Component> T* Instantiate(const T* original,
                                                        const glm::vec3& position,
                                                        const glm::quat& rotation,
                                                        Transform* parent = nullptr) {
    detail::Placement placement{parent, true, true, position, rotation};
    return static_cast<T*>(detail::InstantiateCopy(original ? original->GetSceneObject() : nullptr,
                                                   original, placement));
}

// The first component of type T, in creation order, on an object of the loaded scenes or the set
// kept across loads; only objects active in the hierarchy unless includeInactive. Templates are
// never searched.
template <class T>
T* FindFirstObjectOfType(bool includeInactive = false) {
    return static_cast<T*>(detail::FindComponent(
        [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }, includeInactive));
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<Component*> found;
    detail::FindComponents([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; },
                           includeInactive, found);
    std::vector<T*> result;
    result.reserve(found.size());
    for (Component* c : found)
        result.push_back(static_cast<T*>(c));
    return result;
}

// ---- templates ----

template <class T, class... A>
T* SceneObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    static_assert(!std::is_same_v<T, Transform>, "every object already has its transform");
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = component.get();
    if constexpr (std::is_copy_constructible_v<T>)
        static_cast<Component*>(raw)->m_Clone = &detail::CloneAs<T>;
    AttachComponent(std::move(component));
    return raw;
}

template <class T>
T* SceneObject::GetComponent() const {
    const void* type = &typeid(T);
    for (const TypedComponent& entry : m_TypedComponents)
        if (entry.type == type)
            return static_cast<T*>(entry.component);
    T* found = nullptr;
    for (const auto& component : m_Components)
        if (auto typed = dynamic_cast<T*>(component.get())) {
            found = typed;
            break;
        }
    m_TypedComponents.push_back({type, const_cast<std::remove_cv_t<T>*>(found)});
    return found;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> result;
    for (const auto& component : m_Components)
        if (auto typed = dynamic_cast<T*>(component.get()))
            result.push_back(typed);
    return result;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<const SceneObject*> objects;
    CollectSubtree(objects, includeInactive);
    for (const SceneObject* object : objects)
        if (T* found = object->GetComponent<T>())
            return found;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<const SceneObject*> objects;
    CollectSubtree(objects, includeInactive);
    std::vector<T*> result;
    for (const SceneObject* object : objects)
        for (T* found : object->GetComponents<T>())
            result.push_back(found);
    return result;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const SceneObject* object = this; object != nullptr; object = object->ParentObject()) {
        if (!includeInactive && !object->ActiveInOwnHierarchy())
            continue;
        if (T* found = object->GetComponent<T>())
            return found;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return m_SceneObject ? m_SceneObject->GetComponent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return m_SceneObject ? m_SceneObject->GetComponents<T>() : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_SceneObject ? m_SceneObject->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return m_SceneObject ? m_SceneObject->GetComponentsInChildren<T>(includeInactive)
                         : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return m_SceneObject ? m_SceneObject->GetComponentInParent<T>(includeInactive) : nullptr;
}

}  // namespace engine

// Callers of the object model nearly always need the transform too.
#include "engine/core/transform.h"
