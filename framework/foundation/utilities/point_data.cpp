/*
 * Each constructor copies the given parts into the members unchanged; the rotation is not
 * normalised, so it keeps whatever length the caller passes.
 */
#include "framework/foundation/utilities/point_data.h"

namespace Kelm::Framework::Utilities {

PointData::PointData(const glm::vec3& position, const glm::quat& rotation)
    : m_Position(position), m_Rotation(rotation) {}

TransformData::TransformData(const glm::vec3& position, const glm::quat& rotation,
                             const glm::vec3& scale)
    : m_Position(position), m_Rotation(rotation), m_Scale(scale) {}

}  // namespace Kelm::Framework::Utilities
