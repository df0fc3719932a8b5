/*
 * Pins down the results of the engine's maths functions: rotations with y up and z forward, angles
 * in degrees, stepping and smoothing towards a target, and conversion to int. Many cases are
 * tables run in a loop, with the input added to the failure message so that a failing row can be
 * found. Rotations are often judged by where they carry an axis, because q and -q describe the
 * same turn and comparing components would tell them apart. Zero vectors, NaN and extreme sizes
 * come up in group after group, since one NaN in a position or rotation would spread through every
 * later step.
 */
#include "engine/math/maths.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/text.h"

namespace {

using engine::Approximately;
using glm::quat;
using glm::vec3;

constexpr vec3 kRight{1, 0, 0};
constexpr vec3 kUp{0, 1, 0};
constexpr vec3 kForward{0, 0, 1};
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The tolerance is absolute and applies to each component, so the default suits values near unit
// size. Angle checks pass 2e-3 because an error in radians grows about 57 times when turned into
// degrees.
void ExpectNear(const vec3& actual, const vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << engine::ToText(actual);
    EXPECT_NEAR(actual.y, expected.y, tolerance) << engine::ToText(actual);
    EXPECT_NEAR(actual.z, expected.z, tolerance) << engine::ToText(actual);
}

bool IsFinite(const quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// --- Handedness and Euler angles ------------------------------------------------------------

TEST(MathsRotation, EulerTurnsFollowTheLeftHandedYUpZForwardAxes) {
    struct Case {
        vec3 euler;
        vec3 input;
        vec3 expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, kForward, kRight},    // yaw right
        {{0, -90, 0}, kForward, -kRight},  // yaw left
        {{90, 0, 0}, kForward, -kUp},      // pitch down
        {{0, 0, 90}, kRight, kUp},         // roll
        {{0, 180, 0}, kForward, -kForward},
        // z applies first, then x, then y: roll turns up into -right, yaw then turns that forward.
        {{0, 90, 90}, kUp, kForward},
        // pitch first turns forward down, yaw leaves down alone.
        {{90, 90, 0}, kForward, -kUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::ToText(c.euler));
        ExpectNear(engine::Euler(c.euler) * c.input, c.expected);
    }
}

TEST(MathsRotation, ToEulerRecoversTheAnglesInZeroTo360) {
    struct Case {
        vec3 euler;
        vec3 expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{45, 400, 0}, {45, 40, 0}},
        {{0, 180, 0}, {0, 180, 0}},
        {{80, 120, 250}, {80, 120, 250}},
        {{-80, 5, 5}, {280, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::ToText(c.euler));
        vec3 angles = engine::ToEuler(engine::Euler(c.euler));
        ExpectNear(angles, c.expected, 2e-3f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(angles[i], 0.0f);
            // A tiny negative angle such as -1e-6 plus 360 rounds to exactly 360, because floats
            // there are about 3e-5 apart. The wrap has to bring that result below 360 too.
            EXPECT_LT(angles[i], 360.0f);
            // Negative zero passes the check for >= 0, so the sign bit is tested on its own.
            EXPECT_FALSE(std::signbit(angles[i]));
        }
    }
}

TEST(MathsRotation, ToEulerStraightUpOrDownStillDescribesTheSameRotation) {
    // At x = +-90 only y + z is defined; the angles returned must rebuild the same rotation.
    const vec3 cases[] = {{90, 30, 20}, {-90, 30, 20}, {90, 0, 0}, {270, 10, 300}, {89.999f, 5, 7}};
    for (const vec3& euler : cases) {
        SCOPED_TRACE(engine::ToText(euler));
        quat q = engine::Euler(euler);
        vec3 angles = engine::ToEuler(q);
        EXPECT_TRUE(std::isfinite(angles.x) && std::isfinite(angles.y) && std::isfinite(angles.z));
        // Near straight up or down a small error in the quaternion becomes a much larger one in
        // the pitch, so a difference of up to 0.05 degrees is accepted as well.
        EXPECT_TRUE(Approximately(engine::Euler(angles), q) ||
                    engine::Angle(engine::Euler(angles), q) < 0.05f)
            << engine::ToText(angles);
    }
}

TEST(MathsRotation, ToEulerOfAnUnnormalisedOrZeroQuaternionIsFinite) {
    // Scaling all four components leaves the rotation the same, so the angles must come out as if
    // the quaternion had unit length.
    vec3 scaled = engine::ToEuler(engine::Euler(10, 20, 30) * 3.0f);
    ExpectNear(scaled, {10, 20, 30}, 2e-3f);
    // glm's quaternion constructor takes w first: this one is all zeros, while quat(1, 0, 0, 0) in
    // the other cases is the identity.
    ExpectNear(engine::ToEuler(quat(0, 0, 0, 0)), {0, 0, 0});
}

// --- Look and from-to rotations -------------------------------------------------------------

TEST(MathsRotation, LookRotationPointsForwardAlongTheDirectionWithUpKeptUp) {
    const vec3 directions[] = {kForward,  kRight,           -kForward,
                               {1, 0, 1}, {0.3f, 0.5f, -2}, {-4, -1, 0}};
    for (const vec3& d : directions) {
        SCOPED_TRACE(engine::ToText(d));
        quat q = engine::LookRotation(d);
        ExpectNear(q * kForward, engine::Normalized(d));
        vec3 up = q * kUp;
        // The up axis stays in the vertical plane through the direction, on the upper side.
        EXPECT_NEAR(glm::dot(q * kRight, kUp), 0.0f, 1e-5f);
        // A right axis that is level also fits a view rolled by half a turn; the sign of up.y
        // rules that one out.
        EXPECT_GT(up.y, 0.0f);
    }
    EXPECT_TRUE(Approximately(engine::LookRotation(kRight), engine::Euler(0, 90, 0)));
}

TEST(MathsRotation, LookRotationDegenerateInput) {
    // A zero direction gives no rotation.
    EXPECT_TRUE(Approximately(engine::LookRotation(vec3(0)), quat(1, 0, 0, 0)));
    // Straight up (parallel to the up vector) still looks along the direction.
    quat up = engine::LookRotation(kUp);
    // Asserting first makes a NaN stop the case here, instead of showing up as three failed
    // components below.
    ASSERT_TRUE(IsFinite(up));
    ExpectNear(up * kForward, kUp);
    // A zero up vector too.
    quat noUp = engine::LookRotation(kRight, vec3(0));
    ASSERT_TRUE(IsFinite(noUp));
    ExpectNear(noUp * kForward, kRight);
}

TEST(MathsRotation, LookRotationWithACustomUpKeepsThatUp) {
    // A point whose up is +x, looking along +z turned half a turn about its up.
    vec3 pointUp = kRight;
    vec3 pointForward = kForward;
    vec3 reversed = engine::AngleAxis(180, pointUp) * pointForward;
    ExpectNear(reversed, -kForward);
    // pointUp is at right angles to the direction, so the up axis can land exactly on it. With a
    // slanted up vector only the part across the direction could be matched.
    quat q = engine::LookRotation(reversed, pointUp);
    ExpectNear(q * kForward, -kForward);
    ExpectNear(q * kUp, kRight);
}

TEST(MathsRotation, FromToRotationTurnsOneDirectionIntoTheOther) {
    struct Case {
        vec3 from, to;
    };
    // The opposite pairs are the hard rows: their cross product is zero and gives no axis, so a
    // perpendicular one has to be chosen some other way. The last row shows that lengths do not
    // matter.
    const Case cases[] = {{kForward, kRight}, {kUp, {1, 1, 1}}, {kForward, -kForward},
                          {kRight, -kRight},  {kUp, -kUp},      {{2, 0, 0}, {0, 0, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::ToText(c.from) + " -> " + engine::ToText(c.to));
        quat q = engine::FromToRotation(c.from, c.to);
        ASSERT_TRUE(IsFinite(q));
        ExpectNear(q * engine::Normalized(c.from), engine::Normalized(c.to));
    }
    // A zero vector gives neither a direction nor an axis, and the answer is the identity rather
    // than NaN.
    EXPECT_TRUE(Approximately(engine::FromToRotation(vec3(0), kRight), quat(1, 0, 0, 0)));
    EXPECT_TRUE(Approximately(engine::AngleAxis(45, vec3(0)), quat(1, 0, 0, 0)));
}

// --- Angles, approximate equality and turning -----------------------------------------------

TEST(MathsAngle, BetweenVectors) {
    struct Case {
        vec3 a, b;
        float degrees;
    };
    const Case cases[] = {
        {kForward, kRight, 90},
        {kForward, -kForward, 180},
        {kForward, {1, 0, 1}, 45},
        {{3, 0, 0}, {0.5f, 0, 0}, 0},
        {kForward, vec3(0), 0},              // no direction: 0, not NaN
        {{1e-9f, 0, 0}, {0, 1e-9f, 0}, 0},   // too short to have a direction
        {{1e20f, 0, 0}, {0, 0, 1e20f}, 90},  // squares overflow float
        {{1e-7f, 0, 0}, {0, 1e-7f, 0}, 90},  // short but valid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::ToText(c.a) + " " + engine::ToText(c.b));
        EXPECT_NEAR(engine::Angle(c.a, c.b), c.degrees, 1e-3f);
    }
}

TEST(MathsAngle, BetweenRotationsIsTheShortTurnAndPreciseForSmallTurns) {
    quat id(1, 0, 0, 0);
    EXPECT_NEAR(engine::Angle(id, engine::Euler(0, 30, 0)), 30, 1e-3f);
    EXPECT_NEAR(engine::Angle(engine::Euler(0, 10, 0), engine::Euler(0, -10, 0)), 20, 1e-3f);
    // 270 degrees one way is 90 the other way, and the smaller turn is reported.
    EXPECT_NEAR(engine::Angle(id, engine::Euler(0, 270, 0)), 90, 1e-3f);
    // An arccosine of the dot product would be too coarse here. The cosine of half this turn is
    // about 0.99999, where one float step of 6e-8 shifts the angle by some 0.0016 degrees, more
    // than the tolerance.
    EXPECT_NEAR(engine::Angle(id, engine::Euler(0, 0.5f, 0)), 0.5f, 1e-3f);
    // q and -q are the same rotation.
    quat q = engine::Euler(20, 40, 60);
    EXPECT_EQ(engine::Angle(q, -q), 0.0f);
    EXPECT_NEAR(engine::Angle(-q, q * engine::Euler(0, 30, 0)), 30, 1e-3f);
}

TEST(MathsApproximately, Floats) {
    struct Case {
        float a, b;
        bool equal;
    };
    // The tolerance grows with the values: at a million, 0.5 is equal and 2 is not, while at 1 a
    // difference of 1e-5 is already too much. Near zero almost nothing is left of it, so 1e-30
    // differs from 0. Two equal infinities need care, since their difference is NaN and would fail
    // a test on the difference alone.
    const Case cases[] = {
        {1, 1, true},       {1, 1 + 1e-7f, true},      {1, 1.00001f, false},    {0, 1e-45f, true},
        {0, 1e-30f, false}, {1e6f, 1e6f + 0.5f, true}, {1e6f, 1e6f + 2, false}, {-1, 1, false},
        {kInf, kInf, true}, {kInf, -kInf, false},      {kNaN, kNaN, false},     {kNaN, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Approximately(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST(MathsApproximately, VectorsWithinOneHundredThousandth) {
    EXPECT_TRUE(Approximately(vec3(1, 2, 3), vec3(1, 2, 3)));
    // The offsets that pass and fail lie on both sides of 1e-5. Floats near 1 are about 1.2e-7
    // apart, so both offsets survive the addition.
    EXPECT_TRUE(Approximately(vec3(1, 2, 3), vec3(1 + 9e-6f, 2, 3)));
    EXPECT_FALSE(Approximately(vec3(1, 2, 3), vec3(1 + 2e-5f, 2, 3)));
    EXPECT_TRUE(Approximately(glm::vec2(5, 5), glm::vec2(5, 5 + 5e-6f)));
    EXPECT_FALSE(Approximately(glm::vec2(5, 5), glm::vec2(5, 5.001f)));
}

TEST(MathsApproximately, RotationsTreatNegatedQuaternionsAsEqual) {
    quat q = engine::Euler(30, 60, 90);
    EXPECT_TRUE(Approximately(q, q));
    EXPECT_TRUE(Approximately(q, -q));
    EXPECT_TRUE(Approximately(q, q * 2.0f));  // scale does not change a rotation
    // The limit lies between 0.05 and 1 degree. The turn loop further down stops on this same
    // comparison.
    EXPECT_TRUE(Approximately(q, q * engine::Euler(0, 0.05f, 0)));
    EXPECT_FALSE(Approximately(q, q * engine::Euler(0, 1, 0)));
}

TEST(MathsRotateTowards, TurnsByAtMostTheStepAndLandsExactlyOnTheTarget) {
    quat from(1, 0, 0, 0);
    quat to = engine::Euler(0, 90, 0);
    quat step = engine::RotateTowards(from, to, 30);
    EXPECT_NEAR(engine::Angle(from, step), 30, 1e-3f);
    EXPECT_NEAR(engine::Angle(step, to), 60, 1e-3f);
    ExpectNear(step * kForward, engine::Euler(0, 30, 0) * kForward);

    quat reached = engine::RotateTowards(from, to, 100);
    // Compared exactly: a step longer than the remaining turn returns the target itself, not a
    // rotation computed to be near it.
    EXPECT_EQ(reached, to);
    EXPECT_EQ(engine::RotateTowards(to, to, 5), to);
    // A step that is not a number leaves the rotation where it was instead of spoiling it.
    EXPECT_EQ(engine::RotateTowards(from, to, kNaN), from);
}

TEST(MathsRotateTowards, TakesTheShortWayEvenForANegatedTarget) {
    quat from = engine::Euler(0, 10, 0);
    // The negated quaternion is the same 50 degree yaw, but its dot product with the start is
    // negative. Blending without flipping the sign would go the long way round; the right answer
    // is 10 + 15 = 25 degrees.
    quat to = -engine::Euler(0, 50, 0);
    quat step = engine::RotateTowards(from, to, 15);
    ExpectNear(step * kForward, engine::Euler(0, 25, 0) * kForward);
}

TEST(MathsRotateTowards, ATurnLoopOfFixedStepsEnds) {
    // A character turning at 130 degrees per second in 60 frames per second: the loop that stops
    // on approximate equality must end, in the expected number of frames.
    quat body = engine::Euler(0, -170, 0);
    const quat target = engine::LookRotation({1, 0, 0.2f});
    const float stepDegrees = 130.0f / 60.0f;
    float total = engine::Angle(body, target);
    int frames = 0;
    // The frame limit turns a loop that would never end into a failed count below.
    while (!Approximately(body, target) && frames < 1000) {
        body = engine::RotateTowards(body, target, stepDegrees);
        ++frames;
    }
    // The short way from -170 to about 78.7 degrees is about 111.3 degrees. At 2.167 degrees a
    // frame that is 51.4 steps, so 52 frames with a shorter last one.
    EXPECT_EQ(frames, static_cast<int>(std::ceil(total / stepDegrees)));
}

// --- Projection, movement and smoothing -----------------------------------------------------

TEST(MathsProject, OnADirectionAndOnAPlane) {
    // The length of the direction cancels out: the dot product is 6, divided by the squared length
    // 4 and multiplied by 2 gives 3. Reversing the direction, as in the next line, changes nothing
    // either.
    ExpectNear(engine::Project({3, 4, 5}, {2, 0, 0}), {3, 0, 0});
    ExpectNear(engine::Project({3, 4, 5}, {0, -1, 0}), {0, 4, 0});
    ExpectNear(engine::Project({1, 1, 0}, {1, 1, 1}), {2.f / 3, 2.f / 3, 2.f / 3});
    // A direction of squared length below 1e-10 projects everything to zero.
    ExpectNear(engine::Project({3, 4, 5}, vec3(0)), vec3(0));
    // The squared length is 1e-12, under the limit, while 2e-5 in the next line gives 4e-10 and
    // projects normally.
    ExpectNear(engine::Project({3, 4, 5}, {1e-6f, 0, 0}), vec3(0));
    ExpectNear(engine::Project({3, 4, 5}, {2e-5f, 0, 0}), {3, 0, 0});

    ExpectNear(engine::ProjectOnPlane({3, 4, 5}, kUp), {3, 0, 5});
    // With no normal there is nothing to subtract, so the vector comes back whole.
    ExpectNear(engine::ProjectOnPlane({3, 4, 5}, vec3(0)), {3, 4, 5});
}

TEST(MathsMoveTowards, Vectors) {
    struct Case {
        vec3 current, target;
        float maxDelta;
        vec3 expected;
    };
    // In the 2.5 row the distance is 5, so the move covers half of each component: 1.5 and 2. The
    // NaN row must stay at the start.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
        {{0, 0, 0}, {3, 4, 0}, 10, {3, 4, 0}},  // within reach: exactly the target
        {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},   // exactly at reach
        {{0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2, 0}},
        {{1, 1, 1}, {1, 1, 1}, 0, {1, 1, 1}},     // no distance, no division by zero
        {{0, 0, 0}, {10, 0, 0}, -2, {-2, 0, 0}},  // a negative step moves away
        {{0, 0, 0}, {10, 0, 0}, kNaN, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::ToText(c.current) + " -> " + engine::ToText(c.target));
        ExpectNear(engine::MoveTowards(c.current, c.target, c.maxDelta), c.expected);
    }
    // The table compares within a tolerance; this line asks for the exact target, which callers
    // that test for arrival with == depend on.
    EXPECT_EQ(engine::MoveTowards(vec3(0), vec3(3, 4, 0), 5), vec3(3, 4, 0));
    EXPECT_EQ(engine::MoveTowards(glm::vec2(0), glm::vec2(3, 4), 2.5f), glm::vec2(1.5f, 2));
}

TEST(MathsMoveTowards, Floats) {
    EXPECT_EQ(engine::MoveTowards(0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_EQ(engine::MoveTowards(1.0f, 0.0f, 0.25f), 0.75f);
    // A full step would give 1.15, so the result stops at the target.
    EXPECT_EQ(engine::MoveTowards(0.9f, 1.0f, 0.25f), 1.0f);
    EXPECT_EQ(engine::MoveTowards(0.5f, 0.5f, 0.0f), 0.5f);
    EXPECT_EQ(engine::MoveTowards(0.5f, 1.0f, kNaN), 0.5f);
}

// Runs the smoothing for a number of fixed steps and records every position.
std::vector<vec3> Smooth(vec3 from, vec3 to, float smoothTime, float maxSpeed, float dt, int steps,
                         vec3& velocity) {
    std::vector<vec3> positions;
    vec3 current = from;
    for (int i = 0; i < steps; ++i) {
        // SmoothDamp both reads and updates the velocity through its reference. Carrying it from
        // step to step is what makes the motion continuous; a fresh zero each time would restart
        // it from rest.
        current = engine::SmoothDamp(current, to, velocity, smoothTime, maxSpeed, dt);
        positions.push_back(current);
    }
    return positions;
}

TEST(MathsSmoothDamp, ApproachesWithoutOvershootAndSettles) {
    vec3 velocity(0);
    const vec3 target(10, 0, 0);
    // 240 steps of a sixtieth of a second are 4 seconds, about 13 smoothing times, enough for the
    // remaining distance to fall below the final tolerance.
    auto positions = Smooth(vec3(0), target, 0.3f, kInf, 1.0f / 60, 240, velocity);
    float previous = 0;
    for (const vec3& p : positions) {
        // Starting at rest, the value may neither turn back nor pass the target, so each position
        // is checked against the one before.
        EXPECT_GE(p.x, previous);
        EXPECT_LE(p.x, 10.0f);
        EXPECT_EQ(p.y, 0.0f);
        previous = p.x;
    }
    // Roughly the smoothing time to get most of the way there.
    EXPECT_GT(positions[17].x, 5.0f);  // after 0.3 s
    EXPECT_NEAR(positions.back().x, 10.0f, 1e-3f);
    EXPECT_NEAR(velocity.x, 0.0f, 1e-2f);
}

TEST(MathsSmoothDamp, MaximumSpeedLimitsTheMove) {
    vec3 velocity(0);
    auto positions = Smooth(vec3(0), vec3(0, 0, 100), 0.1f, 2.0f, 1.0f / 50, 50, velocity);
    // One second at no more than 2 units per second.
    EXPECT_LE(positions.back().z, 2.0f + 1e-3f);
    // The lower bound shows that the cap slows the motion without nearly stopping it.
    EXPECT_GT(positions.back().z, 1.5f);
    // A maximum speed of 0 does not move at all.
    vec3 still(0);
    EXPECT_EQ(engine::SmoothDamp(vec3(1), vec3(5), still, 0.1f, 0.0f, 0.02f), vec3(1));
}

TEST(MathsSmoothDamp, LandingOnTheTargetStopsAndBadTimeStepsChangeNothing) {
    // A large step would overshoot; it lands on the target with zero velocity instead.
    vec3 velocity(50, 0, 0);
    EXPECT_EQ(engine::SmoothDamp(vec3(0), vec3(1, 0, 0), velocity, 0.05f, kInf, 1.0f),
              vec3(1, 0, 0));
    // Speed left over at the target would carry the value past it in the next step.
    EXPECT_EQ(velocity, vec3(0));

    const float badSteps[] = {0.0f, -0.1f, kNaN};
    for (float dt : badSteps) {
        // Three different non-zero values, so that a write to any component of the velocity shows.
        vec3 v(1, 2, 3);
        EXPECT_EQ(engine::SmoothDamp(vec3(4), vec3(9), v, 0.2f, 10, dt), vec3(4)) << dt;
        EXPECT_EQ(v, vec3(1, 2, 3)) << dt;
    }
    // A smoothing time of 0 (or NaN) is raised to the minimum instead of dividing by zero.
    vec3 v(0);
    vec3 p = engine::SmoothDamp(vec3(0), vec3(1), v, 0.0f, kInf, 0.02f);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(v.x));
    ExpectNear(p, vec3(1), 1e-3f);
}

TEST(MathsSmoothDamp, FloatFormMatchesTheVectorFormOnALine) {
    vec3 velocity(0);
    float floatVelocity = 0;
    float x = 0;
    auto positions = Smooth(vec3(0), vec3(7, 0, 0), 0.25f, 5.0f, 0.02f, 60, velocity);
    for (const vec3& p : positions) {
        // Each form feeds on its own previous position and velocity, so a difference between the
        // two can build up over the 60 steps instead of being hidden.
        x = engine::SmoothDamp(x, 7.0f, floatVelocity, 0.25f, 5.0f, 0.02f);
        EXPECT_NEAR(x, p.x, 1e-4f);
    }
    EXPECT_NEAR(floatVelocity, velocity.x, 1e-3f);
}

// --- Scalars and lengths --------------------------------------------------------------------

TEST(MathsScalars, LerpClampAndInverseLerp) {
    // Checked exactly because a + (b - a) * t can miss b by a rounding step even when t is 1.
    EXPECT_EQ(engine::Lerp(0.2f, 0.8f, 1.0f), 0.8f);  // exact at the top
    EXPECT_EQ(engine::Lerp(0.2f, 0.8f, 0.0f), 0.2f);
    EXPECT_EQ(engine::Lerp(0.2f, 0.8f, 7.0f), 0.8f);
    EXPECT_EQ(engine::Lerp(0.2f, 0.8f, -1.0f), 0.2f);
    EXPECT_FLOAT_EQ(engine::Lerp(1.0f, 3.0f, 0.25f), 1.5f);
    EXPECT_FLOAT_EQ(engine::LerpUnclamped(1.0f, 3.0f, 1.5f), 4.0f);
    EXPECT_FLOAT_EQ(engine::LerpUnclamped(1.0f, 3.0f, -0.5f), 0.0f);
    ExpectNear(engine::Lerp(vec3(0), vec3(2, 4, 6), 0.5f), {1, 2, 3});
    ExpectNear(engine::LerpUnclamped(vec3(0), vec3(2, 4, 6), 2.0f), {4, 8, 12});

    EXPECT_EQ(engine::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_EQ(engine::InverseLerp(2, 4, 10), 1.0f);
    // A reversed span works too: (3.5 - 4) / (2 - 4) = 0.25.
    EXPECT_EQ(engine::InverseLerp(4, 2, 3.5f), 0.25f);
    EXPECT_EQ(engine::InverseLerp(2, 2, 2), 0.0f);  // empty span: 0, not NaN

    EXPECT_EQ(engine::Clamp(5, 0, 3), 3);
    EXPECT_EQ(engine::Clamp(-5, 0, 3), 0);
    EXPECT_EQ(engine::Clamp(1.5f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(engine::Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(engine::Clamp01(0.5f), 0.5f);
}

TEST(MathsScalars, SignCountsZeroAsPositive) {
    EXPECT_EQ(engine::Sign(0.0f), 1.0f);
    // Negative zero compares equal to zero, so it counts as positive; reading the sign bit would
    // give -1.
    EXPECT_EQ(engine::Sign(-0.0f), 1.0f);
    EXPECT_EQ(engine::Sign(3.0f), 1.0f);
    EXPECT_EQ(engine::Sign(-1e-30f), -1.0f);
    EXPECT_EQ(engine::Sign(-kInf), -1.0f);
}

TEST(MathsScalars, FloatToIntConversionsAreDefinedForEveryInput) {
    struct Case {
        float v;
        int trunc, floor, ceil, round;
    };
    // Halves round to the even neighbour: 2.5 and -2.5 go to 2 and -2, 3.5 goes to 4. Casting a
    // float outside the int range is undefined in C++, so such inputs yield INT_MIN instead. Since
    // -2^31 is also a valid input with that result, INT_MIN alone does not prove that the input
    // was out of range.
    const Case cases[] = {
        {2.5f, 2, 2, 3, 2},
        {3.5f, 3, 3, 4, 4},
        {-2.5f, -2, -3, -2, -2},
        {-0.5f, 0, -1, 0, 0},
        {0.49f, 0, 0, 1, 0},
        {7.0f, 7, 7, 7, 7},
        {-2147483648.0f, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {2147483520.0f, 2147483520, 2147483520, 2147483520, 2147483520},  // largest below 2^31
        {2147483648.0f, INT_MIN, INT_MIN, INT_MIN, INT_MIN},              // out of range
        {-3e9f, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {kInf, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {kNaN, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::ToText(c.v));
        EXPECT_EQ(engine::TruncToInt(c.v), c.trunc);
        EXPECT_EQ(engine::FloorToInt(c.v), c.floor);
        EXPECT_EQ(engine::CeilToInt(c.v), c.ceil);
        EXPECT_EQ(engine::RoundToInt(c.v), c.round);
    }
}

TEST(MathsVectors, NormalisedLengthAndDistance) {
    ExpectNear(engine::Normalized(vec3(3, 0, 4)), {0.6f, 0, 0.8f});
    EXPECT_EQ(engine::Normalized(vec3(0)), vec3(0));
    // This limit is stricter than the one in Angle, which still accepts vectors of length 1e-7.
    EXPECT_EQ(engine::Normalized(vec3(1e-6f, 0, 0)), vec3(0));  // too short for a direction
    // The squares add up to 2e40, beyond the float maximum of about 3.4e38, so the length cannot
    // be computed from plain float squares.
    ExpectNear(engine::Normalized(vec3(1e20f, 0, 1e20f)), {0.70710678f, 0, 0.70710678f});
    // Dividing infinity by an infinite length would give NaN, so the result is the zero vector.
    EXPECT_EQ(engine::Normalized(vec3(kInf, 0, 0)), vec3(0));
    EXPECT_EQ(engine::Normalized(glm::vec2(0)), glm::vec2(0));
    EXPECT_FLOAT_EQ(engine::Normalized(glm::vec2(0, -5)).y, -1.0f);

    EXPECT_FLOAT_EQ(engine::Magnitude(vec3(3, 4, 12)), 13.0f);
    EXPECT_FLOAT_EQ(engine::Magnitude(vec3(3e20f, 4e20f, 0)), 5e20f);
    EXPECT_FLOAT_EQ(engine::SqrMagnitude(vec3(1, 2, 2)), 9.0f);
    EXPECT_FLOAT_EQ(engine::Distance(vec3(1, 1, 1), vec3(4, 5, 1)), 5.0f);
    EXPECT_FLOAT_EQ(engine::Distance(glm::vec2(1, 1), glm::vec2(4, 5)), 5.0f);
}

TEST(MathsRotation, SlerpAndNormalised) {
    quat a = engine::Euler(0, 0, 0);
    quat b = engine::Euler(0, 80, 0);
    ExpectNear(engine::Slerp(a, b, 0.25f) * kForward, engine::Euler(0, 20, 0) * kForward);
    // Slerp limits t to 1 and stops at 80 degrees, while the unclamped form in the next line goes
    // on to 1.5 * 80 = 120.
    ExpectNear(engine::Slerp(a, b, 2.0f) * kForward, engine::Euler(0, 80, 0) * kForward);
    ExpectNear(engine::SlerpUnclamped(a, b, 1.5f) * kForward, engine::Euler(0, 120, 0) * kForward);
    ExpectNear(engine::Slerp(a, -b, 0.5f) * kForward, engine::Euler(0, 40, 0) * kForward);
    // A quaternion without a usable length becomes the identity, not zero, so that it can still be
    // applied as a rotation.
    EXPECT_EQ(engine::Normalized(quat(0, 0, 0, 0)), quat(1, 0, 0, 0));
    EXPECT_EQ(engine::Normalized(quat(kNaN, 0, 0, 0)), quat(1, 0, 0, 0));
    EXPECT_EQ(engine::Normalized(quat(2, 0, 0, 0)), quat(1, 0, 0, 0));
}

}  // namespace

TEST(MathsIntegers, ResultsOutsideTheIntRangeStopAtItsEnds) {
    EXPECT_EQ(engine::SaturateToInt(3), 3);
    // The argument is a 64-bit value, so the result can be computed there in full and cut to the
    // int range afterwards.
    EXPECT_EQ(engine::SaturateToInt(1LL << 40), INT_MAX);
    EXPECT_EQ(engine::SaturateToInt(-(1LL << 40)), INT_MIN);
    EXPECT_EQ(engine::SaturatingAdd(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(engine::SaturatingAdd(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(engine::SaturatingSubtract(INT_MIN, 1), INT_MIN);
    // The true result is 2^31, one more than INT_MAX. Negating INT_MIN as an int would already
    // overflow, so subtraction cannot be built as adding the negated int.
    EXPECT_EQ(engine::SaturatingSubtract(0, INT_MIN), INT_MAX);
}
