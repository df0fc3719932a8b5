/*
 * Drives a noise stage on the linked camera's rig camera. Each Shake overload ends in the one with
 * three parameters, which finds the rig camera on first use, adds to the shared m_CurrentDuration
 * and starts the Shaking routine if none runs. That routine waits out the total, then silences the
 * noise.
 */
#include "framework/presentation/camera_switching/camera_shaker.h"

#include "engine/core/log.h"
#include "engine/core/player_loop.h"

namespace Kelm::Framework::CameraSwitching {

void CameraShaker::AddActions(GenericEventSystem::ActionList list) {
    EventableBehaviour::AddActions(list);
    using Full = void (CameraShaker::*)(float, const ShakeData&, bool);
    list.Add(engine::Bind<static_cast<void (CameraShaker::*)()>(&CameraShaker::Shake)>(this));
    list.Add(engine::Bind<static_cast<void (CameraShaker::*)(float)>(&CameraShaker::Shake)>(this));
    list.Add(engine::Bind<static_cast<Full>(&CameraShaker::Shake)>(this));
    list.Add(engine::Bind<static_cast<Full>(&CameraShaker::Shake)>(this));
}

void CameraShaker::Shake() {
    Shake(m_Duration, m_ShakeData, false);
}

void CameraShaker::Shake(float duration) {
    Shake(duration, m_ShakeData, false);
}

void CameraShaker::Shake(const ShakeData& shakeData, bool overrideCurrentShake) {
    Shake(m_Duration, shakeData, overrideCurrentShake);
}

void CameraShaker::Shake(float duration, const ShakeData& shakeData, bool overrideCurrentShake) {
    // The rig camera is looked up once and kept until it is gone. A failed lookup returns before
    // any duration is added, so a later call simply tries again.
    if (!*m_VirtualCamera) {
        VirtualCamera* camera = m_Camera ? m_Camera->LinkedObject() : nullptr;
        engine::RigCamera* rig = camera != nullptr
                                     ? camera->GetSceneObject()->GetComponent<engine::RigCamera>()
                                     : nullptr;
        if (rig == nullptr) {
            engine::Log::Error(
                "The specified camera has no rig virtual camera, so it can not be shaken.", this);
            return;
        }
        m_VirtualCamera = engine::Ref<engine::RigCamera>(rig);
        m_Shaker = engine::Ref<engine::RigNoise>(rig->AddNoise());
    }
    engine::RigNoise* noise = m_Shaker->Get();
    if (noise == nullptr) {
        // The stage was removed since: the camera gets a new one.
        noise = (*m_VirtualCamera)->AddNoise();
        m_Shaker = engine::Ref<engine::RigNoise>(noise);
    }
    // Added before the routine starts, as its loop reads the total. A 0.3 second shake joined by
    // another 0.3 at 0.2 seconds ends 0.6 seconds after the first began.
    m_CurrentDuration = *m_CurrentDuration + duration;
    if (!IsShaking()) {
        Copy(shakeData, *noise);
        m_Shaking = StartRoutine(Shaking());
    } else if (overrideCurrentShake) {
        Copy(shakeData, *noise);
    }
}

void CameraShaker::Copy(const ShakeData& data, engine::RigNoise& noise) {
    noise.m_NoiseProfile = data.noiseProfile;
    noise.m_PivotOffset = data.pivotOffset;
    noise.m_AmplitudeGain = data.amplitudeGain;
    noise.m_FrequencyGain = data.frequencyGain;
}

engine::Routine CameraShaker::Shaking() {
    m_StartTime = engine::Time::GameTime();
    // The total is read anew each frame, which is how a later Shake lengthens the running one.
    while (engine::Time::GameTime() - *m_StartTime < *m_CurrentDuration)
        co_await engine::NextFrame();
    // The stage stays on the camera with its profile; zero gains are what end the movement.
    if (engine::RigNoise* noise = m_Shaker->Get()) {
        noise->m_AmplitudeGain = 0;
        noise->m_FrequencyGain = 0;
    }
    m_Shaking = engine::RoutineHandle();
    // Without this reset the next shake would also last for the time already used up.
    m_CurrentDuration = 0;
}

void CameraShaker::OnEnable() {
    m_CurrentDuration = 0;
}

void CameraShaker::OnDisable() {
    m_Shaking = engine::RoutineHandle();
}

}  // namespace Kelm::Framework::CameraSwitching
