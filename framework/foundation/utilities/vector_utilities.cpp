#include "framework/foundation/utilities/vector_utilities.h"

#include <algorithm>
#include <cmath>

namespace Kelm::Framework::Utilities {

glm::vec3 VectorUtilities::GetUpwardPrependicular(const glm::vec3& v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        return glm::vec3(0.0f);
    if (v.y == 0)
        return glm::vec3(0.0f, 1.0f, 0.0f);
    if (v.x == 0 && v.z == 0)
        return glm::vec3(0.0f);

    // The direction (-x*y, x*x + z*z, -y*z) has the length h * |v| with h = |(x, z)|, so the unit
    // vector is (-(x/h)*y, h, -(z/h)*y) / |v|. Worked out this way, after bringing v to a largest
    // component of 1, no square overflows for long vectors or vanishes for short ones. For z = 0
    // it is (-sign(x)*y, |x|, 0) / |v|, for x = 0 (0, |z|, -sign(z)*y) / |v|.
    const float largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    const glm::vec3 s = v / largest;
    const float h = std::hypot(s.x, s.z);
    const float length = std::hypot(h, s.y);
    return glm::vec3(-(s.x / h) * s.y, h, -(s.z / h) * s.y) / length;
}

}  // namespace Kelm::Framework::Utilities
