#pragma once
// The camera rig's brain, on the camera that renders (the main camera): every late update it
// shows the live rig camera (rig_camera.h) by writing its own transform's pose. When another
// camera becomes live it blends from the pose shown to the new camera's over m_DefaultBlend
// seconds; right after the brain was switched on (or with a blend time of 0) it cuts instead.
// Each change raises CameraActivated(new, previous) and a cut then raises CameraCut(brain).
// Switching the brain off around a camera change is how callers ask for a cut: a brain that was
// just enabled has no previous camera.
#include "engine/animation/tween.h"
#include "engine/cameras/rig_camera.h"
#include "engine/core/behaviour.h"
#include "engine/core/listener_list.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"

namespace engine {

class RigBrain : public Behaviour {
  public:
    float m_DefaultBlend = 2;  // seconds
    Ease m_BlendEase = Ease::InOutSine;
    bool m_IgnoreTimeScale = false;

    // The live rig camera now (also before this frame's late update has shown it).
    RigCamera* ActiveVirtualCamera() const { return RigCamera::Live(); }
    bool IsBlending() const { return m_Blending->active; }

    ListenerList<void(RigCamera*, RigCamera*)>& CameraActivated() { return *m_CameraActivated; }
    ListenerList<void(RigBrain*)>& CameraCut() { return *m_CameraCut; }

  protected:
    void OnEnable() override;
    void LateUpdate() override;

  private:
    struct Blend {
        bool active = false;
        CameraPose from;
        float elapsed = 0;
        float duration = 0;
    };

    Transient<Ref<RigCamera>> m_Shown;
    Transient<bool> m_Fresh;
    Transient<Blend> m_Blending;
    Transient<ListenerList<void(RigCamera*, RigCamera*)>> m_CameraActivated;
    Transient<ListenerList<void(RigBrain*)>> m_CameraCut;
};

}  // namespace engine
