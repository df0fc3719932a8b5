#pragma once
// Shakes a camera through its rig camera's noise stage. Durations add up: a shake asked for
// while one runs lengthens it, counted from the start of the first.
#include "engine/cameras/rig_camera.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transient.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/presentation/camera_switching/virtual_camera.h"

namespace Kelm::Framework::CameraSwitching {

struct ShakeData {
    engine::Ref<engine::NoiseProfile> noiseProfile;
    glm::vec3 pivotOffset{0.0f};  // camera space
    float amplitudeGain = 1;      // 1 normal, 0 mutes
    float frequencyGain = 1;      // 1 normal
};

class CameraShaker : public GenericEventSystem::EventableBehaviour {
  public:
    // [0] Shake(), [1] Shake(float duration), [2] and [3] Shake(float duration, ShakeData,
    // bool overrideCurrentShake).
    void AddActions(GenericEventSystem::ActionList list) override;

    // The default duration and data, without override.
    void Shake();
    // The default data, without override.
    void Shake(float duration);
    void Shake(const ShakeData& shakeData, bool overrideCurrentShake);
    // Adds duration to the current shake; a new shake takes the data, a running one only with
    // overrideCurrentShake.
    void Shake(float duration, const ShakeData& shakeData, bool overrideCurrentShake);

    const ShakeData& GetShakeData() const { return m_ShakeData; }
    float Duration() const { return m_Duration; }
    bool IsShaking() const { return m_Shaking->IsRunning(); }
    float CurrentDuration() const { return m_CurrentDuration; }

    // Authored.
    engine::Ref<VirtualCameraAssetLink> m_Camera;
    ShakeData m_ShakeData;
    float m_Duration = 0.3f;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine Shaking();
    static void Copy(const ShakeData& data, engine::RigNoise& noise);

    engine::Transient<engine::RoutineHandle> m_Shaking;
    engine::Transient<engine::Ref<engine::RigCamera>> m_VirtualCamera;
    engine::Transient<engine::Ref<engine::RigNoise>> m_Shaker;
    engine::Transient<float> m_CurrentDuration;
    engine::Transient<float> m_StartTime;
};

}  // namespace Kelm::Framework::CameraSwitching
