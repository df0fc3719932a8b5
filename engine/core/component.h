#pragma once
// A component: a part of a scene object, owned by it. Its name is its object's name; its
// lookups forward to the object.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Transform;
namespace detail {
class World;
}

class Component : public Object {
  public:
    SceneObject* GetSceneObject() const { return m_SceneObject; }
    Transform* GetTransform() const;

    const std::string& Name() const override;
    void SetName(std::string name) override;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

  protected:
    Component() = default;
    // A copy belongs to no object until the engine attaches it (Instantiate).
    Component(const Component& other) : Object(other) {}

  private:
    friend class SceneObject;
    friend class detail::World;
    using CloneFunction = std::unique_ptr<Component> (*)(const Component&);

    void EngineMarkDestroyed() { MarkDestroyed(); }

    SceneObject* m_SceneObject = nullptr;
    CloneFunction m_Clone = nullptr;  // set by AddComponent<T>: copies as the exact type T
    bool m_DestroyRequested = false;
};

}  // namespace engine

// The lookup templates need the complete scene object.
#include "engine/core/scene_object.h"
