/*
 * Checks how selectors pick an index or a position from a list, either by weight or uniformly.
 * Weighted ones give each list entry an authored weight, or a default one beyond the authored
 * weights, and draw in proportion to them. Random choices are measured by drawing thousands of
 * times from a seeded generator and comparing the shares with a tolerance. Position selectors work
 * on a small list type defined here, and answer with no value when there is nothing to choose.
 */
#include "framework/world/spawning/selectors.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "engine/math/random.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace selectors_test {
namespace {

using Kelm::Framework::Spawning::IPositionList;
using Kelm::Framework::Spawning::RandomIndexSelector;
using Kelm::Framework::Spawning::RandomPositionSelector;
using Kelm::Framework::Spawning::WeightedIndexSelector;
using Kelm::Framework::Spawning::WeightedPositionSelector;

// The access is checked, so a selector that picks an index outside the list causes an exception
// instead of a wrong position.
struct Points : IPositionList {
    std::vector<glm::vec3> points;
    int Count() const override { return static_cast<int>(points.size()); }
    glm::vec3 At(int i) const override { return points.at(static_cast<size_t>(i)); }
};

class SelectorsTest : public foundation_test::FoundationTest {
  protected:
    // Puts each selector on a new object of its own, so weights and the cached list of one case
    // can't reach the next.
    template <class S>
    static S* MakeWeighted(std::vector<float> weights, float defaultChance) {
        auto* selector = engine::SceneObject::Create("Selector")->AddComponent<S>();
        selector->m_ChanceWeights = std::move(weights);
        selector->m_DefaultChance = defaultChance;
        return selector;
    }
};

TEST_F(SelectorsTest, WeightedIndicesFollowTheAuthoredAndDefaultWeights) {
    struct Case {
        std::vector<float> weights;
        float defaultChance;
        int listCount;
        std::vector<double> expectedShares;
    };
    // Worked through for the first row: four entries get the weights 1, 0, 1 and 1, a total of 3.
    // In the third row -2 counts as 0; had it been added, it would have cancelled the default 2.
    const std::vector<Case> cases = {
        {{1, 0}, 1, 4, {1.0 / 3, 0, 1.0 / 3, 1.0 / 3}},  // defaults beyond the authored weights
        {{1, 3, 5}, 9, 2, {0.25, 0.75}},                 // only the first listCount weights
        {{0, -2}, 2, 3, {0, 0, 1}},                      // only positive weights count
        {{}, 1, 2, {0.5, 0.5}},
    };
    // A fixed seed makes the counts the same in every run, so the tolerance below can't fail by
    // chance from one run to another.
    engine::Random::InitState(7);
    for (const Case& c : cases) {
        auto* selector = MakeWeighted<WeightedIndexSelector>(c.weights, c.defaultChance);
        std::vector<int> counts(static_cast<size_t>(c.listCount), 0);
        // With 6000 draws a share strays by a standard deviation of at most about 0.0065, so the
        // tolerance of 0.03 is more than four times that.
        constexpr int kDraws = 6000;
        for (int i = 0; i < kDraws; ++i) {
            const int index = selector->GetIndex(c.listCount);
            // Both bounds stop the test before the index is used on the vector of counts.
            ASSERT_GE(index, 0);
            ASSERT_LT(index, c.listCount);
            ++counts[static_cast<size_t>(index)];
        }
        for (size_t i = 0; i < counts.size(); ++i)
            EXPECT_NEAR(counts[i] / static_cast<double>(kDraws), c.expectedShares[i], 0.03)
                << ::testing::PrintToString(c.weights) << " index " << i;
    }
}

TEST_F(SelectorsTest, TheWeightedSelectorIsTheListOfItsWeights) {
    auto* selector = MakeWeighted<WeightedIndexSelector>({1, 0}, 0.5f);
    // The list of weights is built by a draw, so it is empty before the first one.
    EXPECT_EQ(selector->Count(), 0);
    // The index is ignored; the call is made to build the list for four entries.
    selector->GetIndex(4);
    ASSERT_EQ(selector->Count(), 4);
    EXPECT_EQ(
        (std::array<float, 4>{(*selector)[0], (*selector)[1], (*selector)[2], (*selector)[3]}),
        (std::array<float, 4>{1, 0, 0.5f, 0.5f}));
    // Valid indexes end at 3. The first one past the end and the first one below zero must both be
    // rejected.
    EXPECT_THROW((*selector)[4], engine::ArgumentOutOfRangeException);
    EXPECT_THROW((*selector)[-1], engine::ArgumentOutOfRangeException);
}

TEST_F(SelectorsTest, NothingToChooseGivesNoIndexOrNoPosition) {
    // Both weights and the default are zero, so the total is zero: the index becomes -1 and the
    // position has no value.
    auto* none = MakeWeighted<WeightedPositionSelector>({0, 0}, 0);
    EXPECT_EQ(none->GetIndex(2), -1);
    Points points;
    points.points = {{1, 0, 0}, {2, 0, 0}};
    EXPECT_FALSE(none->GetPosition(points).has_value()) << "no positive weight";

    // All the weight lies on the second entry, so the draw has one possible result and needs no
    // seed.
    auto* weighted = MakeWeighted<WeightedPositionSelector>({0, 1}, 0);
    EXPECT_EQ(weighted->GetPosition(points), glm::vec3(2, 0, 0));
    EXPECT_FALSE(weighted->GetPosition(Points{}).has_value()) << "an empty list";

    auto* random = engine::DataAsset::Create<RandomPositionSelector>("Random");
    EXPECT_FALSE(random->GetPosition(Points{}).has_value());
    // For an empty list this selector gives 0 where the weighted one gives -1, so a caller has to
    // compare the index with the count and not just test for a negative value.
    auto* index = engine::DataAsset::Create<RandomIndexSelector>("RandomIndex");
    EXPECT_EQ(index->GetIndex(0), 0) << "outside [0, 0): the spawner falls back";
}

TEST_F(SelectorsTest, RandomSelectorsAreUniformAndSeeded) {
    auto* index = engine::DataAsset::Create<RandomIndexSelector>("RandomIndex");
    auto* position = engine::DataAsset::Create<RandomPositionSelector>("RandomPosition");
    Points points;
    points.points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    std::array<int, 3> indexCounts{};
    std::array<int, 3> positionCounts{};
    engine::Random::InitState(11);
    std::vector<int> first;
    for (int i = 0; i < 3000; ++i) {
        const int chosen = index->GetIndex(3);
        ++indexCounts[static_cast<size_t>(chosen)];
        if (i < 10)
            first.push_back(chosen);
        // Each point's x equals its place in the list, so the chosen position can be counted like
        // an index.
        ++positionCounts[static_cast<size_t>(position->GetPosition(points)->x)];
    }
    for (int i = 0; i < 3; ++i) {
        // A third of 3000 draws is 1000, with a standard deviation of about 26; the tolerance of
        // 120 is more than four times that.
        EXPECT_NEAR(indexCounts[static_cast<size_t>(i)], 1000, 120);
        EXPECT_NEAR(positionCounts[static_cast<size_t>(i)], 1000, 120);
    }
    engine::Random::InitState(11);
    std::vector<int> again;
    for (int i = 0; i < 10; ++i) {
        again.push_back(index->GetIndex(3));
        // The position is dropped, but the call keeps the draws alternating as in the first run.
        // Both selectors are seeded together, so leaving it out could shift the indexes that
        // follow.
        position->GetPosition(points);
    }
    EXPECT_EQ(again, first);
}

}  // namespace
}  // namespace selectors_test
