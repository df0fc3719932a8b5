/*
 * Pins down the exact behaviour of the engine's random source: its bit sequence, how many draws
 * each operation uses, and where the ranges begin and end. Two helpers carry the exact checks: one
 * steps a copied state independently of the source, the other builds a state whose next raw output
 * is a chosen number, so the lowest and highest draws can be forced instead of waited for. The
 * statistical tests use fixed seeds, so their results repeat from run to run. The last test runs
 * the process-wide source beside a local one with the same seed, making the same calls in the same
 * order.
 */
#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "engine/core/static_state.h"

namespace {

using engine::RandomSource;
using engine::RandomState;

// Marsaglia's xorshift128, written out from its definition, to check the source against.
uint32_t ReferenceStep(RandomState& s) {
    uint32_t t = s.s0 ^ (s.s0 << 11);
    // The old s0 is already folded into t, so the words can move down; shifting before computing t
    // would lose it.
    s.s0 = s.s1;
    s.s1 = s.s2;
    s.s2 = s.s3;
    s.s3 = s.s3 ^ (s.s3 >> 19) ^ t ^ (t >> 8);
    return s.s3;
}

// A state whose next output is `bits`: with s3 = 0 the output is t ^ (t >> 8) for
// t = s0 ^ (s0 << 11), and both steps can be undone.
RandomState StateYielding(uint32_t bits) {
    // The top byte of t equals that of the output, and each lower byte is the output's byte XORed
    // with the byte of t just above it. For 0xFFFFFFFF the bytes come out as FF, 00, FF, 00, so t
    // is 0xFF00FF00.
    uint32_t t = 0;
    for (int shift = 24; shift >= 0; shift -= 8)  // undo o = t ^ (t >> 8), top byte first
        t |= ((bits ^ (t >> 8)) >> shift & 0xFFu) << shift;
    uint32_t s0 = t;
    // Starting from t, the low 11 bits of s0 are already right and each pass settles 11 more: 22,
    // then all 32. The third pass changes nothing.
    for (int i = 0; i < 3; ++i)  // undo t = s0 ^ (s0 << 11)
        s0 = t ^ (s0 << 11);
    // s1 and s2 do not affect the next output. Being 1, they keep the state from being all zero
    // when bits is 0, which SetState would replace.
    RandomState state{s0, 1, 1, 0};
    RandomState check = state;
    EXPECT_EQ(ReferenceStep(check), bits);
    return state;
}

TEST(Random, IsTheDocumentedXorshift128) {
    RandomSource source(42);
    // The reference starts from the source's own state, so this checks the stepping and not how a
    // seed becomes a state.
    RandomState reference = source.State();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(source.NextUInt(), ReferenceStep(reference)) << i;
}

TEST(Random, SameSeedSameSequenceAndStateRestoresIt) {
    RandomSource a(7), b(7), c(8);
    std::vector<int> fromA, fromB, fromC;
    for (int i = 0; i < 50; ++i) {
        fromA.push_back(a.Range(0, 1000));
        fromB.push_back(b.Range(0, 1000));
        fromC.push_back(c.Range(0, 1000));
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);

    RandomState saved = a.State();
    float first = a.Value();
    glm::vec2 second = a.InsideUnitCircle();
    // Rewinds three draws: one for Value and two for InsideUnitCircle.
    a.SetState(saved);
    EXPECT_EQ(a.Value(), first);
    EXPECT_EQ(a.InsideUnitCircle(), second);

    // Re-seeding starts the sequence over.
    a.InitState(7);
    EXPECT_EQ(a.Range(0, 1000), fromA[0]);
}

TEST(Random, EverySeedGivesAWorkingState) {
    const int seeds[] = {0, 1, -1, INT_MIN, INT_MAX};
    std::set<uint32_t> firsts;
    for (int seed : seeds) {
        RandomSource source(seed);
        EXPECT_NE(source.State(), RandomState{}) << seed;
        firsts.insert(source.NextUInt());
    }
    EXPECT_EQ(firsts.size(), std::size(seeds));
    // An all-zero state would yield zeros for ever; it is replaced.
    RandomSource source;
    source.SetState(RandomState{});
    EXPECT_NE(source.State(), RandomState{});
    // A working state may yield a single zero, so two draws are combined; OR gives the same result
    // whichever is evaluated first.
    EXPECT_NE(source.NextUInt() | source.NextUInt(), 0u);
}

TEST(Random, EachOperationTakesItsDocumentedNumberOfDraws) {
    struct Case {
        const char* name;
        std::function<void(RandomSource&)> draw;
        int draws;
    };
    const Case cases[] = {
        {"Range int", [](RandomSource& r) { r.Range(0, 10); }, 1},
        {"Range int, empty", [](RandomSource& r) { r.Range(5, 5); }, 1},
        {"Range int, reversed", [](RandomSource& r) { r.Range(9, 2); }, 1},
        {"Range float", [](RandomSource& r) { r.Range(0.0f, 10.0f); }, 1},
        {"Range float, equal ends", [](RandomSource& r) { r.Range(2.0f, 2.0f); }, 1},
        {"Value", [](RandomSource& r) { r.Value(); }, 1},
        {"InsideUnitCircle", [](RandomSource& r) { r.InsideUnitCircle(); }, 2},
        {"OnUnitSphere", [](RandomSource& r) { r.OnUnitSphere(); }, 2},
        {"InsideUnitSphere", [](RandomSource& r) { r.InsideUnitSphere(); }, 3},
    };
    for (const Case& c : cases) {
        // Both start from the same seed, so the states match only if the operation advanced its
        // source exactly as far as the counted raw draws. Empty and reversed ranges must use their
        // draw too, so the arguments do not shift what follows.
        RandomSource used(3), counted(3);
        c.draw(used);
        for (int i = 0; i < c.draws; ++i)
            counted.NextUInt();
        EXPECT_EQ(used.State(), counted.State()) << c.name;
    }
}

TEST(Random, IntRangeExcludesTheTopAndReachesEveryValue) {
    RandomSource source(11);
    std::vector<int> counts(4, 0);
    for (int i = 0; i < 40000; ++i) {
        int v = source.Range(-1, 3);
        ASSERT_GE(v, -1);
        ASSERT_LT(v, 3);
        // Maps -1..2 to indices 0..3; the assertions above keep the index in bounds.
        ++counts[v + 1];
    }
    for (int count : counts)
        EXPECT_NEAR(count, 10000, 500);
    // The lowest and highest raw draws map to the ends of the range.
    source.SetState(StateYielding(0));
    EXPECT_EQ(source.Range(-1, 3), -1);
    source.SetState(StateYielding(0xFFFFFFFFu));
    EXPECT_EQ(source.Range(-1, 3), 2);
}

TEST(Random, IntRangeEdgeCases) {
    RandomSource source(5);
    EXPECT_EQ(source.Range(4, 4), 4);  // empty range: min
    EXPECT_EQ(source.Range(9, 2), 9);  // reversed: min
    EXPECT_EQ(source.Range(6, 7), 6);  // a single value
    // The whole int range does not overflow.
    source.SetState(StateYielding(0xFFFFFFFFu));
    // The top is excluded, so the highest draw gives INT_MAX - 1. The span, 2^32 - 1, does not fit
    // in an int.
    EXPECT_EQ(source.Range(INT_MIN, INT_MAX), INT_MAX - 1);
    source.SetState(StateYielding(0));
    EXPECT_EQ(source.Range(INT_MIN, INT_MAX), INT_MIN);
    for (int i = 0; i < 1000; ++i) {
        int v = source.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
    }
}

TEST(Random, FloatRangeAndValueIncludeBothEnds) {
    RandomSource source;
    source.SetState(StateYielding(0));
    EXPECT_EQ(source.Value(), 0.0f);
    source.SetState(StateYielding(0xFFFFFFFFu));
    EXPECT_EQ(source.Value(), 1.0f);
    source.SetState(StateYielding(0));
    EXPECT_EQ(source.Range(0.3f, 0.7f), 0.3f);
    source.SetState(StateYielding(0xFFFFFFFFu));
    EXPECT_EQ(source.Range(0.3f, 0.7f), 0.7f);
    // Only the top 23 bits count: the top value is reached with the low bits clear too.
    source.SetState(StateYielding(0xFFFFFE00u));
    EXPECT_EQ(source.Range(0.3f, 0.7f), 0.7f);

    RandomSource many(13);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        float v = many.Range(2.0f, 5.0f);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 5.0f);
        sum += v;
    }
    EXPECT_NEAR(sum / 20000, 3.5, 0.05);
}

