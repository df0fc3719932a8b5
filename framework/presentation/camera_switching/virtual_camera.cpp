/*
 * Gives each virtual camera actions that hand the camera itself to its linked brain, which does
 * the switching and raises OnActivated and OnDeactivated on it. The two cast helpers at the top
 * turn authored references into cameras, and they differ in how they treat a wrong type. Two
 * further components set or clear the follow and look-at targets of a rig camera when their action
 * runs.
 */
#include "framework/presentation/camera_switching/virtual_camera.h"

#include "engine/core/exceptions.h"

namespace Kelm::Framework::CameraSwitching {

// Null passes through as "not set", but a component of another type throws, so a wrongly wired
// reference shows up at first use.
engine::RigCamera* AsRigCamera(engine::Component* component) {
    if (component == nullptr)
        return nullptr;
    auto* camera = dynamic_cast<engine::RigCamera*>(component);
    if (camera == nullptr)
        throw engine::InvalidCastException(
            "Specified cast is not valid: " + component->GetType().full_name +
            " is not a rig virtual camera.");
    return camera;
}

// An unset link and an object that is no camera link both give null instead of throwing, since
// dynamic_cast of a null pointer is null.
VirtualCamera* LinkedVirtualCamera(engine::Object* link) {
    auto* objectLink = dynamic_cast<ComponentAssetLinking::IObjectLink<VirtualCamera>*>(link);
    return objectLink != nullptr ? objectLink->LinkedObject() : nullptr;
}

void VirtualCamera::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnActivated);
    list.Add(&OnDeactivated);
}

void VirtualCamera::AddActions(GenericEventSystem::ActionList list) {
    list.Add(engine::Bind<&VirtualCamera::TransitIn>(this));
    list.Add(engine::Bind<&VirtualCamera::TransitInTracked>(this));
    list.Add(engine::Bind<&VirtualCamera::TransitOut>(this));
    list.Add(engine::Bind<&VirtualCamera::CutIn>(this));
    list.Add(engine::Bind<&VirtualCamera::CutInTracked>(this));
    list.Add(engine::Bind<&VirtualCamera::CutOut>(this));
    list.Add(engine::Bind<&VirtualCamera::RemoveLastTrack>(this));
    list.Add(engine::Bind<&VirtualCamera::RemoveAllTracks>(this));
}

engine::RigCamera* VirtualCamera::RigCamera() const {
    return AsRigCamera(m_RigCamera.Get());
}

engine::SceneObject* VirtualCamera::CameraObject() const {
    engine::RigCamera* camera = RigCamera();
    return camera != nullptr ? camera->GetSceneObject() : nullptr;
}

CameraBrain* VirtualCamera::CameraBrain() const {
    CameraBrainAsset* asset = m_CameraBrain.Get();
    return asset != nullptr ? asset->LinkedObject() : nullptr;
}

// For the actions, which can't work without a brain: it throws with the camera's name where
// CameraBrain() would return null.
CameraBrain& VirtualCamera::LinkedBrain() const {
    // The type is written in full because inside this class the plain name means the member
    // function CameraBrain().
    Kelm::Framework::CameraSwitching::CameraBrain* brain = CameraBrain();
    if (brain == nullptr)
        throw engine::NullReferenceException("The virtual camera " + Name() +
                                             " has no camera brain linked.");
    return *brain;
}

void VirtualCamera::TransitIn() {
    LinkedBrain().TransitInCamera(this);
}
void VirtualCamera::TransitInTracked() {
    LinkedBrain().TransitInCameraTracked(this);
}
void VirtualCamera::TransitOut() {
    LinkedBrain().TransitOutCamera(this);
}
void VirtualCamera::CutIn() {
    LinkedBrain().CutInCamera(this);
}
void VirtualCamera::CutInTracked() {
    LinkedBrain().CutInCameraTracked(this);
}
void VirtualCamera::CutOut() {
    LinkedBrain().CutOutCamera(this);
}
void VirtualCamera::RemoveLastTrack() {
    LinkedBrain().RemoveCameraLastTrack(this);
}
void VirtualCamera::RemoveAllTracks() {
    LinkedBrain().RemoveCameraAllTracks(this);
}

void VirtualCamera::OnDestroy() {
    m_OnDestroy.Fire(this);
}

void VirtualCameraTargetSetter::AddActions(GenericEventSystem::ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&VirtualCameraTargetSetter::SetTarget>(this));
}

// The two targets are handled separately. A link that is unset or resolves to nothing leaves the
// rig camera's present target as it is; clearing one is the job of VirtualCameraTargetNullifier.
void VirtualCameraTargetSetter::SetTarget() {
    engine::RigCamera* camera = AsRigCamera(m_Camera.Get());
    if (camera == nullptr)
        return;
    if (auto* follow = m_FollowTarget.Get()) {
        if (engine::Transform* target = follow->LinkedObject())
            camera->SetFollow(target);
    }
    if (auto* lookAt = m_LookAtTarget.Get()) {
        if (engine::Transform* target = lookAt->LinkedObject())
            camera->SetLookAt(target);
    }
}

void VirtualCameraTargetNullifier::AddActions(GenericEventSystem::ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&VirtualCameraTargetNullifier::Nullify>(this));
}

void VirtualCameraTargetNullifier::Nullify() {
    // The camera is reached through a link here, not through a direct component reference as in
    // SetTarget, so a missing link ends quietly at the check below.
    VirtualCamera* camera = LinkedVirtualCamera(m_Camera.Get());
    engine::RigCamera* rig = camera != nullptr ? camera->RigCamera() : nullptr;
    if (rig == nullptr)
        return;
    // Each flag clears its own target, so follow can be dropped while look-at stays.
    if (m_NullifyFollow)
        rig->SetFollow(nullptr);
    if (m_NullifyLookAt)
        rig->SetLookAt(nullptr);
}

}  // namespace Kelm::Framework::CameraSwitching
