#pragma once
// Components that wired events call to switch objects and behaviours on and off, or to destroy
// objects. Each operation does nothing when its target is unset or gone.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/links/built_in_links.h"
#include "framework/foundation/values/multiple_activator.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

// The five switches of the activators, on the object that ActivationTarget names (null:
// nothing). Published as [0] Activate, [1] Deactivate, [2] ChangeActivation(bool),
// [3] ToggleSelfActivation, [4] ToggleHierarchyActivation.
class SceneObjectActivation {
  public:
    virtual ~SceneObjectActivation() = default;

    void Activate();
    void Deactivate();
    void ChangeActivation(bool isActivated);
    // To the opposite of its own flag.
    void ToggleSelfActivation();
    // Its own flag to the opposite of whether it is active in the hierarchy: an object switched
    // on under an inactive parent stays on, an object switched off is switched on.
    void ToggleHierarchyActivation();

  protected:
    virtual engine::SceneObject* ActivationTarget() const = 0;
    void AddActivationActions(ActionList list);
};

// Switches its own object.
class SceneObjectActivator : public engine::Behaviour,
                             public IMultipleEventHandler,
                             public SceneObjectActivation {
  public:
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

  protected:
    void OnDestroy() override { m_OnDestroy.Fire(this); }

    engine::SceneObject* ActivationTarget() const override { return GetSceneObject(); }

  private:
    DestroyNotice m_OnDestroy;
};

// Switches the object in its field.
class SceneObjectActivatorField : public engine::Behaviour,
                                  public IMultipleEventHandler,
                                  public SceneObjectActivation {
  public:
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    engine::Ref<engine::SceneObject> m_AttachedSceneObject;

  protected:
    void OnDestroy() override { m_OnDestroy.Fire(this); }

    engine::SceneObject* ActivationTarget() const override { return m_AttachedSceneObject.Get(); }

  private:
    DestroyNotice m_OnDestroy;
};

// Switches the object of the transform that the link asset holds now.
class SceneObjectActivatorLinkField : public EventableBehaviour, public SceneObjectActivation {
  public:
    void AddActions(ActionList list) override;

    engine::Ref<ComponentAssetLinking::TransformAssetLink> m_Target;

  protected:
    engine::SceneObject* ActivationTarget() const override;
};

// Switches the object of the component that the calling event passes.
// [0] Activate(component), [1] Deactivate(component), [2] ChangeActivation(component, bool),
// [3] ToggleSelfActivation(component), [4] ToggleHierarchyActivation(component).
// Menu "KELM/Framework/GenericEventSystem/Primary/SceneObjectActivatorArg". The destruction
// notice is sent when the asset is disabled and when it is destroyed.
class SceneObjectActivatorArg : public engine::DataAsset, public IMultipleEventHandler {
  public:
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    void Activate(engine::Component* component);
    void Deactivate(engine::Component* component);
    void ChangeActivation(engine::Component* component, bool isActivated);
    void ToggleSelfActivation(engine::Component* component);
    void ToggleHierarchyActivation(engine::Component* component);

  protected:
    void OnDisable() override { m_OnDestroy.Fire(this); }
    void OnDestroy() override { m_OnDestroy.Fire(this); }

  private:
    DestroyNotice m_OnDestroy;
};

// Switches a behaviour's enabled flag. [0] Activate(bool), [1] Activate, [2] Deactivate.
// The behaviour must be set: an unset one is a null reference.
class BehaviourEnabler : public engine::Behaviour,
                         public IMultipleEventHandler,
                         public Activation::IActivatable {
  public:
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }
    bool IsActivated() const override { return m_Behaviour->Enabled(); }
    void Activate(bool isActivated) override { m_Behaviour->SetEnabled(isActivated); }
    void Activate() { Activate(true); }
    void Deactivate() { Activate(false); }

    engine::Ref<engine::Behaviour> m_Behaviour;

  protected:
    void OnDestroy() override { m_OnDestroy.Fire(this); }

  private:
    DestroyNotice m_OnDestroy;
};

}  // namespace Kelm::Framework::GenericEventSystem::Extensions

namespace Kelm::Framework::GenericEventSystem {

// [0] Destroy: destroys every live object of the list, in order, at the end of the frame; the
// list itself is kept.
class ObjectDestroyer : public EventableBehaviour {
  public:
    void AddActions(ActionList list) override;

    void Destroy();

    std::vector<engine::Ref<engine::SceneObject>> m_Objects;
};

}  // namespace Kelm::Framework::GenericEventSystem
