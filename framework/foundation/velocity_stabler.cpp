#include "framework/foundation/velocity_stabler.h"

#include "engine/maths.h"
#include "engine/player_loop.h"

namespace Kelm::Framework::Utilities {

glm::vec2 VelocityStabler::StablingForce(const glm::vec2& velocity, float mass) const {
    const float speed = glm::length(velocity);
    const glm::vec2 direction = engine::Normalized(velocity);
    // A zero (or NaN) time would give an infinite force and corrupt the body.
    const float time = m_StablingTime > 0 ? m_StablingTime : engine::Time::FixedDeltaTime();
    if (speed < m_MinSpeed - m_SpeedTolerance)
        return direction * mass * (m_MinSpeed - speed) / time;
    if (speed > m_MaxSpeed + m_SpeedTolerance)
        return -direction * mass * (speed - m_MaxSpeed) / time;
    return glm::vec2(0.0f);
}

}  // namespace Kelm::Framework::Utilities
