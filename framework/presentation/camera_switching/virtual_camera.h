#pragma once
// One switchable camera: its rig camera's switch operations for wiring, its activated and
// deactivated events, links to it, and setters of its follow and look-at targets.
#include "engine/cameras/rig_camera.h"
#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/links/built_in_links.h"
#include "framework/foundation/links/component_link.h"
#include "framework/foundation/links/data_asset_link.h"
#include "framework/presentation/camera_switching/camera_brain.h"

namespace Kelm::Framework::CameraSwitching {

class VirtualCamera : public engine::Behaviour,
                      public GenericEventSystem::IMultipleEvent,
                      public GenericEventSystem::IMultipleEventHandler {
  public:
    // [0] OnActivated, [1] OnDeactivated, without names.
    void AddEvents(GenericEventSystem::EventList list) override;
    // [0] TransitIn, [1] TransitInTracked, [2] TransitOut, [3] CutIn, [4] CutInTracked,
    // [5] CutOut, [6] RemoveLastTrack, [7] RemoveAllTracks: the brain's operations with this.
    void AddActions(GenericEventSystem::ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    // The rig camera; InvalidCastException when m_RigCamera is another kind of component.
    engine::RigCamera* RigCamera() const;
    // The rig camera's object (null without a rig camera).
    engine::SceneObject* CameraObject() const;
    // The brain linked in m_CameraBrain, or null.
    Kelm::Framework::CameraSwitching::CameraBrain* CameraBrain() const;

    // Each throws NullReferenceException when no brain is linked.
    void TransitIn();
    void TransitInTracked();
    void TransitOut();
    void CutIn();
    void CutInTracked();
    void CutOut();
    void RemoveLastTrack();
    void RemoveAllTracks();

    // Authored.
    engine::Ref<engine::Component> m_RigCamera;
    engine::Ref<CameraBrainAsset> m_CameraBrain;

    GenericEventSystem::CustomEvent<> OnActivated;
    GenericEventSystem::CustomEvent<> OnDeactivated;

  protected:
    void OnDestroy() override;

  private:
    Kelm::Framework::CameraSwitching::CameraBrain& LinkedBrain() const;

    GenericEventSystem::DestroyNotice m_OnDestroy;
};

// File name "LinkVirtualCameraAsset".
class VirtualCameraAssetLink : public ComponentAssetLinking::DataAssetLink<VirtualCamera> {};

class VirtualCameraLink : public ComponentAssetLinking::ComponentLink<VirtualCamera> {
  public:
    VirtualCamera* LinkedObject() const override { return m_VirtualCamera.Get(); }

    engine::Ref<VirtualCamera> m_VirtualCamera;
    engine::Ref<VirtualCameraAssetLink> m_VirtualCameraAsset;

  protected:
    ComponentAssetLinking::DataAssetLink<VirtualCamera>* LinkedDataAsset() const override {
        return m_VirtualCameraAsset.Get();
    }
};

class VirtualCameraTargetSetter : public GenericEventSystem::EventableBehaviour {
  public:
    // [0] SetTarget().
    void AddActions(GenericEventSystem::ActionList list) override;
    // Each set link that links a transform becomes the camera's follow or look-at target.
    void SetTarget();

    engine::Ref<engine::Component> m_Camera;  // a rig camera
    engine::Ref<ComponentAssetLinking::TransformAssetLink> m_FollowTarget;
    engine::Ref<ComponentAssetLinking::TransformAssetLink> m_LookAtTarget;
};

class VirtualCameraTargetNullifier : public GenericEventSystem::EventableBehaviour {
  public:
    // [0] Nullify().
    void AddActions(GenericEventSystem::ActionList list) override;
    void Nullify();

    engine::Ref<engine::Object> m_Camera;  // a VirtualCameraLink or VirtualCameraAssetLink
    bool m_NullifyFollow = false;
    bool m_NullifyLookAt = false;
};

// The rig camera that a component field names; InvalidCastException for another kind.
engine::RigCamera* AsRigCamera(engine::Component* component);
// The camera that an IObjectLink<VirtualCamera> links, or null (also for another kind of object).
VirtualCamera* LinkedVirtualCamera(engine::Object* link);

}  // namespace Kelm::Framework::CameraSwitching
