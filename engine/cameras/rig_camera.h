#pragma once
// The camera rig's virtual cameras: each describes a pose that the brain (rig_brain.h) can show.
// A rig camera places itself behind its follow target (at m_FollowOffset) and turns toward its
// look-at target; without targets its own transform is the pose. A noise stage on the same object
// adds a wobble (shakes) to the pose it shows.
//
// The live camera is the enabled rig camera on an active object with the highest priority; among
// equals the one activated (enabled) last. So switching a camera's object on makes it live.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/transient.h"

namespace engine {

struct CameraPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
};

// How a noise stage moves a camera: per axis, sine waves of an amplitude (world units for
// position, degrees for rotation) and a frequency (cycles per second).
class NoiseProfile : public DataAsset {
  public:
    glm::vec3 m_PositionAmplitude{0.0f};
    glm::vec3 m_PositionFrequency{1.0f};
    glm::vec3 m_RotationAmplitude{0.0f};
    glm::vec3 m_RotationFrequency{1.0f};
};

// The noise stage of a rig camera. The gains scale the profile: amplitude 0 mutes it, frequency
// 0 freezes it. The rotation turns the camera about the pivot offset (camera space).
class RigNoise : public Behaviour {
  public:
    Ref<NoiseProfile> m_NoiseProfile;
    glm::vec3 m_PivotOffset{0.0f};
    float m_AmplitudeGain = 1;
    float m_FrequencyGain = 1;

    NoiseProfile* Profile() const { return m_NoiseProfile.Get(); }
    void SetProfile(NoiseProfile* profile) { m_NoiseProfile = profile; }

    // Moves the noise's own clock on by deltaTime x the frequency gain.
    void Advance(float deltaTime);
    // The pose with the noise of the current clock added (the pose itself without a profile, or
    // while the stage is disabled).
    CameraPose Apply(const CameraPose& pose) const;

  private:
    Transient<double> m_Time;
};

class RigCamera : public Behaviour {
  public:
    int m_Priority = 10;
    Ref<Transform> m_Follow;
    Ref<Transform> m_LookAt;
    glm::vec3 m_FollowOffset{0, 0, -10};

    int Priority() const { return m_Priority; }
    void SetPriority(int priority) { m_Priority = priority; }
    Transform* Follow() const { return m_Follow.Get(); }
    void SetFollow(Transform* target) { m_Follow = target; }
    Transform* LookAt() const { return m_LookAt.Get(); }
    void SetLookAt(Transform* target) { m_LookAt = target; }

    // The noise stage on this object, if any; AddNoise adds one when there is none.
    RigNoise* Noise() const { return GetComponent<RigNoise>(); }
    RigNoise* AddNoise();

    // Places the camera's transform after its targets and returns the pose it shows, noise
    // included.
    CameraPose UpdateState();
    bool IsLive() const;

    // The live camera now, or null.
    static RigCamera* Live();
    // The enabled rig cameras, in the order they were enabled.
    static const std::vector<RigCamera*>& Enabled();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Transient<long> m_ActivationStamp;
};

}  // namespace engine
