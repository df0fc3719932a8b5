#pragma once
// Velocity-driven movement in three roles combined in authored data: a velocity calculator says
// how fast to move this tick, a velocity mover applies that velocity, and a move updater ticks
// the pair at its rate (physics steps, frames, or late in each frame).
#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "framework/foundation/values/multiple_activator.h"

namespace Kelm::Framework::ControlledMovement {

class IVelocityCalculator {
  public:
    virtual ~IVelocityCalculator() = default;
    virtual glm::vec3 GetVelocity(float deltaTime) = 0;
};

class IVelocityMover {
  public:
    virtual ~IVelocityMover() = default;
    virtual void MoveByVelocity(const glm::vec3& velocity, float deltaTime) = 0;
};

// Where a chased (or chasing) object is, and where it will be.
class IChaseInfo {
  public:
    virtual ~IChaseInfo() = default;
    virtual engine::Transform* Transform() const = 0;
    // The position predicted elapsedTime seconds from now (0: now).
    virtual glm::vec3 GetPosition(float elapsedTime) = 0;
};

// The component a field names, as the interface it must implement; null when unset and
// InvalidCastException when it is another kind of component.
template <class I>
I* As(engine::Component* component, const char* role);

class MoveUpdater : public engine::Behaviour, public Activation::IActivatable {
  public:
    // Whether the component is enabled (a disabled updater does not tick).
    bool IsActivated() const override { return Enabled(); }
    void Activate(bool isActivated) override { SetEnabled(isActivated); }

    // Nothing without a calculator or mover, or for a step of 0 or not a number.
    void Tick(float deltaTime);

    engine::Ref<engine::Component> m_VelocityCalculator;  // an IVelocityCalculator
    engine::Ref<engine::Component> m_VelocityMover;       // an IVelocityMover

  protected:
    MoveUpdater() = default;
};

// Each physics step, with the fixed time step.
class FixedRateMoveUpdater : public MoveUpdater {
  protected:
    void FixedUpdate() override;
};

// Each frame, with the frame time step.
class FrameRateMoveUpdater : public MoveUpdater {
  protected:
    void Update() override;
};

// Late in each frame, with the frame time step.
class LateMoveUpdater : public MoveUpdater {
  protected:
    void LateUpdate() override;
};

}  // namespace Kelm::Framework::ControlledMovement
