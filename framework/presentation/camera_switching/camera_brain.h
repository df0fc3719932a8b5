#pragma once
// Camera switching for event wiring: the brain switches between virtual cameras by transit (the
// rig blends to the new camera) or cut (the rig's brain is switched off around the change, so it
// shows the new camera at once), keeps a stack of tracked cameras to fall back to, falls back to
// a base camera last, and forwards the rig's camera-activated and cut notices as events.
#include <list>

#include "engine/cameras/rig_brain.h"
#include "engine/cameras/rig_camera.h"
#include "engine/core/object.h"
#include "framework/events/custom_event.h"
#include "framework/foundation/links/component_link.h"
#include "framework/foundation/links/data_asset_link.h"

namespace Kelm::Framework::CameraSwitching {

class VirtualCamera;
class CameraBrainAsset;

class CameraBrain : public ComponentAssetLinking::ComponentLink<CameraBrain> {
  public:
    CameraBrain() = default;

    // [0] OnCameraActivated(new, previous), [1] OnCameraCut(brain), without names.
    void AddEvents(GenericEventSystem::EventList list) override;
    // [0] TransitInCamera, [1] TransitInCameraTracked, [2] TransitOutCamera, [3] CutInCamera,
    // [4] CutInCameraTracked, [5] CutOutCamera, [6] RemoveCameraLastTrack,
    // [7] RemoveCameraAllTracks, [8] EnableCameraTransitions, [9] DisableCameraTransitions.
    void AddActions(GenericEventSystem::ActionList list) override;
    CameraBrain* LinkedObject() const override { return const_cast<CameraBrain*>(this); }

    engine::RigBrain* Brain() const { return m_Brain.Get(); }
    // The tracked stack, newest last (destroyed cameras are dropped before each use).
    const std::list<engine::Ref<VirtualCamera>>& TrackedCameras() const {
        return *m_TrackedCameras;
    }

    // In: ignored while transitions are off, for a missing camera, or for the live one.
    void TransitInCamera(VirtualCamera* camera);
    void TransitInCameraTracked(VirtualCamera* camera);
    void CutInCamera(VirtualCamera* camera);
    void CutInCameraTracked(VirtualCamera* camera);
    // Out: from the live camera back to the newest tracked one, else the base camera; a camera
    // that is not live (or has nothing to fall back to) only has its object switched off.
    void TransitOutCamera(VirtualCamera* camera);
    void CutOutCamera(VirtualCamera* camera);
    void RemoveCameraLastTrack(VirtualCamera* camera);
    void RemoveCameraAllTracks(VirtualCamera* camera);
    void EnableCameraTransitions() { m_AllowTransition = true; }
    void DisableCameraTransitions() { m_AllowTransition = false; }

    // Authored.
    engine::Ref<CameraBrainAsset> m_BrainAsset;
    engine::Ref<engine::RigBrain> m_Brain;
    // A VirtualCameraLink or VirtualCameraAssetLink: the camera when nothing else is left.
    engine::Ref<engine::Object> m_BaseTrackCamera;
    bool m_AllowTransition = true;

    GenericEventSystem::CustomEvent<engine::RigCamera*, engine::RigCamera*> OnCameraActivated;
    GenericEventSystem::CustomEvent<engine::RigBrain*> OnCameraCut;

  protected:
    ComponentAssetLinking::DataAssetLink<CameraBrain>* LinkedDataAsset() const override;
    void Awake() override;
    void OnDestroy() override;

  private:
    void OnRigCameraActivated(engine::RigCamera* now, engine::RigCamera* previous);
    void OnRigCameraCut(engine::RigBrain* brain);

    engine::RigCamera* Live() const;
    void InCamera(VirtualCamera* camera, bool tracked, bool cut);
    void OutCamera(VirtualCamera* camera, bool cut);
    void Track(VirtualCamera* camera);
    void PurgeTracks();
    VirtualCamera* BaseCamera() const;
    void TransitFrom(VirtualCamera* previous, VirtualCamera* next);
    void TransitFromLive(VirtualCamera* next);
    void CutFrom(VirtualCamera* previous, VirtualCamera* next);
    void CutFromLive(VirtualCamera* next);

    engine::Transient<std::list<engine::Ref<VirtualCamera>>> m_TrackedCameras;
    engine::Transient<engine::Ref<engine::RigBrain>> m_Listened;
};

// File name "CameraBrainAsset".
class CameraBrainAsset : public ComponentAssetLinking::DataAssetLink<CameraBrain> {};

}  // namespace Kelm::Framework::CameraSwitching
