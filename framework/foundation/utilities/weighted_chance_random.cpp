/*
 * Picks an index with probability proportional to its weight. The overloads all end in Choose,
 * which walks the weights twice: once to total the positive ones, then again to find whose share
 * the draw falls in. A getter is therefore asked twice for the indices up to the chosen one and
 * should answer the same both times.
 */
#include "framework/foundation/utilities/weighted_chance_random.h"

#include <algorithm>

#include "engine/core/exceptions.h"
#include "engine/math/random.h"

namespace Kelm::Framework::Utilities {
namespace {

// Weights 1, 0, 3 total 4: a draw of 0.5 gives index 0, a draw of 2 passes the running sum 1 and
// lands below 4 at index 2.
template <class Get>
int Choose(Get&& weightAt, int startIndex, int count) {
    const int64_t end = detail::ConsideredEnd(startIndex, count);
    const float total = detail::PositiveTotal(weightAt, startIndex, end);
    const float draw = engine::Random::Range(0.0f, total);
    return detail::IndexForDraw(weightAt, startIndex, end, draw);
}

}  // namespace

int WeightedChanceRandom::GetRandomIndex(const std::vector<float>& weights) {
    return GetRandomIndex(weights, 0, static_cast<int>(weights.size()));
}

int WeightedChanceRandom::GetRandomIndex(const std::vector<float>& weights, int count) {
    return GetRandomIndex(weights, 0, count);
}

int WeightedChanceRandom::GetRandomIndex(const std::vector<float>& weights, int startIndex,
                                         int count) {
    // With 5 weights, start 3 and count 10, only 2 remain, so count becomes 2. A start past the
    // end makes this negative, which leaves an empty range and the result -1.
    const int64_t available = static_cast<int64_t>(weights.size()) - startIndex;
    count = static_cast<int>(std::min<int64_t>(count, available));
    return Choose(
        [&weights](int index) {
            if (index < 0 || static_cast<std::size_t>(index) >= weights.size())
                throw engine::ArgumentOutOfRangeException(
                    "index",
                    "Index was out of range. Must be non-negative and less than the size of the "
                    "collection.");
            return weights[static_cast<std::size_t>(index)];
        },
        startIndex, count);
}

int WeightedChanceRandom::GetRandomIndex(const ChanceGetter& getChance, int count) {
    return GetRandomIndex(getChance, 0, count);
}

int WeightedChanceRandom::GetRandomIndex(const ChanceGetter& getChance, int startIndex, int count) {
    if (!getChance)
        throw engine::ArgumentNullException("The get chance delegate is null!");
    return Choose([&getChance](int index) { return getChance(index); }, startIndex, count);
}

}  // namespace Kelm::Framework::Utilities
