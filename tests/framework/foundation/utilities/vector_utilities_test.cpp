/*
 * Checks a function that returns the unit vector perpendicular to its input and pointing as far up
 * (+y) as possible. One test compares exact answers, one checks only the properties that define
 * such a vector, and one pins the zero result for NaN and infinite input. The tests share no
 * state, so their order does not matter.
 */
#include "framework/foundation/utilities/vector_utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/text.h"

namespace {

using Kelm::Framework::Utilities::VectorUtilities;

struct PerpendicularCase {
    glm::vec3 v;
    glm::vec3 expected;
};

TEST(VectorUtilities, UpwardPerpendicular) {
    // The expected values come from removing from up (0, 1, 0) its part along v and normalizing
    // the rest. For v = (2, -1, 3), v·v is 14 and the rest is (2, 13, 3) / 14, whose direction has
    // length sqrt(182) before scaling, hence r182.
    const float r2 = 1.0f / std::sqrt(2.0f);
    const float r6 = 1.0f / std::sqrt(6.0f);
    const float r182 = 1.0f / std::sqrt(182.0f);
    const std::vector<PerpendicularCase> cases = {
        // Horizontal: straight up.
        {{1, 0, 0}, {0, 1, 0}},
        {{-3, 0, 2}, {0, 1, 0}},
        {{0, 0, 0}, {0, 1, 0}},
        // Vertical: no most upward perpendicular.
        {{0, 5, 0}, {0, 0, 0}},
        {{0, -3, 0}, {0, 0, 0}},
        // z = 0 and x = 0.
        {{1, 1, 0}, {-r2, r2, 0}},
        {{-1, 1, 0}, {r2, r2, 0}},
        {{2, -2, 0}, {r2, r2, 0}},
        {{0, 1, 1}, {0, r2, -r2}},
        {{0, 1, -1}, {0, r2, r2}},
        // General.
        {{1, 1, 1}, {-r6, 2 * r6, -r6}},
        {{2, -1, 3}, {2 * r182, 13 * r182, 3 * r182}},
        // Lengths whose squares overflow or vanish in float.
        {{1e30f, 1e30f, 0}, {-r2, r2, 0}},
        {{1e-30f, 1e-30f, 1e-30f}, {-r6, 2 * r6, -r6}},
        {{3e38f, 3e38f, 3e38f}, {-r6, 2 * r6, -r6}},
    };
    for (const PerpendicularCase& c : cases) {
        const glm::vec3 result = VectorUtilities::GetUpwardPrependicular(c.v);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(result[i], c.expected[i], 1e-6f) << engine::ToText(c.v) << " [" << i << "]";
    }
}

TEST(VectorUtilities, UpwardPerpendicularIsAnUpwardUnitPerpendicular) {
    const std::vector<glm::vec3> vectors = {
        {0.3f, 0.7f, -0.2f}, {-5, -2, 8}, {1e-3f, 50, 1e-3f}, {7, 1e-4f, -7}, {-0.5f, -9, 0.25f}};
    for (const glm::vec3& v : vectors) {
        const glm::vec3 p = VectorUtilities::GetUpwardPrependicular(v);
        EXPECT_NEAR(glm::length(p), 1.0f, 1e-6f) << engine::ToText(v);
        // Dividing by the length of v bounds the cosine of the angle, so the tolerance means the
        // same for long and short vectors.
        EXPECT_NEAR(glm::dot(p, v) / glm::length(v), 0.0f, 1e-5f) << engine::ToText(v);
        EXPECT_GT(p.y, 0.0f) << engine::ToText(v);
    }
}

TEST(VectorUtilities, NonFiniteVectorHasNoPerpendicular) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The comparison is exact, and a NaN component in the result would fail it because NaN equals
    // nothing.
    for (const glm::vec3& v :
         {glm::vec3(nan, 1, 0), glm::vec3(1, inf, 1), glm::vec3(-inf, 1, 0), glm::vec3(0, nan, 0)})
        EXPECT_EQ(VectorUtilities::GetUpwardPrependicular(v), glm::vec3(0.0f)) << engine::ToText(v);
}

}  // namespace
