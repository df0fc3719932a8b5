/*
 * Checks each listed easing curve at three inner fractions, at both ends and outside the range,
 * then pins which curve is the default.
 */
#include "engine/animation/ease.h"

#include <gtest/gtest.h>

namespace engine_test {
namespace {

using engine::Ease;

struct EaseCase {
    Ease ease;
    // Expected results at fractions 0.25, 0.5 and 0.75; for OutQuad at 0.25 that is 1 - 0.75 *
    // 0.75 = 0.4375.
    float quarter, half, threeQuarters;
};

TEST(EaseTest, CurvesAtFixedPoints) {
    const EaseCase cases[] = {
        {Ease::Linear, 0.25f, 0.5f, 0.75f},
        {Ease::InQuad, 0.0625f, 0.25f, 0.5625f},
        {Ease::OutQuad, 0.4375f, 0.75f, 0.9375f},
        {Ease::InOutQuad, 0.125f, 0.5f, 0.875f},
        {Ease::InSine, 0.0761205f, 0.2928932f, 0.6173166f},
        {Ease::OutSine, 0.3826834f, 0.7071068f, 0.9238795f},
        {Ease::InOutSine, 0.1464466f, 0.5f, 0.8535534f},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        // The ends are compared exactly; the inner points need a tolerance because the sine rows
        // are rounded to seven decimals.
        EXPECT_EQ(engine::Evaluate(c.ease, 0), 0);
        EXPECT_NEAR(engine::Evaluate(c.ease, 0.25f), c.quarter, 1e-6);
        EXPECT_NEAR(engine::Evaluate(c.ease, 0.5f), c.half, 1e-6);
        EXPECT_NEAR(engine::Evaluate(c.ease, 0.75f), c.threeQuarters, 1e-6);
        EXPECT_EQ(engine::Evaluate(c.ease, 1), 1);
        // Outside the range the fraction is clamped.
        EXPECT_EQ(engine::Evaluate(c.ease, -1), 0);
        EXPECT_EQ(engine::Evaluate(c.ease, 2), 1);
    }
    EXPECT_EQ(engine::kDefaultEase, Ease::OutQuad);
}

}  // namespace
}  // namespace engine_test
