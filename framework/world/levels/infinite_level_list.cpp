/*
 * Keeps a counter that can run past the end of a level list and turns it into one of that list's
 * main levels. IncreaseLevel clamps the counter through Checked, maps it to an index and moves the
 * wrapped list, which SwitchNextLevel then loads. Load restores the counter alone, so the list
 * follows at the next IncreaseLevel.
 */
#include "framework/world/levels/infinite_level_list.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/data/preferences.h"
#include "engine/math/random.h"

namespace Kelm::Framework::LevelManaging {

void InfiniteLevelList::Initialize() {
    StorableResource::Initialize();
    m_InfiniteLevelIndex.Initialize();
    if (LevelList* levels = m_Levels.Get())
        levels->Initialize();
}

bool InfiniteLevelList::IsStored() const {
    return engine::Preferences::HasKey(m_Key.ID());
}

void InfiniteLevelList::Save() {
    TrySaveInt(*this, InfiniteLevelIndex());
}

void InfiniteLevelList::Load() {
    int stored = 0;
    if (!TryLoadInt(*this, stored)) {
        m_InfiniteLevelIndex.SetValue(0);
        return;
    }
    m_InfiniteLevelIndex.SetValue(Checked(stored, "stored"));
}

int InfiniteLevelList::Checked(long long counter, const char* source) const {
    const long long kept = std::clamp<long long>(counter, 0, kMaxLevelIndex);
    if (kept != counter)
        engine::Log::Warning(fmt::format("The {0} level counter {1} of {2} is outside 0-{3}; {4} "
                                         "is used instead.",
                                         source, counter, ToString(), kMaxLevelIndex, kept),
                             this);
    return static_cast<int>(kept);
}

void InfiniteLevelList::IncreaseLevel(int increase) {
    LevelList* levels = m_Levels.Get();
    const int n = levels != nullptr ? levels->LevelCount() : 0;
    if (n == 0) {
        engine::Log::Error(
            fmt::format("{0} has no level list with a main level; the level cannot be increased.",
                        ToString()),
            this);
        return;
    }
    // Re-apply the current counter first, so the list stands where the counter says.
    const int current = Checked(InfiniteLevelIndex(), "current");
    // In Random mode a counter past the end leaves the list where it is, since the counter does
    // not tell which level was drawn.
    if (current < n)
        levels->SetCurrentLevelIndex(current);
    else if (m_Mode == InfiniteMode::Cycle)
        levels->SetCurrentLevelIndex(current % n);

    // Added as long long: 2147483646 + 5 gives 2147483651, which Checked cuts back to 2147483646
    // instead of overflowing.
    const int k = Checked(static_cast<long long>(current) + increase, "increased");
    m_InfiniteLevelIndex.SetValue(k);

    int chosen = k;
    // With five main levels in Cycle mode, counter 4 is used as it stands, 5 gives 0 and 12 gives
    // 2.
    if (k >= n)
        chosen = m_Mode == InfiniteMode::Cycle ? k % n : engine::Random::Range(0, n);
    levels->SetCurrentLevelIndex(chosen);
}

void InfiniteLevelList::SwitchNextLevel() {
    LevelList* levels = m_Levels.Get();
    // Tested here as well because IncreaseLevel returns nothing, and after a refusal no level may
    // be loaded.
    if (levels == nullptr || levels->LevelCount() == 0) {
        IncreaseLevel(1);  // refused and reported there
        return;
    }
    IncreaseLevel(1);
    levels->LoadCurrentLevel();
}

}  // namespace Kelm::Framework::LevelManaging
