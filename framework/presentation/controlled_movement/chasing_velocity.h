#pragma once
// Chasing along one straight direction: the speed grows with the distance to the chasee along an
// authored curve, and keeps pace with a chasee that runs away faster than the speed cap; and the
// position providers that predict a chased object moving on a path tween or a 2D body.
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/tween_animation.h"
#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "engine/data/curve.h"
#include "engine/physics/rigidbody_2d.h"
#include "framework/presentation/controlled_movement/move_updater.h"

namespace Kelm::Framework::ControlledMovement {

// sign(v): +1 for v >= 0, -1 otherwise.
float Sign(float v);
// The vector projected on the direction, as a length with the sign of its dot product with the
// direction (0 for a direction of squared length below 1e-10).
float Along(const glm::vec3& v, const glm::vec3& direction);

class ChasingVelocityCalculator : public engine::Behaviour, public IVelocityCalculator {
  public:
    // InvalidCastException when the field is not an IChaseInfo.
    IChaseInfo* Chaser() const { return As<IChaseInfo>(m_Chaser.Get(), "chaser"); }
    IChaseInfo* Chasee() const { return As<IChaseInfo>(m_Chasee.Get(), "chasee"); }

    engine::Ref<engine::Component> m_Chaser;
    engine::Ref<engine::Component> m_Chasee;

  protected:
    ChasingVelocityCalculator() = default;
};

class RangeDistanceChasingVelocity : public ChasingVelocityCalculator {
  public:
    // Distances and speeds are taken by absolute value.
    float m_MinSpeed = 1;
    float m_MaxDistanceSpeed = 3;
    float m_MinSpeedDistance = 2;
    float m_MaxDistance = 5;
    // Speed blend (output) per distance ratio (input); at least one key.
    engine::Curve m_SpeedPerDistanceEase = engine::Curve::Linear(0, 0, 1, 1);

  protected:
    RangeDistanceChasingVelocity() = default;
};

class StraightRangeDistanceChasingVelocity : public RangeDistanceChasingVelocity {
  public:
    // Zero without a chaser or chasee.
    glm::vec3 GetVelocity(float deltaTime) override;

    glm::vec3 m_Direction{1, 0, 0};
    // The slope used beyond the curve's last key.
    float m_OutOfFrameSpeedPerDistanceRatio = 1;

  protected:
    // The curve's keys are copied here: later edits of the curve are not seen.
    void Awake() override;

  private:
    float Blend(float ratio) const;

    engine::Transient<engine::Curve> m_SpeedEaseKeyFrames;
    engine::Transient<bool> m_Copied;
};

// An object moving on a path animation: where it will be after a time, by the path's easing.
class PathChaseInfo : public engine::Behaviour, public IChaseInfo {
  public:
    engine::Transform* Transform() const override;
    glm::vec3 GetPosition(float elapsedTime) override;

    engine::Ref<engine::PathAnimation> m_Path;
};

// A 2D body: where its velocity takes it after a time (z stays).
class Body2DChaseInfo : public engine::Behaviour, public IChaseInfo {
  public:
    engine::Transform* Transform() const override;
    glm::vec3 GetPosition(float elapsedTime) override;

    engine::Ref<engine::Rigidbody2D> m_Rigidbody;
};

}  // namespace Kelm::Framework::ControlledMovement
