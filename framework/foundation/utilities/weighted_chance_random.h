#pragma once
// A random index chosen with a weight per index. Only weights above 0 count; every call takes
// exactly one draw from the process-wide random source, also when there is nothing to choose.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "engine/core/delegate.h"

namespace Kelm::Framework::Utilities {

class WeightedChanceRandom {
  public:
    WeightedChanceRandom() = delete;

    using ChanceGetter = engine::Delegate<float(int)>;

    // The list forms consider the entries startIndex .. startIndex + count - 1, with the count
    // cut to the entries the list has; a negative startIndex throws ArgumentOutOfRangeException
    // (before the draw), as reading the list there would.
    static int GetRandomIndex(const std::vector<float>& weights);
    static int GetRandomIndex(const std::vector<float>& weights, int count);
    static int GetRandomIndex(const std::vector<float>& weights, int startIndex, int count);
    // Asks getChance for the weight of each index startIndex .. startIndex + count - 1 (indices
    // beyond the int range are not considered). An absent getChance throws ArgumentNullException.
    static int GetRandomIndex(const ChanceGetter& getChance, int count);
    static int GetRandomIndex(const ChanceGetter& getChance, int startIndex, int count);
};

namespace detail {

// The indices [startIndex, end) that a start and a count describe, end never beyond the int range.
inline int64_t ConsideredEnd(int startIndex, int count) {
    return std::min<int64_t>(static_cast<int64_t>(startIndex) + std::max(count, 0),
                             static_cast<int64_t>(INT_MAX) + 1);
}

// The sum of the weights above 0, in index order.
template <class Get>
float PositiveTotal(Get&& weightAt, int startIndex, int64_t end) {
    float total = 0;
    for (int64_t i = startIndex; i < end; ++i) {
        const float weight = weightAt(static_cast<int>(i));
        if (weight > 0)
            total += weight;
    }
    return total;
}

// The index whose share of [0, total] holds draw: the first whose running sum exceeds it, the
// last positive one when draw reaches the total, -1 when no weight is above 0.
template <class Get>
int IndexForDraw(Get&& weightAt, int startIndex, int64_t end, float draw) {
    float running = 0;
    int lastPositive = -1;
    for (int64_t i = startIndex; i < end; ++i) {
        const float weight = weightAt(static_cast<int>(i));
        if (!(weight > 0))
            continue;
        running += weight;
        if (draw < running)
            return static_cast<int>(i);
        lastPositive = static_cast<int>(i);
    }
    return lastPositive;
}

}  // namespace detail

}  // namespace Kelm::Framework::Utilities