TEST(Random, FloatRangeEdgeCases) {
    RandomSource source(17);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(source.Range(2.0f, 2.0f), 2.0f);  // a fixed delay stays exact
        // Unlike the int overload, which returns its first argument here, reversed float bounds
        // still span the interval.
        float reversed = source.Range(5.0f, 1.0f);
        EXPECT_GE(reversed, 1.0f);
        EXPECT_LE(reversed, 5.0f);
        float huge = source.Range(-FLT_MAX, FLT_MAX);  // the span overflows float
        EXPECT_TRUE(std::isfinite(huge));
    }
    source.SetState(StateYielding(0));
    EXPECT_EQ(source.Range(5.0f, 1.0f), 5.0f);  // the first bound is the low draw's end
}

TEST(Random, UnitShapes) {
    RandomSource source(19);
    int innerCircle = 0, innerSphere = 0;
    const int n = 20000;
    glm::dvec3 sphereSum(0);
    for (int i = 0; i < n; ++i) {
        glm::vec2 c = source.InsideUnitCircle();
        ASSERT_LE(glm::length(c), 1.0f + 1e-6f);
        // Half the radius holds 0.5^2 = 0.25 of the disc and 0.5^3 = 0.125 of the ball; a radius
        // drawn uniformly would put half the points there in both.
        innerCircle += glm::length(c) < 0.5f;

        glm::vec3 on = source.OnUnitSphere();
        ASSERT_NEAR(glm::length(on), 1.0f, 1e-5f);
        sphereSum += glm::dvec3(on);

        glm::vec3 in = source.InsideUnitSphere();
        ASSERT_LE(glm::length(in), 1.0f + 1e-6f);
        innerSphere += glm::length(in) < 0.5f;
    }
    // Uniform over the area and the volume: a quarter of the disc, an eighth of the ball.
    EXPECT_NEAR(innerCircle / double(n), 0.25, 0.015);
    EXPECT_NEAR(innerSphere / double(n), 0.125, 0.012);
    // Directions without a bias cancel out: the mean of 20000 unit vectors typically has a length
    // near 1/sqrt(20000), about 0.007.
    EXPECT_LT(glm::length(sphereSum / double(n)), 0.03);
}

