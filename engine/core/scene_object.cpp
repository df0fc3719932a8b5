#include "engine/core/scene_object.h"

#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/transform.h"
#include "engine/internal/world.h"

namespace engine {

using detail::SceneData;
using detail::World;

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {
    std::unique_ptr<Component> transform(new Transform());
    m_Transform = static_cast<Transform*>(transform.get());
    transform->m_SceneObject = this;
    m_Components.push_back(std::move(transform));
}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name) {
    World& world = World::Get();
    SceneObject* object = world.NewObject(std::move(name), world.active);
    world.active->roots.push_back(object->m_Transform);
    return object;
}

SceneObject* SceneObject::CreateTemplate(std::string name) {
    World& world = World::Get();
    SceneObject* object = world.NewObject(std::move(name), world.templates);
    world.templates->roots.push_back(object->m_Transform);
    return object;
}

Scene SceneObject::GetScene() const {
    if (m_Scene == nullptr || m_Scene->kind == SceneData::Kind::Templates)
        return Scene();
    return Scene(m_Scene->handle);
}

bool SceneObject::IsTemplate() const {
    return m_Scene != nullptr && m_Scene->kind == SceneData::Kind::Templates;
}

void SceneObject::SetActive(bool active) {
    if (m_ActiveSelf == active)
        return;
    const bool was = ActiveInHierarchy();
    m_ActiveSelf = active;
    const bool now = ActiveInHierarchy();
    if (was == now)
        return;
    if (now)
        World::Get().OnBecameActive(this);
    else
        World::Get().OnBecameInactive(this);
}

bool SceneObject::ActiveInOwnHierarchy() const {
    for (const Transform* t = m_Transform; t != nullptr; t = t->Parent())
        if (!t->GetSceneObject()->m_ActiveSelf)
            return false;
    return true;
}

bool SceneObject::ActiveInHierarchy() const {
    return !IsTemplate() && ActiveInOwnHierarchy();
}

const SceneObject* SceneObject::ParentObject() const {
    return m_Transform->Parent() ? m_Transform->Parent()->GetSceneObject() : nullptr;
}

void SceneObject::CollectSubtree(std::vector<const SceneObject*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInOwnHierarchy())
        return;
    out.push_back(this);
    for (int i = 0; i < m_Transform->ChildCount(); ++i)
        m_Transform->GetChild(i)->GetSceneObject()->CollectSubtree(out, includeInactive);
}

void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->m_SceneObject = this;
    m_Components.push_back(std::move(component));
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        World& world = World::Get();
        world.behaviours.push_back(b);
        world.AwakenBehaviour(b);
    }
}

void Destroy(Object* object) {
    World::Get().RequestDestroy(object);
}

void KeepAcrossSceneLoads(SceneObject* object) {
    if (!IsAlive(object))
        return;
    if (object->GetTransform()->Parent() != nullptr) {
        Log::Warning("KeepAcrossSceneLoads only works for root objects.", object);
        return;
    }
    if (object->IsTemplate()) {
        Log::Warning("KeepAcrossSceneLoads only works for objects in a scene.", object);
        return;
    }
    World& world = World::Get();
    if (object->GetScene() == world.HandleOf(world.kept))
        return;
    World::DetachTransform(object->GetTransform());
    world.kept->roots.push_back(object->GetTransform());
    world.SetObjectScene(object, world.kept);
}

namespace detail {

Object* InstantiateCopy(const SceneObject* original, const Component* component,
                        const Placement& placement) {
    return World::Get().Instantiate(original, component, placement);
}

Component* FindComponent(bool (*match)(const Component*), bool includeInactive) {
    std::vector<Component*> found;
    World::Get().Find(match, includeInactive, found, true);
    return found.empty() ? nullptr : found.front();
}

void FindComponents(bool (*match)(const Component*), bool includeInactive,
                    std::vector<Component*>& out) {
    World::Get().Find(match, includeInactive, out, false);
}

Object* World::Instantiate(const SceneObject* original, const Component* component,
                           const Placement& placement) {
    if (!IsAlive(original))
        throw ArgumentException("The object to instantiate is null.", "original");
    World& world = *this;
    std::vector<SceneObject*> subtree = World::Subtree(const_cast<SceneObject*>(original));
    for (const SceneObject* object : subtree)
        for (int i = 1; i < object->ComponentCount(); ++i)
            if (object->m_Components[static_cast<size_t>(i)]->m_Clone == nullptr)
                throw InvalidOperationException(
                    fmt::format("{} cannot be copied: it has no copy constructor.",
                                object->GetComponentAt(i)->GetType().full_name));

    SceneData* target =
        placement.parent ? placement.parent->GetSceneObject()->m_Scene : world.active;
    std::unordered_map<const Object*, Object*> copies;
    std::vector<SceneObject*> made;
    SceneObject* copyRoot = nullptr;
    {
        // No callbacks until every copy exists and its handles point at the copies.
        ++world.callbacksSuspended;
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
                    auto* parent = static_cast<Transform*>(copies.at(from->m_Parent));
                    to->m_Parent = parent;
                    parent->m_Children.push_back(to);
                }
                for (size_t i = 1; i < object->m_Components.size(); ++i) {
                    const Component* source = object->m_Components[i].get();
                    std::unique_ptr<Component> cloned = source->m_Clone(*source);
                    cloned->m_Clone = source->m_Clone;
                    copies[source] = cloned.get();
                    copy->AttachComponent(std::move(cloned));
                }
            }
        } catch (...) {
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
    if (placement.hasPose) {
        root->SetPositionAndRotation(placement.position, placement.rotation);
    } else if (!placement.parent || placement.worldPositionStays) {
        root->SetPositionAndRotation(from->Position(), from->Rotation());
        if (placement.parent) {
            glm::vec3 parentScale = placement.parent->LossyScale();
            glm::vec3 scale = from->LossyScale();
            for (int axis = 0; axis < 3; ++axis)
                root->m_LocalScale[axis] =
                    parentScale[axis] != 0.0f ? scale[axis] / parentScale[axis] : scale[axis];
        }
    }

    if (!world.callbacksSuspended && copyRoot->ActiveInHierarchy())
        world.OnBecameActive(copyRoot);
    return component ? copies.at(component) : copyRoot;
}

void World::Find(bool (*match)(const Component*), bool includeInactive,
                 std::vector<Component*>& out, bool firstOnly) {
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

}  // namespace detail

SceneObject* Instantiate(const SceneObject* original) {
    return static_cast<SceneObject*>(
        detail::InstantiateCopy(original, nullptr, detail::Placement{}));
}

SceneObject* Instantiate(const SceneObject* original, Transform* parent, bool worldPositionStays) {
    detail::Placement placement{parent, worldPositionStays};
    return static_cast<SceneObject*>(detail::InstantiateCopy(original, nullptr, placement));
}

SceneObject* Instantiate(const SceneObject* original, const glm::vec3& position,
                         const glm::quat& rotation, Transform* parent) {
    detail::Placement placement{parent, true, true, position, rotation};
    return static_cast<SceneObject*>(detail::InstantiateCopy(original, nullptr, placement));
}

}  // namespace engine
