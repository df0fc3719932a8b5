/*
 * Picks an index or a position by a single rule: draw an index, then test it against the list
 * before reading. The weighted position selector reuses the inherited weighted index draw, so both
 * follow the same weights.
 */
#include "framework/world/spawning/selectors.h"

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/math/random.h"
#include "framework/foundation/utilities/weighted_chance_random.h"

namespace Kelm::Framework::Spawning {

using Utilities::WeightedChanceRandom;

int RandomIndexSelector::GetIndex(int listCount) {
    return engine::Random::Range(0, listCount);
}

std::optional<glm::vec3> RandomPositionSelector::GetPosition(const IPositionList& positionList) {
    const int count = positionList.Count();
    const int index = engine::Random::Range(0, count);
    // With an empty list count is 0, so no index passes and At is not called.
    if (index < 0 || index >= count)
        return std::nullopt;
    return positionList.At(index);
}

int WeightedIndexSelector::GetIndex(int listCount) {
    if (static_cast<int>(m_ChanceWeights.size()) < listCount) {
        // Set before the draw, because operator[] checks its index against this count. With
        // weights {1, 3}, a default of 0.5 and listCount 4, the draw reads 1, 3, 0.5, 0.5.
        m_GreaterCount = listCount;
        return WeightedChanceRandom::GetRandomIndex(
            engine::Delegate<float(int)>::Callable([this](int i) { return (*this)[i]; }),
            listCount);
    }
    return WeightedChanceRandom::GetRandomIndex(m_ChanceWeights, listCount);
}

float WeightedIndexSelector::operator[](int i) const {
    if (i < 0 || i >= m_GreaterCount)
        throw engine::ArgumentOutOfRangeException("index");
    return i < static_cast<int>(m_ChanceWeights.size()) ? m_ChanceWeights[static_cast<size_t>(i)]
                                                        : m_DefaultChance;
}

std::optional<glm::vec3> WeightedPositionSelector::GetPosition(const IPositionList& positionList) {
    const int count = positionList.Count();
    const int index = GetIndex(count);
    // Catches the -1 that GetIndex gives when no weight is positive.
    if (index < 0 || index >= count)
        return std::nullopt;
    return positionList.At(index);
}

}  // namespace Kelm::Framework::Spawning
