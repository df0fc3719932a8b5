/*
 * Keeps the list of enabled rig cameras, picks the live one and computes poses from targets and
 * sine-wave noise. UpdateState moves the camera's transform, then passes the pose through the
 * noise stage. That stage reads a clock which only Advance moves, so Advance must run before
 * UpdateState for the pose to show the new time.
 */
#include "engine/cameras/rig_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/static_state.h"
#include "engine/math/maths.h"

namespace engine {

namespace {
struct Registry {
    std::vector<RigCamera*> enabled;
    long stamps = 0;
};
Registry& Reg() {
    static Registry registry;
    return registry;
}
const bool kRegistered = StaticState::Register("engine.RigCamera", [] { Reg().stamps = 0; });

// Each axis runs its own phase, so that the three do not move in step.
constexpr float kAxisPhase[3] = {0.0f, 2.1f, 4.2f};

// At amplitude 2, frequency 0.5 and time 0.5 the x angle is pi/2, which gives 2. The angle is
// computed in double so that a long-running clock keeps its precision.
glm::vec3 Wave(const glm::vec3& amplitude, const glm::vec3& frequency, double time) {
    glm::vec3 out(0.0f);
    for (int axis = 0; axis < 3; ++axis) {
        const double angle = 2.0 * kPi * frequency[axis] * time + kAxisPhase[axis];
        out[axis] = amplitude[axis] * static_cast<float>(std::sin(angle));
    }
    return out;
}
}  // namespace

void RigNoise::Advance(float deltaTime) {
    // The clock accumulates, so a single infinite or NaN step would spoil all later poses.
    if (std::isfinite(deltaTime) && std::isfinite(m_FrequencyGain))
        m_Time = *m_Time + static_cast<double>(deltaTime) * m_FrequencyGain;
}

CameraPose RigNoise::Apply(const CameraPose& pose) const {
    const NoiseProfile* profile = m_NoiseProfile.Get();
    if (profile == nullptr || !IsActiveAndEnabled())
        return pose;
    const glm::vec3 offset =
        m_AmplitudeGain * Wave(profile->m_PositionAmplitude, profile->m_PositionFrequency, *m_Time);
    const glm::vec3 angles =
        m_AmplitudeGain * Wave(profile->m_RotationAmplitude, profile->m_RotationFrequency, *m_Time);
    const glm::quat turn = Euler(angles);
    CameraPose out;
    // Turning about the pivot moves the camera by (pivot - turn x pivot), in camera space.
    out.position = pose.position + pose.rotation * (offset + m_PivotOffset - turn * m_PivotOffset);
    out.rotation = Normalized(pose.rotation * turn);
    return out;
}

RigNoise* RigCamera::AddNoise() {
    if (RigNoise* noise = Noise())
        return noise;
    return GetSceneObject()->AddComponent<RigNoise>();
}

CameraPose RigCamera::UpdateState() {
    Transform* transform = GetTransform();
    // The offset is added in world axes and does not turn with the target. The move comes first
    // because the look direction starts from the new position.
    if (const Transform* follow = m_Follow.Get())
        transform->SetPosition(follow->Position() + m_FollowOffset);
    if (const Transform* lookAt = m_LookAt.Get()) {
        const glm::vec3 forward = lookAt->Position() - transform->Position();
        // A target at almost the same position gives no usable direction, so the rotation stays as
        // it was.
        if (SqrMagnitude(forward) > kVectorEqualSqr)
            transform->SetRotation(LookRotation(forward));
    }
    // Noise changes only this returned copy; written to the transform, it would add up from frame
    // to frame.
    CameraPose pose{transform->Position(), transform->Rotation()};
    if (const RigNoise* noise = Noise())
        pose = noise->Apply(pose);
    return pose;
}

bool RigCamera::IsLive() const {
    return Live() == this;
}

RigCamera* RigCamera::Live() {
    RigCamera* best = nullptr;
    for (RigCamera* camera : Reg().enabled) {
        // With priorities 10, 20, 20 and stamps 3, 1, 2, the third camera wins.
        if (best == nullptr || camera->m_Priority > best->m_Priority ||
            (camera->m_Priority == best->m_Priority &&
             *camera->m_ActivationStamp > *best->m_ActivationStamp))
            best = camera;
    }
    return best;
}

const std::vector<RigCamera*>& RigCamera::Enabled() {
    return Reg().enabled;
}

void RigCamera::OnEnable() {
    (void)kRegistered;
    m_ActivationStamp = ++Reg().stamps;
    Reg().enabled.push_back(this);
}

void RigCamera::OnDisable() {
    std::vector<RigCamera*>& enabled = Reg().enabled;
    enabled.erase(std::remove(enabled.begin(), enabled.end(), this), enabled.end());
}

}  // namespace engine
