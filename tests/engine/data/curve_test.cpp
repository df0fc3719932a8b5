/*
 * Tests Curve, which interpolates between keys with cubic Hermite segments and holds the end
 * values outside them. Named builds the sample curves and the table evaluates them at chosen
 * times. The later tests cover how keys are ordered and what happens to keys that aren't finite:
 * they stay in the list but take no part in evaluation.
 */
#include "engine/data/curve.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/log.h"

#include "engine/core/exceptions.h"

namespace {
using engine::Curve;
using engine::CurveKey;

const float kInf = std::numeric_limits<float>::infinity();

struct Sample {
    const char* curve;
    float time;
    float value;
};

// Builds a new curve on each call, so samples can't affect each other. An unknown name throws, so
// a misspelt table entry fails instead of testing an empty curve.
Curve Named(const std::string& name) {
    if (name == "empty")
        return Curve();
    // The last two arguments are the arriving and leaving tangents. With one key they have no
    // effect, and the value is 7 at every time.
    if (name == "single")
        return Curve({CurveKey(2, 7, 5, 5)});
    if (name == "linear")
        return Curve::Linear(0, 0, 1, 1);
    // Smoothstep is 3s² - 2s³, so at 0.25 the value is 0.1875 - 0.03125 = 0.15625.
    if (name == "flatEnds")  // zero tangents: smoothstep from 0 to 1
        return Curve({CurveKey(0, 0), CurveKey(1, 1)});
    if (name == "sloped")  // from (0, 0) leaving at slope 1 to (2, 4) arriving at slope 3
        return Curve({CurveKey(0, 0, 0, 1), CurveKey(2, 4, 3, 0)});
    if (name == "three")
        return Curve({CurveKey(0, 0), CurveKey(1, 10), CurveKey(3, 20)});
    if (name == "step")  // an infinite tangent holds the earlier value
        return Curve({CurveKey(0, 1, 0, kInf), CurveKey(1, 5)});
    // The middle segment has zero length. At time 1 exactly the later key wins, giving 5.
    if (name == "jump")  // two keys at one time: a jump from 0 to 5 at time 1
        return Curve({CurveKey(0, 0), CurveKey(1, 0), CurveKey(1, 5), CurveKey(2, 5)});
    throw std::logic_error(name);
}

TEST(Curve, EvaluatesAsCubicHermiteClampedOutsideItsKeys) {
    const Sample samples[] = {
        {"empty", -1, 0},
        {"empty", 3, 0},
        {"single", -100, 7},
        {"single", 2, 7},
        {"single", 100, 7},
        {"linear", -1, 0},
        {"linear", 0.25f, 0.25f},
        {"linear", 2, 1},
        {"flatEnds", 0.5f, 0.5f},
        {"flatEnds", 0.25f, 0.15625f},
        {"flatEnds", 0.75f, 0.84375f},
        // dt 2, m0 2, m1 6 at s 0.5: 0.5*0 + 0.125*2 + 0.5*4 - 0.125*6
        {"sloped", 1, 1.5f},
        {"sloped", 0, 0},
        {"sloped", 2, 4},
        {"three", 1, 10},
        {"three", 2, 15},
        {"three", 0.5f, 5},
        {"three", 5, 20},
        {"step", 0.99f, 1},
        {"step", 1, 5},
        {"jump", 0.999f, 0},
        {"jump", 1, 5},
        {"jump", 1.5f, 5},
    };
    for (const Sample& s : samples)
        EXPECT_FLOAT_EQ(Named(s.curve).Evaluate(s.time), s.value) << s.curve << " at " << s.time;
    // A NaN time compares false with every key, so it has to come out as NaN rather than be
    // clamped to either end.
    EXPECT_TRUE(std::isnan(Named("three").Evaluate(std::numeric_limits<float>::quiet_NaN())));
}

// AddKey returns the index at which the key landed. After 1.5, -1 and 9 are added the times are
// -1, 0, 1, 1.5, 2, 9, so a second key at 1 goes to index 3.
TEST(Curve, KeepsKeysInTimeOrder) {
    Curve curve({CurveKey(2, 20), CurveKey(0, 0), CurveKey(1, 10)});
    ASSERT_EQ(curve.Length(), 3);
    EXPECT_EQ(curve[0].time, 0);
    EXPECT_EQ(curve[2].time, 2);
    EXPECT_EQ(curve.AddKey(1.5f, 15), 2);
    EXPECT_EQ(curve.AddKey(-1, -10), 0);
    EXPECT_EQ(curve.AddKey(9, 90), 5);
    EXPECT_EQ(curve.AddKey(1, 11), 3);  // after the key of equal time
    curve.RemoveKey(0);
    EXPECT_EQ(curve[0].time, 0);
    // Length() is one past the last valid index. Removing and indexing report a bad index with
    // different exception types.
    EXPECT_THROW(curve.RemoveKey(curve.Length()), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(curve[-1], engine::IndexOutOfRangeException);
}

// NaN has no place in an ordering by time, so such a key is put behind the real ones. Evaluation
// past the end then clamps to the key at time 1, and a curve holding only NaN keys acts like an
// empty one.
TEST(Curve, KeysWithoutARealTimeAreIgnored) {
    Curve curve(
        {CurveKey(std::numeric_limits<float>::quiet_NaN(), 99), CurveKey(0, 0), CurveKey(1, 2)});
    EXPECT_TRUE(std::isnan(curve[2].time));
    EXPECT_FLOAT_EQ(curve.Evaluate(5), 2);
    Curve onlyNaN({CurveKey(std::numeric_limits<float>::quiet_NaN(), 99)});
    EXPECT_EQ(onlyNaN.Evaluate(0), 0);
}

// Keys at infinity used to make every segment NaN (an infinite length times a zero tangent).
TEST(Curve, KeysAtInfinityAreLoggedAndIgnored) {
    struct Case {
        const char* name;
        CurveKey key;
    };
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"time +inf", CurveKey(kInf, 7)},
        {"time -inf", CurveKey(-kInf, 7)},
        {"value inf", CurveKey(0.5f, kInf)},
        {"value NaN", CurveKey(0.5f, kNaN)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created before the curve so that it catches errors from the constructor, and anew for
        // each case so that the counts start at zero.
        engine::CapturingLogSink log;
        Curve curve({c.key, CurveKey(0, 0, 0, 2), CurveKey(1, 2, 2, 0)});
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_EQ(curve.Length(), 3);
        for (float t : {-10.0f, 0.0f, 0.25f, 0.5f, 1.0f, 10.0f}) {
            EXPECT_FALSE(std::isnan(curve.Evaluate(t))) << t;
        }
        EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 1.0f);
        Curve added({CurveKey(0, 0), CurveKey(1, 2)});
        added.AddKey(c.key);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
        // An ignored key goes last whatever its time: minus infinity and 0.5 both end up at index
        // 2, behind the key at time 1.
        EXPECT_EQ(added[2].time, c.key.time);
        EXPECT_FLOAT_EQ(added.Evaluate(10), 2);
    }
    // A NaN tangent makes its segments steps, as an infinite one does.
    engine::CapturingLogSink log;
    Curve tangent({CurveKey(0, 1, 0, kNaN), CurveKey(1, 5)});
    // The bad tangent is logged, yet the key itself stays in use, since its time and value are
    // finite.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(tangent.Evaluate(0.5f), 1);
}

}  // namespace
