#include "engine/cameras/rig_brain.h"

#include <vector>

#include "engine/core/player_loop.h"
#include "engine/math/maths.h"

namespace engine {

void RigBrain::OnEnable() {
    // A brain switched on starts without a shown camera, so the next camera it shows is a cut.
    m_Shown = Ref<RigCamera>();
    m_Fresh = true;
    m_Blending = Blend();
}

void RigBrain::LateUpdate() {
    const float deltaTime = m_IgnoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    // Noise clocks and targets of every enabled camera move on, live or not, so a camera blended
    // to is already in place.
    const std::vector<RigCamera*> cameras = RigCamera::Enabled();
    RigCamera* live = RigCamera::Live();
    CameraPose livePose;
    for (RigCamera* camera : cameras) {
        if (RigNoise* noise = camera->Noise())
            noise->Advance(deltaTime);
        const CameraPose pose = camera->UpdateState();
        if (camera == live)
            livePose = pose;
    }
    Transform* transform = GetTransform();
    const CameraPose shown{transform->Position(), transform->Rotation()};
    bool changed = false;
    bool cut = false;
    RigCamera* previous = m_Shown->Get();
    if (live != previous) {
        changed = live != nullptr;
        cut = *m_Fresh || previous == nullptr || !(m_DefaultBlend > 0);
        m_Shown = Ref<RigCamera>(live);
        m_Blending = Blend();
        if (changed && !cut)
            m_Blending = Blend{true, shown, 0, m_DefaultBlend};
    } else if (m_Blending->active) {
        m_Blending->elapsed += deltaTime;
    }
    m_Fresh = false;
    if (live != nullptr) {
        CameraPose pose = livePose;
        Blend& blend = *m_Blending;
        if (blend.active) {
            const float t = Evaluate(m_BlendEase, blend.elapsed / blend.duration);
            pose.position = LerpUnclamped(blend.from.position, livePose.position, t);
            pose.rotation = Slerp(blend.from.rotation, livePose.rotation, t);
            if (blend.elapsed >= blend.duration)
                blend.active = false;
        }
        transform->SetPositionAndRotation(pose.position, pose.rotation);
    }
    if (changed) {
        m_CameraActivated->Invoke(live, previous);
        if (cut)
            m_CameraCut->Invoke(this);
    }
}

}  // namespace engine
