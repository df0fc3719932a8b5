/*
 * Switches cameras by turning their scene objects on and off, and leaves the blending to the rig.
 * The in calls meet in InCamera and the out calls in OutCamera; each checks its guards, updates
 * the stack where needed and picks a transit or a cut helper. CutFrom and TransitFrom know the
 * VirtualCamera being left and raise its OnDeactivated, while the FromLive pair know just its rig
 * camera and raise no such event. The rig's own notices arrive through listeners added in Awake
 * and removed in OnDestroy.
 */
#include "framework/presentation/camera_switching/camera_brain.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "framework/presentation/camera_switching/virtual_camera.h"

namespace Kelm::Framework::CameraSwitching {

namespace {
void LogCamera(const char* context, const engine::RigCamera* camera, const engine::Object* owner) {
    const std::string name = engine::IsAlive(camera) ? camera->GetSceneObject()->Name() : "null";
    engine::Log::Info(std::string("[CameraBrain] => ") + context + ": " + name, owner);
}
void SetObjectActive(VirtualCamera* camera, bool active) {
    if (engine::SceneObject* object = camera->CameraObject())
        object->SetActive(active);
}
}  // namespace

void CameraBrain::AddEvents(GenericEventSystem::EventList list) {
    ComponentLink::AddEvents(list);
    list.Add(&OnCameraActivated);
    list.Add(&OnCameraCut);
}

void CameraBrain::AddActions(GenericEventSystem::ActionList list) {
    ComponentLink::AddActions(list);
    list.Add(engine::Bind<&CameraBrain::TransitInCamera>(this));
    list.Add(engine::Bind<&CameraBrain::TransitInCameraTracked>(this));
    list.Add(engine::Bind<&CameraBrain::TransitOutCamera>(this));
    list.Add(engine::Bind<&CameraBrain::CutInCamera>(this));
    list.Add(engine::Bind<&CameraBrain::CutInCameraTracked>(this));
    list.Add(engine::Bind<&CameraBrain::CutOutCamera>(this));
    list.Add(engine::Bind<&CameraBrain::RemoveCameraLastTrack>(this));
    list.Add(engine::Bind<&CameraBrain::RemoveCameraAllTracks>(this));
    list.Add(engine::Bind<&CameraBrain::EnableCameraTransitions>(this));
    list.Add(engine::Bind<&CameraBrain::DisableCameraTransitions>(this));
}

ComponentAssetLinking::DataAssetLink<CameraBrain>* CameraBrain::LinkedDataAsset() const {
    return m_BrainAsset.Get();
}

void CameraBrain::Awake() {
    ComponentLink::Awake();
    if (engine::RigBrain* brain = m_Brain.Get()) {
        brain->CameraActivated().AddListener(
            engine::Bind<&CameraBrain::OnRigCameraActivated>(this));
        brain->CameraCut().AddListener(engine::Bind<&CameraBrain::OnRigCameraCut>(this));
        // Remembers which brain was subscribed to, so OnDestroy removes the listeners from that
        // one even if m_Brain has been assigned another since.
        m_Listened = engine::Ref<engine::RigBrain>(brain);
    }
}

void CameraBrain::OnDestroy() {
    ComponentLink::OnDestroy();
    if (engine::RigBrain* brain = m_Listened->Get()) {
        brain->CameraActivated().RemoveListener(
            engine::Bind<&CameraBrain::OnRigCameraActivated>(this));
        brain->CameraCut().RemoveListener(engine::Bind<&CameraBrain::OnRigCameraCut>(this));
    }
}

void CameraBrain::OnRigCameraActivated(engine::RigCamera* now, engine::RigCamera* previous) {
    LogCamera("Virtual camera changed, previous", previous, this);
    LogCamera("Virtual camera changed, new", now, this);
    OnCameraActivated.Invoke(now, previous);
}

void CameraBrain::OnRigCameraCut(engine::RigBrain* brain) {
    LogCamera("Virtual camera cut, camera", brain->ActiveVirtualCamera(), this);
    OnCameraCut.Invoke(brain);
}

engine::RigCamera* CameraBrain::Live() const {
    engine::RigBrain* brain = m_Brain.Get();
    return brain != nullptr ? brain->ActiveVirtualCamera() : nullptr;
}

void CameraBrain::TransitInCamera(VirtualCamera* camera) {
    InCamera(camera, false, false);
}
void CameraBrain::TransitInCameraTracked(VirtualCamera* camera) {
    InCamera(camera, true, false);
}
void CameraBrain::CutInCamera(VirtualCamera* camera) {
    InCamera(camera, false, true);
}
void CameraBrain::CutInCameraTracked(VirtualCamera* camera) {
    InCamera(camera, true, true);
}
void CameraBrain::TransitOutCamera(VirtualCamera* camera) {
    OutCamera(camera, false);
}
void CameraBrain::CutOutCamera(VirtualCamera* camera) {
    OutCamera(camera, true);
}

void CameraBrain::InCamera(VirtualCamera* camera, bool tracked, bool cut) {
    // The last test also stops a camera without a rig camera while nothing is live, since both
    // sides are then null.
    if (!m_AllowTransition || !engine::IsAlive(camera) || camera->RigCamera() == Live())
        return;
    // Runs after the guard, so a tracked request for the camera that is already live adds no
    // entry. The camera coming in is pushed, not the one being left.
    if (tracked)
        Track(camera);
    if (cut)
        CutFromLive(camera);
    else
        TransitFromLive(camera);
}

// With the stack [A, B] and B live, taking B out pops it and switches to A, leaving [A]. If C is
// live but was never tracked, nothing is popped and B comes back. An empty stack leads to the base
// camera.
void CameraBrain::OutCamera(VirtualCamera* camera, bool cut) {
    if (!m_AllowTransition || !engine::IsAlive(camera))
        return;
    if (camera->RigCamera() == Live()) {
        // Destroyed cameras are dropped first, so the fall-back never reaches one.
        PurgeTracks();
        std::list<engine::Ref<VirtualCamera>>& tracks = *m_TrackedCameras;
        if (!tracks.empty() && tracks.back().Get() == camera)
            tracks.pop_back();
        VirtualCamera* next = !tracks.empty() ? tracks.back().Get() : BaseCamera();
        if (next != nullptr) {
            if (cut)
                CutFrom(camera, next);
            else
                TransitFrom(camera, next);
            return;
        }
    }
    // Reached when the camera is not live or has no fall-back. OnDeactivated is not raised here,
    // and a camera that was not live keeps its entries in the stack.
    SetObjectActive(camera, false);
}

void CameraBrain::RemoveCameraLastTrack(VirtualCamera* camera) {
    if (!engine::IsAlive(camera))
        return;
    std::list<engine::Ref<VirtualCamera>>& tracks = *m_TrackedCameras;
    // Walks from the newest entry back and stops at the first match, so removing A from [A, B, A]
    // leaves [A, B].
    for (auto it = tracks.end(); it != tracks.begin();) {
        --it;
        if (it->Get() == camera) {
            tracks.erase(it);
            return;
        }
    }
}

void CameraBrain::RemoveCameraAllTracks(VirtualCamera* camera) {
    if (!engine::IsAlive(camera))
        return;
    m_TrackedCameras->remove_if(
        [camera](const engine::Ref<VirtualCamera>& entry) { return entry.Get() == camera; });
}

void CameraBrain::Track(VirtualCamera* camera) {
    std::list<engine::Ref<VirtualCamera>>& tracks = *m_TrackedCameras;
    // Just a repeat of the newest entry is skipped: tracking A, A, B, A gives [A, B, A].
    if (tracks.empty() || tracks.back().Get() != camera)
        tracks.emplace_back(camera);
}

void CameraBrain::PurgeTracks() {
    m_TrackedCameras->remove_if([](const engine::Ref<VirtualCamera>& entry) { return !entry; });
}

VirtualCamera* CameraBrain::BaseCamera() const {
    return LinkedVirtualCamera(m_BaseTrackCamera.Get());
}

// The next camera goes on before the previous one goes off, so the change never passes through a
// moment with both switched off by this method.
void CameraBrain::TransitFrom(VirtualCamera* previous, VirtualCamera* next) {
    SetObjectActive(next, true);
    next->OnActivated.Invoke();
    if (previous != nullptr) {
        SetObjectActive(previous, false);
        previous->OnDeactivated.Invoke();
    }
}

void CameraBrain::TransitFromLive(VirtualCamera* next) {
    // Read before the next camera is switched on, because the rig may report a different live
    // camera afterwards. The Ref also lets the check below notice a camera destroyed by an
    // OnActivated handler.
    engine::Ref<engine::RigCamera> live(Live());
    SetObjectActive(next, true);
    next->OnActivated.Invoke();
    if (engine::RigCamera* camera = live.Get())
        camera->GetSceneObject()->SetActive(false);
}

// The order matters: the brain is off while both cameras are switched off and the next one is
// switched on, and it returns last, so it finds the change already made and has nothing to blend.
// Switching the next camera off first makes one that was already active go through a fresh
// activation.
void CameraBrain::CutFrom(VirtualCamera* previous, VirtualCamera* next) {
    engine::RigBrain* brain = m_Brain.Get();
    if (brain != nullptr)
        brain->SetEnabled(false);
    SetObjectActive(next, false);
    if (previous != nullptr) {
        SetObjectActive(previous, false);
        previous->OnDeactivated.Invoke();
    }
    SetObjectActive(next, true);
    next->OnActivated.Invoke();
    // Checked again because the event handlers called above may have destroyed the brain.
    if (engine::IsAlive(brain))
        brain->SetEnabled(true);
}

void CameraBrain::CutFromLive(VirtualCamera* next) {
    // Taken before the brain is disabled, while it can still be asked for the camera to leave.
    engine::Ref<engine::RigCamera> live(Live());
    engine::RigBrain* brain = m_Brain.Get();
    if (brain != nullptr)
        brain->SetEnabled(false);
    SetObjectActive(next, false);
    if (engine::RigCamera* camera = live.Get())
        camera->GetSceneObject()->SetActive(false);
    SetObjectActive(next, true);
    next->OnActivated.Invoke();
    if (engine::IsAlive(brain))
        brain->SetEnabled(true);
}

}  // namespace Kelm::Framework::CameraSwitching
