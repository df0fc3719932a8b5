#pragma once
// Selectors choose the template or the position of a spawn: uniformly at random or by weights,
// drawn from the engine's seedable random source.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/data_asset.h"

namespace Kelm::Framework::Spawning {

// A read-only list of world positions.
class IPositionList {
  public:
    virtual ~IPositionList() = default;
    virtual int Count() const = 0;
    // i in [0, Count()).
    virtual glm::vec3 At(int i) const = 0;
};

class IIndexSelector {
  public:
    virtual ~IIndexSelector() = default;
    // An index in [0, listCount), or one outside it when there is nothing to choose (callers test
    // the range).
    virtual int GetIndex(int listCount) = 0;
};

class IPositionSelector {
  public:
    virtual ~IPositionSelector() = default;
    // An element of the list; none when there is nothing to choose from (an empty list, or no
    // positive weight), so the caller can fall back instead of reading outside the list.
    virtual std::optional<glm::vec3> GetPosition(const IPositionList& positionList) = 0;
};

// Menu "KELM/Framework/Spawning/RandomIndexSelector", file "selector_index_random".
class RandomIndexSelector : public engine::DataAsset, public IIndexSelector {
  public:
    // Uniform over [0, listCount); one draw.
    int GetIndex(int listCount) override;
};

// Menu "KELM/Framework/Spawning/RandomPositionSelector", file "selector_position_random".
class RandomPositionSelector : public engine::DataAsset, public IPositionSelector {
  public:
    // The element at a uniform index; one draw, also for an empty list (which gives none).
    std::optional<glm::vec3> GetPosition(const IPositionList& positionList) override;
};

// Weights per index: the authored ones, then m_DefaultChance for every index beyond them. Only
// positive weights count; -1 when none does. It is itself the read-only list of those weights,
// of count m_GreaterCount.
class WeightedIndexSelector : public engine::Behaviour, public IIndexSelector {
  public:
    // Authored.
    std::vector<float> m_ChanceWeights;
    // Chance which is assigned to members with index greater than specified chance wieghts count
    float m_DefaultChance = 0;

    int GetIndex(int listCount) override;

    int Count() const { return m_GreaterCount; }
    // i in [0, Count()); throws ArgumentOutOfRangeException outside it.
    float operator[](int i) const;

  private:
    int m_GreaterCount = 0;  // run time
};

class WeightedPositionSelector : public WeightedIndexSelector, public IPositionSelector {
  public:
    std::optional<glm::vec3> GetPosition(const IPositionList& positionList) override;
};

}  // namespace Kelm::Framework::Spawning