TEST(Random, ProcessWideSourceIsSeedableAndResetWithStaticState) {
    engine::Random::InitState(1234);
    RandomSource mirror(1234);
    EXPECT_EQ(engine::Random::Range(0, 100), mirror.Range(0, 100));
    EXPECT_EQ(engine::Random::Range(0.0f, 1.0f), mirror.Range(0.0f, 1.0f));
    EXPECT_EQ(engine::Random::Value(), mirror.Value());
    EXPECT_EQ(engine::Random::InsideUnitCircle(), mirror.InsideUnitCircle());
    EXPECT_EQ(engine::Random::OnUnitSphere(), mirror.OnUnitSphere());
    EXPECT_EQ(engine::Random::InsideUnitSphere(), mirror.InsideUnitSphere());
    EXPECT_EQ(engine::Random::State(), mirror.State());

    RandomState saved = engine::Random::State();
    // With 2^30 possible values, a match after restoring the state is very unlikely to be chance.
    int next = engine::Random::Range(0, 1 << 30);
    engine::Random::SetState(saved);
    EXPECT_EQ(engine::Random::Range(0, 1 << 30), next);

    engine::StaticState::ResetAll();
    // The reset must undo both the seed 1234 and the draws made since, leaving the state of a
    // newly constructed source.
    EXPECT_EQ(engine::Random::State(), RandomSource().State());
    EXPECT_EQ(engine::Random::State(), RandomSource(RandomSource::kDefaultSeed).State());
}

}  // namespace
