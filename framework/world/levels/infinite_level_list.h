#pragma once
// An ever-growing level counter over a level list: while the counter is inside the list it
// selects that main level; past the end it cycles over the main levels or picks one at random.
// The counter is the level number the game shows, scales enemies by and reports; it is what is
// saved, as one integer under the asset's key.
#include "engine/core/object.h"
#include "framework/foundation/resources/storable_resource.h"
#include "framework/foundation/values/runtime_distinguishable.h"
#include "framework/world/levels/level_list.h"

namespace Kelm::Framework::LevelManaging {

// Menu "KELM/Framework/LevelManaging/InfiniteLevelList", file "InfiniteLevelList".
class InfiniteLevelList : public PrimaryResourceSystem::StorableResource {
  public:
    enum class InfiniteMode { Cycle = 0, Random = 1 };

    // The counter stays within [0, kMaxLevelIndex], so that its level number (counter + 1) is
    // always an int.
    static constexpr int kMaxLevelIndex = 2147483646;

    InfiniteLevelList() = default;

    // Authored.
    engine::Ref<LevelList> m_Levels;
    Values::DistinguishableInt m_InfiniteLevelIndex;
    InfiniteMode m_Mode = InfiniteMode::Cycle;

    // Also initialises the wrapped list.
    void Initialize() override;
    bool IsStored() const override;
    void Save() override;
    // The stored counter, or 0 when nothing is stored or the key is empty. A stored value outside
    // the counter's range is reported and brought into it.
    void Load() override;

    LevelList* Levels() const { return m_Levels.Get(); }
    InfiniteMode Mode() const { return m_Mode; }
    int InfiniteLevelIndex() const { return m_InfiniteLevelIndex.Value(); }
    int InfiniteLevelNumber() const { return InfiniteLevelIndex() + 1; }

    // Moves the counter by `increase` and selects the level it stands for in the wrapped list
    // (which is not saved here, and neither is the counter). A missing list, or one without main
    // levels, refuses it with an error line.
    void IncreaseLevel(int increase);
    void IncreaseToNextLevel() { IncreaseLevel(1); }
    // One level on, then the wrapped list loads its current level; nothing is saved.
    void SwitchNextLevel();

  private:
    // The counter brought into its range, with a warning naming the source when it was not.
    int Checked(long long counter, const char* source) const;
};

}  // namespace Kelm::Framework::LevelManaging
