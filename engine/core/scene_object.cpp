/*
 * Builds scene objects, tracks whether they are active and hands copying, searching and
 * destruction to the World. An object's place is recorded twice, in its own scene pointer and, for
 * a root, in that scene's root list, and code that creates or moves objects has to keep the two in
 * step. Active state is computed by walking up the transforms rather than stored, so activation
 * changes compare the answer before and after. Changes to activity, layers or components also
 * notify the engine through the Note functions.
 */
#include "engine/core/scene_object.h"

#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/internal/world.h"

namespace engine {

using detail::SceneData;
using detail::World;

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {
    // The transform is stored directly instead of through AttachComponent, making it component 0
    // from the start. m_Transform is a plain pointer into what m_Components owns; it survives
    // growth of the vector because only the unique_ptr moves.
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
    // Sampled before the flag changes, since the World is told only when the effective state
    // flips. Under an inactive parent, SetActive(true) sets the flag but was and now are both
    // false, so nothing is sent.
    const bool was = ActiveInHierarchy();
    detail::NoteSceneChange();
    detail::NoteActivityChange();
    m_ActiveSelf = active;
    const bool now = ActiveInHierarchy();
    if (was == now)
        return;
    if (now)
        World::Get().OnBecameActive(this);
    else
        World::Get().OnBecameInactive(this);
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error(
            fmt::format("Layer {} for '{}' is out of range: layers are 0 to 31.", layer, Name()),
            this);
        return;
    }
    if (m_Layer != layer)
        detail::NoteSceneChange();
    m_Layer = layer;
}

// Starts at the object itself and climbs to the root; one inactive object on the way is enough to
// answer false.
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

// Parents are listed before their children. Without includeInactive, an inactive object cuts off
// its whole subtree, and because the test looks at ancestors too, starting below an inactive
// parent collects nothing.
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
    // Cached answers include nulls: had GetComponent<T>() already found nothing, it would keep
    // returning null after a T was added unless the cache is cleared.
    m_TypedComponents.clear();
    detail::NoteComponentChange();
    // Only behaviours are registered and awakened. This comes last so that Awake sees a component
    // that is already owned, linked to its object and findable through GetComponent.
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        World& world = World::Get();
        world.AddBehaviour(b);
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
    // Repeating the call is harmless: without this return, the object would go through the move
    // again.
    if (object->GetScene() == world.HandleOf(world.kept))
        return;
    // The object leaves its present place before it joins the kept roots, so it is not listed in
    // two scenes, and its scene record is updated to match.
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
    // No match gives null, so front() is never called on an empty vector.
    return found.empty() ? nullptr : found.front();
}

void FindComponents(bool (*match)(const Component*), bool includeInactive,
                    std::vector<Component*>& out) {
    World::Get().Find(match, includeInactive, out, false);
}

}  // namespace detail

SceneObject* Instantiate(const SceneObject* original) {
    // With a null component, InstantiateCopy returns the copied object itself, which is what makes
    // this cast valid.
    return static_cast<SceneObject*>(
        detail::InstantiateCopy(original, nullptr, detail::Placement{}));
}

SceneObject* Instantiate(const SceneObject* original, Transform* parent, bool worldPositionStays) {
    detail::Placement placement{parent, worldPositionStays};
    return static_cast<SceneObject*>(detail::InstantiateCopy(original, nullptr, placement));
}

SceneObject* Instantiate(const SceneObject* original, const glm::vec3& position,
                         const glm::quat& rotation, Transform* parent) {
    // The fields are filled by position: worldPositionStays, then hasPose, are the two true
    // values. Reordering Placement would silently change their meaning here.
    detail::Placement placement{parent, true, true, position, rotation};
    return static_cast<SceneObject*>(detail::InstantiateCopy(original, nullptr, placement));
}

}  // namespace engine
