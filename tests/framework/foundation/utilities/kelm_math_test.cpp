/*
 * Runs the remainder and cyclic-addition functions over tables of cases in int, 64-bit int, float
 * and double. The element type of a table selects the overload under test, and Apply picks the
 * positive or negative form for each remainder row. With size u = |divisor|, the positive form
 * stays in [0, u) and the negative form in (-u, 0]. AddCyclic adds first and then takes one of
 * these two remainders, on the side of its first number unless a fourth argument names the side. A
 * zero divisor or unit makes the integer forms throw and the floating forms give NaN.
 */
#include "framework/foundation/utilities/kelm_math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/exceptions.h"

namespace {

using Kelm::Framework::Utilities::KelmMath;

enum class Op { Positive, Negative };

template <class T>
struct ModCase {
    Op op;
    T dividend;
    T divisor;
    T expected;
};

template <class T>
T Apply(const ModCase<T>& c) {
    return c.op == Op::Positive ? KelmMath::PositiveMod(c.dividend, c.divisor)
                                : KelmMath::NegativeMod(c.dividend, c.divisor);
}

TEST(KelmMathMod, IntRemainderKeepsItsSign) {
    // -12 leaves -2 when divided by 5, and adding 5 gives 3; for the negative form 1 becomes 1 - 5
    // = -4, while -7 leaves -2 and needs no shift. The sign of the divisor has no effect. INT_MIN
    // leaves -3 by 5, so the positive form gives 2.
    const std::vector<ModCase<int>> cases = {
        {Op::Positive, -1, 5, 4},
        {Op::Positive, -1, -5, 4},
        {Op::Positive, 7, 5, 2},
        {Op::Positive, 0, 5, 0},
        {Op::Positive, -5, 5, 0},
        {Op::Positive, -12, 5, 3},
        {Op::Negative, 1, 5, -4},
        {Op::Negative, 1, -5, -4},
        {Op::Negative, 5, 5, 0},
        {Op::Negative, -7, 5, -2},
        {Op::Negative, 0, 3, 0},
        // The smallest int as dividend or divisor: the true remainder, no overflow.
        {Op::Positive, INT_MIN, 5, 2},
        {Op::Positive, -1, INT_MIN, INT_MAX},
        {Op::Positive, 5, INT_MIN, 5},
        {Op::Positive, INT_MIN, INT_MIN, 0},
        {Op::Negative, 1, INT_MIN, -INT_MAX},
        {Op::Negative, INT_MIN, 5, -3},
        {Op::Positive, INT_MAX, INT_MIN, INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Apply(c), c.expected) << c.dividend << " mod " << c.divisor;
}

TEST(KelmMathMod, LongRemainderKeepsItsSign) {
    const int64_t min = std::numeric_limits<int64_t>::min();
    const int64_t max = std::numeric_limits<int64_t>::max();
    // -10000000000 does not fit an int: it leaves -1 by 3, so the result is 2. With min as divisor
    // the size is 2^63, which int64_t cannot hold, yet -1 + 2^63 is max and fits.
    const std::vector<ModCase<int64_t>> cases = {
        {Op::Positive, -1, 5, 4},           {Op::Negative, 1, 5, -4},
        {Op::Positive, -10000000000, 3, 2}, {Op::Positive, min, 7, 6},  // 2^63 = 1 mod 7
        {Op::Positive, -1, min, max},       {Op::Negative, 1, min, -max},
        {Op::Positive, min, min, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Apply(c), c.expected) << c.dividend << " mod " << c.divisor;
}

TEST(KelmMathMod, FloatingRemainderKeepsItsSign) {
    const std::vector<ModCase<float>> floats = {
        {Op::Positive, -1.0f, 5.0f, 4.0f}, {Op::Positive, -0.5f, 2.0f, 1.5f},
        {Op::Positive, 5.5f, -2.0f, 1.5f}, {Op::Positive, 7.25f, 1.0f, 0.25f},
        {Op::Negative, 1.0f, 5.0f, -4.0f}, {Op::Negative, -7.5f, 5.0f, -2.5f},
        {Op::Negative, 2.0f, 2.0f, 0.0f},  {Op::Positive, -1e-10f, 5.0f, 0.0f},
    };
    for (const auto& c : floats)
        EXPECT_FLOAT_EQ(Apply(c), c.expected) << c.dividend << " mod " << c.divisor;
    // Just below zero, -x + u rounds to u in float; the outer remainder still keeps [0, u).
    EXPECT_LT(KelmMath::PositiveMod(-1e-10f, 5.0f), 5.0f);

    // A double can still hold 5 - 1e-10, so the tiny dividend keeps its own result here instead of
    // collapsing to a bound as it does in float.
    const std::vector<ModCase<double>> doubles = {
        {Op::Positive, -1.0, 5.0, 4.0},
        {Op::Positive, -0.1, 1.0, 0.9},
        {Op::Negative, 1.0, 5.0, -4.0},
        {Op::Negative, 1e-10, 5.0, -(5.0 - 1e-10)},
    };
    for (const auto& c : doubles)
        EXPECT_DOUBLE_EQ(Apply(c), c.expected) << c.dividend << " mod " << c.divisor;
}

TEST(KelmMathMod, ZeroDivisor) {
    // Integers have no remainder by zero: the call is rejected.
    EXPECT_THROW(KelmMath::PositiveMod(3, 0), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(KelmMath::NegativeMod(3, 0), engine::ArgumentOutOfRangeException);
    // The braces make both arguments 64-bit, so this calls the int64_t overload and not the int
    // one.
    EXPECT_THROW(KelmMath::PositiveMod(int64_t{3}, int64_t{0}),
                 engine::ArgumentOutOfRangeException);
    EXPECT_THROW(KelmMath::NegativeMod(int64_t{3}, int64_t{0}),
                 engine::ArgumentOutOfRangeException);
    // The throw itself is checked above; this block looks only at the parameter name it carries.
    try {
        KelmMath::PositiveMod(1, 0);
    } catch (const engine::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "divisor");
    }
    // Floating forms give NaN, as IEEE arithmetic does, also for non-finite dividends.
    EXPECT_TRUE(std::isnan(KelmMath::PositiveMod(3.0f, 0.0f)));
    EXPECT_TRUE(std::isnan(KelmMath::NegativeMod(3.0, 0.0)));
    EXPECT_TRUE(std::isnan(KelmMath::PositiveMod(std::numeric_limits<float>::infinity(), 5.0f)));
    EXPECT_TRUE(std::isnan(KelmMath::PositiveMod(std::numeric_limits<float>::quiet_NaN(), 5.0f)));
}

template <class T>
struct CyclicCase {
    T number;
    T addition;
    T unit;
    T expected;
};

TEST(KelmMathAddCyclic, KeepsTheSignSideOfTheNumber) {
    // -3 + 4 = 1 has left the negative side, so 5 is taken off and -4 results. INT_MAX + INT_MAX
    // is 2^32 - 2, and less one unit of 2^31 it is 2147483646.
    const std::vector<CyclicCase<int>> ints = {
        {3, 4, 5, 2},
        {-3, -4, 5, -2},
        {-3, 4, 5, -4},  // negative number: the result stays on the negative side
        {0, -1, 5, 4},   // zero counts as positive
        {2, 1, -3, 0},   // |unit|
        {4, 1, 5, 0},
        {0, 0, 1, 0},
        // Sums beyond the int range are worked exactly, not wrapped.
        {INT_MAX, 1, 5, 3},    // 2^31 = 3 mod 5
        {INT_MIN, -1, 5, -4},  // -(2^31 + 1) = -4 mod 5
        {INT_MAX, INT_MAX, INT_MIN, 2147483646},
        {1, 0, INT_MIN, 1},
    };
    for (const auto& c : ints)
        EXPECT_EQ(KelmMath::AddCyclic(c.number, c.addition, c.unit), c.expected)
            << c.number << " + " << c.addition << " in " << c.unit;

    const int64_t max = std::numeric_limits<int64_t>::max();
    // Here the sum does not fit even a signed 64-bit integer: 2^64 - 2 ends in 4, and min - 1 =
    // -(2^63 + 1) leaves -9 by 10.
    const std::vector<CyclicCase<int64_t>> longs = {
        {3, 4, 5, 2},
        {-3, -4, 5, -2},
        {max, max, 10, 4},  // 2^64 - 2
        {std::numeric_limits<int64_t>::min(), -1, 10, -9},
    };
    for (const auto& c : longs)
        EXPECT_EQ(KelmMath::AddCyclic(c.number, c.addition, c.unit), c.expected)
            << c.number << " + " << c.addition << " in " << c.unit;

    const std::vector<CyclicCase<float>> floats = {
        {3.5f, 4.0f, 5.0f, 2.5f},
        {-3.0f, -4.0f, 5.0f, -2.0f},
        {-0.0f, -1.0f, 5.0f, 4.0f},  // -0 is not below zero
        {-0.5f, 1.0f, 5.0f, -4.5f},
    };
    for (const auto& c : floats)
        EXPECT_FLOAT_EQ(KelmMath::AddCyclic(c.number, c.addition, c.unit), c.expected)
            << c.number << " + " << c.addition << " in " << c.unit;

    EXPECT_DOUBLE_EQ(KelmMath::AddCyclic(0.25, 10.0, 4.0), 2.25);
    EXPECT_DOUBLE_EQ(KelmMath::AddCyclic(-0.25, -10.0, 4.0), -2.25);
}

// The last argument overrides the sign of the number: -3 - 4 = -7 gives 3 when true, and 3 + 4 = 7
// gives -3 when false. A sum that is a multiple of the unit gives 0 on either side.
TEST(KelmMathAddCyclic, ChosenSide) {
    EXPECT_EQ(KelmMath::AddCyclic(-3, -4, 5, true), 3);
    EXPECT_EQ(KelmMath::AddCyclic(3, 4, 5, false), -3);
    EXPECT_EQ(KelmMath::AddCyclic(3, 4, 5, true), 2);
    EXPECT_EQ(KelmMath::AddCyclic(5, 0, 5, false), 0);
    EXPECT_EQ(KelmMath::AddCyclic(int64_t{-3}, int64_t{-4}, int64_t{5}, true), 3);
    // 2^32 - 2 leaves 2^31 - 2 by 2^31; one unit less is -2.
    EXPECT_EQ(KelmMath::AddCyclic(INT_MAX, INT_MAX, INT_MIN, false), -2);
    EXPECT_FLOAT_EQ(KelmMath::AddCyclic(0.5f, 1.0f, 1.0f, false), -0.5f);
    EXPECT_DOUBLE_EQ(KelmMath::AddCyclic(-0.5, -1.0, 1.0, true), 0.5);
}

TEST(KelmMathAddCyclic, ZeroUnit) {
    EXPECT_THROW(KelmMath::AddCyclic(1, 2, 0), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(KelmMath::AddCyclic(1, 2, 0, true), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(KelmMath::AddCyclic(int64_t{1}, int64_t{2}, int64_t{0}),
                 engine::ArgumentOutOfRangeException);
    EXPECT_TRUE(std::isnan(KelmMath::AddCyclic(1.0f, 2.0f, 0.0f)));
    EXPECT_TRUE(std::isnan(KelmMath::AddCyclic(1.0, 2.0, 0.0, false)));
}

}  // namespace
