#pragma once
// Direction helpers on 3D vectors.
#include <glm/glm.hpp>

namespace Kelm::Framework::Utilities {

class VectorUtilities {
  public:
    VectorUtilities() = delete;

    // The unit vector perpendicular to v that points most upward: (0, 1, 0) when v is
    // horizontal (y = 0); the zero vector when v is vertical (x = z = 0) or has a non-finite
    // component, since then no direction is the most upward one.
    static glm::vec3 GetUpwardPrependicular(const glm::vec3& v);
};

}  // namespace Kelm::Framework::Utilities
