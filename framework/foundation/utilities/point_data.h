#pragma once
// Plain pose records that authored data stores: a point (position and rotation) and a whole
// transform (with scale). A default record is the identity pose at the origin.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Kelm::Framework::Utilities {

struct PointData {
    glm::vec3 m_Position{0.0f};
    glm::quat m_Rotation{1.0f, 0.0f, 0.0f, 0.0f};

    PointData() = default;
    PointData(const glm::vec3& position, const glm::quat& rotation);
};

struct TransformData {
    glm::vec3 m_Position{0.0f};
    glm::quat m_Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_Scale{1.0f};

    TransformData() = default;
    TransformData(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);
};

}  // namespace Kelm::Framework::Utilities
