/*
 * Checks a random choice of an index in proportion to its weight. One draw from [0, total] is
 * mapped to the index whose share of the running sum holds it, and -1 means that no weight is
 * positive. The mapping is first tested with given draws, then through the public forms that read
 * weights from a list or a function. The random generator is shared global state, so several tests
 * compare its state around a call to prove how many draws the call took.
 */
#include "framework/foundation/utilities/weighted_chance_random.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/static_state.h"
#include "engine/math/random.h"

namespace {

using Kelm::Framework::Utilities::WeightedChanceRandom;
namespace detail = Kelm::Framework::Utilities::detail;
using engine::Random;
using engine::RandomState;

class WeightedChanceRandomTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::StaticState::ResetAll(); }
    void TearDown() override { engine::StaticState::ResetAll(); }

    // The state one float draw further on, and the value that draw gives for [0, total].
    static RandomState StateAfterOneDraw(float total, float* draw = nullptr) {
        // The state is put back after the draw, so the call under test starts from the same point
        // and must make the same draw. Without that, neither the predicted value nor the returned
        // state would match.
        const RandomState before = Random::State();
        const float value = Random::Range(0.0f, total);
        if (draw)
            *draw = value;
        const RandomState after = Random::State();
        Random::SetState(before);
        return after;
    }
};

// The draw is given here instead of being random; index is the expected answer, or -1 when nothing
// can be chosen.
struct DrawCase {
    std::vector<float> weights;
    float draw;
    int index;
};

TEST_F(WeightedChanceRandomTest, DrawFallsIntoTheShareOfItsIndex) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // For weights 0, 2, 0, 3 the running sums are 0, 2, 2, 5, so index 1 owns draws from 0 up to
    // but not including 2, and index 3 owns those from 2 on. A draw of 0 skips index 0, whose
    // weight is zero.
    const std::vector<DrawCase> cases = {
        {{0, 2, 0, 3}, 0.0f, 1},
        {{0, 2, 0, 3}, 1.99f, 1},
        {{0, 2, 0, 3}, 2.0f, 3},
        {{0, 2, 0, 3}, 4.9f, 3},
        {{0, 2, 0, 3}, 5.0f, 3},  // the draw reaches the total: the last positive weight
        {{1, 1}, 2.0f, 1},
        {{1, 1, 0, -2}, 2.0f, 1},
        {{-1, 2, nan, 1}, 0.0f, 1},  // negative and NaN weights do not count
        {{-1, 2, nan, 1}, 2.5f, 3},
        {{0.1f, 0.2f, 0.3f}, 0.3f, 2},  // the upper end of a share belongs to the next index
        {{}, 0.0f, -1},
        {{0, -1, nan}, 0.0f, -1},
    };
    for (const DrawCase& c : cases) {
        auto at = [&c](int i) { return c.weights[static_cast<std::size_t>(i)]; };
        EXPECT_EQ(detail::IndexForDraw(at, 0, static_cast<int64_t>(c.weights.size()), c.draw),
                  c.index)
            << "draw " << c.draw << " over " << c.weights.size() << " weights";
    }
}

TEST_F(WeightedChanceRandomTest, SeededDrawsPickTheMatchingIndexWithOneDrawEach) {
    const std::vector<float> weights = {0, 2, 0, 3};
    int seen[4] = {0, 0, 0, 0};
    // Fixed seeds make the counts below the same on every run.
    for (int seed = 1; seed <= 200; ++seed) {
        Random::InitState(seed);
        float draw = 0;
        // The 5.0 is the sum of the weights above and must change with them, or the predicted draw
        // no longer matches the real one.
        const RandomState after = StateAfterOneDraw(5.0f, &draw);
        const int index = WeightedChanceRandom::GetRandomIndex(weights);
        ASSERT_EQ(index, draw < 2.0f ? 1 : 3) << "seed " << seed << " draw " << draw;
        // Equal states show that the call took exactly one draw of the expected kind.
        ASSERT_EQ(Random::State(), after) << "seed " << seed;
        ++seen[index];
    }
    // Both positive weights get chosen, roughly in proportion (2 : 3).
    EXPECT_EQ(seen[0] + seen[2], 0);
    // Of 200 draws, about 80 should go to index 1 and 120 to index 3, so a bound of 50 leaves
    // ample room.
    EXPECT_GT(seen[1], 50);
    EXPECT_GT(seen[3], seen[1]);
}

TEST_F(WeightedChanceRandomTest, NothingToChooseStillTakesItsDraw) {
    const std::vector<std::vector<float>> lists = {{}, {0, 0}, {-1, -2}, {0, -3, 0}};
    for (const auto& weights : lists) {
        // The total is 0 here, yet the draw over [0, 0] is still taken. Later random values
        // therefore do not depend on whether there was anything to choose.
        const RandomState after = StateAfterOneDraw(0.0f);
        EXPECT_EQ(WeightedChanceRandom::GetRandomIndex(weights), -1) << weights.size();
        EXPECT_EQ(Random::State(), after);
    }
    const RandomState after = StateAfterOneDraw(0.0f);
    // A start past the end of the list leaves an empty range, which behaves like a list without
    // positive weights.
    EXPECT_EQ(WeightedChanceRandom::GetRandomIndex(std::vector<float>{5, 1}, 5, 2), -1);
    EXPECT_EQ(Random::State(), after);
}

