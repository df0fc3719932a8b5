/*
 * Switches scene objects on and off for wired events, enables behaviours and destroys listed
 * objects. The activators share one set of switches and differ in how they find their target,
 * which is looked up anew on each call, so a target changed between calls is picked up. A lookup
 * that finds nothing gives null, and the local helpers turn null into no action. Actions are
 * published by position, so the order of the Add calls is a contract: inserting or swapping one
 * changes what a stored index means.
 */
#include "framework/wiring/extensions/scene_object_activators.h"

#include "engine/core/delegate.h"
#include "engine/core/transform.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

namespace {
void SetActive(engine::SceneObject* target, bool isActivated) {
    if (target != nullptr)
        target->SetActive(isActivated);
}

void ToggleSelf(engine::SceneObject* target) {
    if (target != nullptr)
        target->SetActive(!target->ActiveSelf());
}

// Reads the effective state but writes the object's own flag. With the own flag on under an
// inactive parent, ActiveInHierarchy is false, so true is written again, where ToggleSelf would
// write false.
void ToggleHierarchy(engine::SceneObject* target) {
    if (target != nullptr)
        target->SetActive(!target->ActiveInHierarchy());
}

// The liveness check comes before the dereference; a component that fails it gives null, which the
// helpers above ignore.
engine::SceneObject* ObjectOf(engine::Component* component) {
    return engine::IsAlive(component) ? component->GetSceneObject() : nullptr;
}
}  // namespace

// ---- SceneObjectActivation ----

void SceneObjectActivation::Activate() {
    SetActive(ActivationTarget(), true);
}

void SceneObjectActivation::Deactivate() {
    SetActive(ActivationTarget(), false);
}

void SceneObjectActivation::ChangeActivation(bool isActivated) {
    SetActive(ActivationTarget(), isActivated);
}

void SceneObjectActivation::ToggleSelfActivation() {
    ToggleSelf(ActivationTarget());
}

void SceneObjectActivation::ToggleHierarchyActivation() {
    ToggleHierarchy(ActivationTarget());
}

void SceneObjectActivation::AddActivationActions(ActionList list) {
    list.Add(engine::Bind<&SceneObjectActivation::Activate>(this));
    list.Add(engine::Bind<&SceneObjectActivation::Deactivate>(this));
    list.Add(engine::Bind<&SceneObjectActivation::ChangeActivation>(this));
    list.Add(engine::Bind<&SceneObjectActivation::ToggleSelfActivation>(this));
    list.Add(engine::Bind<&SceneObjectActivation::ToggleHierarchyActivation>(this));
}

void SceneObjectActivator::AddActions(ActionList list) {
    AddActivationActions(list);
}

void SceneObjectActivatorField::AddActions(ActionList list) {
    AddActivationActions(list);
}

// Whatever the base class adds comes first, so the positions of the switches start after its
// actions.
void SceneObjectActivatorLinkField::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    AddActivationActions(list);
}

// The lookup can end early in two places: the link asset is unset, or the transform it holds is
// not alive. Both give null.
engine::SceneObject* SceneObjectActivatorLinkField::ActivationTarget() const {
    const ComponentAssetLinking::TransformAssetLink* link = m_Target.Get();
    if (link == nullptr)
        return nullptr;
    engine::Transform* transform = link->LinkedObject();
    return engine::IsAlive(transform) ? transform->GetSceneObject() : nullptr;
}

// ---- SceneObjectActivatorArg ----

void SceneObjectActivatorArg::AddActions(ActionList list) {
    list.Add(engine::Bind<&SceneObjectActivatorArg::Activate>(this));
    list.Add(engine::Bind<&SceneObjectActivatorArg::Deactivate>(this));
    list.Add(engine::Bind<&SceneObjectActivatorArg::ChangeActivation>(this));
    list.Add(engine::Bind<&SceneObjectActivatorArg::ToggleSelfActivation>(this));
    list.Add(engine::Bind<&SceneObjectActivatorArg::ToggleHierarchyActivation>(this));
}

void SceneObjectActivatorArg::Activate(engine::Component* component) {
    SetActive(ObjectOf(component), true);
}

void SceneObjectActivatorArg::Deactivate(engine::Component* component) {
    SetActive(ObjectOf(component), false);
}

void SceneObjectActivatorArg::ChangeActivation(engine::Component* component, bool isActivated) {
    SetActive(ObjectOf(component), isActivated);
}

void SceneObjectActivatorArg::ToggleSelfActivation(engine::Component* component) {
    ToggleSelf(ObjectOf(component));
}

void SceneObjectActivatorArg::ToggleHierarchyActivation(engine::Component* component) {
    ToggleHierarchy(ObjectOf(component));
}

// ---- BehaviourEnabler ----

void BehaviourEnabler::AddActions(ActionList list) {
    // Activate is overloaded, so the cast picks one signature; without it the member pointer would
    // be ambiguous as a template argument. The bool form must stay ahead of the plain one to keep
    // position 0.
    list.Add(
        engine::Bind<static_cast<void (BehaviourEnabler::*)(bool)>(&BehaviourEnabler::Activate)>(
            this));
    list.Add(
        engine::Bind<static_cast<void (BehaviourEnabler::*)()>(&BehaviourEnabler::Activate)>(this));
    list.Add(engine::Bind<&BehaviourEnabler::Deactivate>(this));
}

}  // namespace Kelm::Framework::GenericEventSystem::Extensions

namespace Kelm::Framework::GenericEventSystem {

void ObjectDestroyer::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&ObjectDestroyer::Destroy>(this));
}

// Entries are not removed, so a later call walks the same list and passes over the objects that
// are gone by then.
void ObjectDestroyer::Destroy() {
    for (size_t i = 0; i < m_Objects.size(); ++i)
        if (engine::SceneObject* object = m_Objects[i].Get())
            engine::Destroy(object);
}

}  // namespace Kelm::Framework::GenericEventSystem
