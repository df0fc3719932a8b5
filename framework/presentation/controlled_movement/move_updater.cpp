/*
 * Runs one movement step by asking a calculator for a velocity and handing it to a mover with the
 * same time step. The three updaters differ only in the engine callback and clock that feed Tick.
 */
#include "framework/presentation/controlled_movement/move_updater.h"

#include <cmath>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/core/player_loop.h"

namespace Kelm::Framework::ControlledMovement {

template <class I>
I* As(engine::Component* component, const char* role) {
    if (component == nullptr)
        return nullptr;
    auto* typed = dynamic_cast<I*>(component);
    if (typed == nullptr)
        throw engine::InvalidCastException(std::string("Specified cast is not valid: the ") + role +
                                           " " + component->GetType().full_name +
                                           " does not implement the interface it needs.");
    return typed;
}
// The template body is visible only in this source file, so an interface used with As elsewhere
// needs its own instantiation here, or linking fails.
template IVelocityCalculator* As<IVelocityCalculator>(engine::Component*, const char*);
template IVelocityMover* As<IVelocityMover>(engine::Component*, const char*);
template IChaseInfo* As<IChaseInfo>(engine::Component*, const char*);

void MoveUpdater::Tick(float deltaTime) {
    IVelocityCalculator* calculator =
        As<IVelocityCalculator>(m_VelocityCalculator.Get(), "velocity calculator");
    // The calculator is cast before this test, so one of the wrong kind throws even on a zero
    // step, while a mover of the wrong kind throws only once a step would run.
    if (calculator == nullptr || deltaTime == 0 || std::isnan(deltaTime))
        return;
    IVelocityMover* mover = As<IVelocityMover>(m_VelocityMover.Get(), "velocity mover");
    if (mover == nullptr)
        return;
    mover->MoveByVelocity(calculator->GetVelocity(deltaTime), deltaTime);
}

void FixedRateMoveUpdater::FixedUpdate() {
    Tick(engine::Time::FixedDeltaTime());
}

void FrameRateMoveUpdater::Update() {
    Tick(engine::Time::DeltaTime());
}

void LateMoveUpdater::LateUpdate() {
    Tick(engine::Time::DeltaTime());
}

}  // namespace Kelm::Framework::ControlledMovement