struct RangeCase {
    int startIndex;
    int count;
    int index;
};

TEST_F(WeightedChanceRandomTest, ListFormsConsiderTheirRangeCutToTheList) {
    // Each range holds at most one positive weight, so the answer does not depend on the draw.
    const std::vector<float> weights = {5, 0, 0, 1};
    // The count is cut to what the list holds: start 1 with count 100 covers indices 1 to 3 and
    // finds the weight at 3. Starting at 4 or 9, or a count of zero or less, leaves nothing.
    const std::vector<RangeCase> cases = {
        {0, 1, 0}, {0, 3, 0},  {1, 2, -1}, {1, 3, 3},  {1, 100, 3},
        {3, 1, 3}, {4, 1, -1}, {9, 9, -1}, {0, 0, -1}, {0, -5, -1},
    };
    for (const RangeCase& c : cases)
        EXPECT_EQ(WeightedChanceRandom::GetRandomIndex(weights, c.startIndex, c.count), c.index)
            << "start " << c.startIndex << " count " << c.count;

    // A single number is a count from index 0, not a start index. Count 1 sees only the 5, count
    // 100 is cut to three entries, and count 2 stops short of the 7.
    EXPECT_EQ(WeightedChanceRandom::GetRandomIndex(weights, 1), 0);
    EXPECT_EQ(WeightedChanceRandom::GetRandomIndex(std::vector<float>{0, 0, 7}, 100), 2);
    EXPECT_EQ(WeightedChanceRandom::GetRandomIndex(std::vector<float>{0, 0, 7}, 2), -1);
}

TEST_F(WeightedChanceRandomTest, NegativeStartIndexIsRejectedBeforeTheDraw) {
    const RandomState before = Random::State();
    EXPECT_THROW(WeightedChanceRandom::GetRandomIndex(std::vector<float>{1, 2}, -1, 2),
                 engine::ArgumentOutOfRangeException);
    // Unlike an empty range, which takes its draw and gives -1, a negative start throws and leaves
    // the generator untouched.
    EXPECT_EQ(Random::State(), before);
}

TEST_F(WeightedChanceRandomTest, FunctionFormsAskForTheirIndices) {
    // Only index 7 has a weight.
    auto onlySeven = WeightedChanceRandom::ChanceGetter::Callable(
        [](int index) { return index == 7 ? 1.0f : 0.0f; });
    // The arguments are start and count: 5 and 3 ask for indices 5 to 7, while 5 and 2 stop at 6.
    // With a count alone, 8 reaches index 7 and 7 does not.
    EXPECT_EQ(WeightedChanceRandom::GetRandomIndex(onlySeven, 5, 3), 7);
    EXPECT_EQ(WeightedChanceRandom::GetRandomIndex(onlySeven, 5, 2), -1);
    EXPECT_EQ(WeightedChanceRandom::GetRandomIndex(onlySeven, 8), 7);
    EXPECT_EQ(WeightedChanceRandom::GetRandomIndex(onlySeven, 7), -1);

    // The range ends at the largest int instead of running past it.
    std::vector<int> asked;
    auto lastInt = WeightedChanceRandom::ChanceGetter::Callable([&asked](int index) {
        asked.push_back(index);
        return index == INT_MAX ? 1.0f : 0.0f;
    });
    // INT_MAX - 1 plus 10 does not fit in an int, so only the two last indices may be asked for.
    // An index that wrapped around would be negative and fail the check below.
    EXPECT_EQ(WeightedChanceRandom::GetRandomIndex(lastInt, INT_MAX - 1, 10), INT_MAX);
    for (int index : asked)
        EXPECT_GE(index, INT_MAX - 1);
}

TEST_F(WeightedChanceRandomTest, AbsentFunctionIsRejected) {
    const RandomState before = Random::State();
    try {
        WeightedChanceRandom::GetRandomIndex(WeightedChanceRandom::ChanceGetter(), 3);
        FAIL() << "expected an argument-null error";
    } catch (const engine::ArgumentNullException& e) {
        // The whole sentence is passed as the parameter name, which is why it appears again inside
        // the standard text of what().
        EXPECT_EQ(e.ParamName(), "The get chance delegate is null!");
        EXPECT_STREQ(e.what(),
                     "Value cannot be null. (Parameter 'The get chance delegate is null!')");
    }
    EXPECT_THROW(WeightedChanceRandom::GetRandomIndex(WeightedChanceRandom::ChanceGetter(), 0, 3),
                 engine::ArgumentNullException);
    EXPECT_EQ(Random::State(), before);
}

TEST_F(WeightedChanceRandomTest, InfiniteWeightsStillGiveAPositiveIndex) {
    const float inf = std::numeric_limits<float>::infinity();
    // With an infinite total the shares have no useful meaning, so the test only demands an index
    // with a positive weight, which rules out 2 and -1.
    for (int seed = 1; seed <= 20; ++seed) {
        Random::InitState(seed);
        const int index = WeightedChanceRandom::GetRandomIndex(std::vector<float>{1, inf, 0, 1});
        EXPECT_TRUE(index == 0 || index == 1 || index == 3) << index;
    }
}

}  // namespace
