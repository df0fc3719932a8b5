/*
 * Keeps the current position in an ordered list of scene names, converts between raw indices and
 * ordinals within a kind, and moves, saves and loads by them. The raw index is the one position
 * kept; level and chapter numbers are worked out from the names and lengths on each call. Moves
 * end in SetCurrentRawLevelIndex, which refuses a bad index with a log line, while reading a name
 * or converting an index throws. The LevelSwitchUtility functions chain these steps in a fixed
 * order: sync with the active scene, move if asked, save, then load.
 */
#include "framework/world/levels/level_list.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/data/preferences.h"
#include "framework/foundation/utilities/kelm_math.h"

namespace Kelm::Framework::LevelManaging {

using Utilities::KelmMath;

void LevelList::AddActions(GenericEventSystem::ActionList list) {
    // The base call comes first so that Save and Load take places 0 and 1 and the four bindings
    // here follow as 2 to 5.
    StorableResource::AddActions(list);
    list.Add(engine::Bind<&LevelList::SwitchCurrentLevel>(this));
    list.Add(engine::Bind<&LevelList::SyncAndSave>(this));
    list.Add(engine::Bind<&LevelList::IncreaseNextAndSave>(this));
    list.Add(engine::Bind<&LevelList::SwitchNextLevel>(this));
}

void LevelList::Initialize() {
    StorableResource::Initialize();
    m_RawLevelIndex.Initialize();
}

bool LevelList::IsStored() const {
    return engine::Preferences::HasKey(m_Key.ID());
}

void LevelList::Save() {
    TrySaveInt(*this, CurrentRawLevelIndex());
}

void LevelList::Load() {
    int stored = 0;
    // Because this goes through the setter, an index saved when the list was longer is refused
    // with an error and the position stays as it was.
    if (TryLoadInt(*this, stored))
        SetCurrentRawLevelIndex(stored);
}

// ---- the current position ----

void LevelList::SetCurrentRawLevelIndex(int value) {
    if (!InRange(value)) {
        engine::Log::Error(
            fmt::format("The index {0} is not in levels range (0-{1})", value, RawLevelCount() - 1),
            this);
        return;
    }
    m_RawLevelIndex.SetValue(value);
}

void LevelList::SetCurrentRawLevelNumber(int value) {
    // value - 1 computed wide, so the smallest int is refused rather than wrapped.
    const long long index = static_cast<long long>(value) - 1;
    // Numbers start at 1, so 0 and below have no index. They are passed on as -1, which the setter
    // refuses and reports; the smallest int minus one would not fit its parameter.
    if (index < 0) {
        SetCurrentRawLevelIndex(-1);
        return;
    }
    SetCurrentRawLevelIndex(static_cast<int>(index));
}

std::string LevelList::CurrentLevel() const {
    return GetLevelByRawIndex(CurrentRawLevelIndex());
}

int LevelList::CurrentLevelIndex() const {
    return LevelIndexOfRaw(CurrentRawLevelIndex());
}

// An ignored entry cannot be reached this way, and an index without a main level throws before the
// position is touched.
void LevelList::SetCurrentLevelIndex(int value) {
    SetCurrentRawLevelIndex(LevelIndexToRawIndex(value, false));
}

int LevelList::LevelCount() const {
    int count = 0;
    for (const std::string& name : levelNames)
        if (!IsIgnoredLevel(name))
            ++count;
    return count;
}

std::vector<std::string> LevelList::LevelNames() const {
    std::vector<std::string> names;
    for (const std::string& name : levelNames)
        if (!IsIgnoredLevel(name))
            names.push_back(name);
    return names;
}

std::vector<std::string> LevelList::IgnoredLevelNames() const {
    std::vector<std::string> names;
    for (const std::string& name : levelNames)
        if (IsIgnoredLevel(name))
            names.push_back(name);
    return names;
}

// ---- searches ----

bool LevelList::IsChosenName(int rawLevelIndex, std::string_view sceneName) const {
    return levelNames[static_cast<size_t>(rawLevelIndex)] == sceneName;
}

int LevelList::FindRawLevelIndex(const engine::Scene& scene) const {
    const std::string& name = scene.Name();
    for (int i = 0; i < RawLevelCount(); ++i)
        if (IsChosenName(i, name))
            return i;
    return -1;
}

// A name may be listed more than once, so the walk keeps the latest match up to the current entry
// and takes a later one only if there was none. With main levels A, B, A, scene A gives 0 at raw
// index 1 and 2 at raw index 2. With B, A, A at raw index 0 it gives 1.
int LevelList::FindLevelIndex(const engine::Scene& scene) const {
    const std::string& name = scene.Name();
    const bool ignored = IsIgnoredLevel(name);
    const int current = CurrentRawLevelIndex();
    int ordinal = 0;
    int atOrBefore = -1;
    for (int i = 0; i < RawLevelCount(); ++i) {
        if (IsIgnoredLevel(levelNames[static_cast<size_t>(i)]) != ignored)
            continue;
        if (IsChosenName(i, name)) {
            if (i <= current)
                atOrBefore = ordinal;
            else if (atOrBefore < 0)
                return ordinal;  // the first one after the current entry
            else
                break;
        }
        ++ordinal;
    }
    return atOrBefore;
}

std::string LevelList::GetLevelByRawIndex(int rawLevelIndex) const {
    if (!InRange(rawLevelIndex))
        throw engine::Exception(fmt::format(
            "Level raw index {0} does not exist in level data. Cannot return level name",
            rawLevelIndex));
    return levelNames[static_cast<size_t>(rawLevelIndex)];
}

std::string LevelList::GetLevelByIndex(int levelIndex) const {
    return levelNames[static_cast<size_t>(LevelIndexToRawIndex(levelIndex, false))];
}

// Entries of the other kind are skipped without being counted. For Menu, L1, Shop, L2 with Menu
// and Shop ignored, main index 1 gives raw 3 and ignored index 1 gives raw 2.
int LevelList::LevelIndexToRawIndex(int levelIndex, bool isIgnoredLevel) const {
    int ordinal = 0;
    for (int i = 0; i < RawLevelCount(); ++i) {
        if (IsIgnoredLevel(levelNames[static_cast<size_t>(i)]) != isIgnoredLevel)
            continue;
        if (IsChosenIndex(ordinal, levelIndex))
            return i;
        ++ordinal;
    }
    throw engine::Exception(
        fmt::format("Level index {0} does not exist in level data. Cannot return raw level index.",
                    levelIndex));
}

// The reverse of LevelIndexToRawIndex: in the list Menu, L1, Shop, L2, raw 3 has one main level
// before it and gives 1. GetLevelByRawIndex throws for an index outside the list, which also keeps
// the loop within bounds.
int LevelList::LevelIndexOfRaw(int rawLevelIndex) const {
    const bool ignored = IsIgnoredLevel(GetLevelByRawIndex(rawLevelIndex));
    int ordinal = 0;
    for (int i = 0; i < rawLevelIndex; ++i)
        if (IsIgnoredLevel(levelNames[static_cast<size_t>(i)]) == ignored)
            ++ordinal;
    return ordinal;
}

// The comparison is with the last raw entry, so an ignored level at the end counts as the last
// one. A scene whose name also appears earlier answers true wherever the current position is.
bool LevelList::IsLastLevel(const engine::Scene& scene) const {
    if (levelNames.empty())
        throw engine::InvalidOperationException("Sequence contains no elements");
    return levelNames.back() == scene.Name();
}

bool LevelList::IsLevelScene(const engine::Scene& scene) const {
    return FindRawLevelIndex(scene) >= 0;
}

bool LevelList::IsIgnoredLevel(std::string_view levelName) const {
    return std::find(ignoredLevelNames.begin(), ignoredLevelNames.end(), levelName) !=
           ignoredLevelNames.end();
}

// ---- moving ----

bool LevelList::SyncActiveScene() {
    const engine::Scene active = engine::SceneManager::GetActiveScene();
    const std::string& name = active.Name();
    // A start index outside the list (authored data) names no current level: any listed active
    // scene is a change.
    if (InRange(CurrentRawLevelIndex()) && CurrentLevel() == name)
        return false;
    // Not reached when the current entry already bears the name, so a scene listed twice does not
    // pull the position back: with A, B, A at raw index 2 and A active, the position stays at 2
    // instead of jumping to 0.
    const int found = FindRawLevelIndex(active);
    if (found < 0)
        return false;
    SetCurrentRawLevelIndex(found);
    return true;
}

void LevelList::ChangeCurrentLevel(int indexChange) {
    const int count = LevelCount();
    if (count == 0) {
        engine::Log::Error(
            fmt::format("{0} has no main level; the current level cannot be changed.", ToString()),
            this);
        return;
    }
    // AddCyclic works on main ordinals here, so its result has to be converted back to the raw
    // index that is kept.
    SetCurrentRawLevelIndex(
        LevelIndexToRawIndex(KelmMath::AddCyclic(CurrentLevelIndex(), indexChange, count), false));
}

void LevelList::ChangeCurrentRawLevel(int rawIndexChange) {
    const int count = RawLevelCount();
    if (count == 0) {
        engine::Log::Error(
            fmt::format("{0} has no level; the current level cannot be changed.", ToString()),
            this);
        return;
    }
    // Ignored entries are stepped onto as well: from L1 in Menu, L1, Shop, L2, a change of 1 leads
    // to Shop, where ChangeCurrentLevel would go to L2.
    SetCurrentRawLevelIndex(KelmMath::AddCyclic(CurrentRawLevelIndex(), rawIndexChange, count));
}

void LevelList::LoadCurrentLevel() {
    engine::SceneManager::LoadScene(CurrentLevel());
}

// Neither syncs nor saves, so the step counts from the kept position even when another scene is
// active; SwitchNextLevel does both.
void LevelList::LoadNextLevel() {
    ChangeCurrentRawLevel(1);
    LoadCurrentLevel();
}

// ---- chapters ----

int LevelList::GetChapterIndex(int levelIndex) const {
    const int count = LevelCount();
    if (levelIndex < 0 || levelIndex >= count)
        throw engine::IndexOutOfRangeException(fmt::format(
            "Level index {0} is out of range of levels (0-{1}). Cannot return chapter index.",
            levelIndex, count - 1));
    if (m_ChapterLengths.empty())
        return 0;
    // After each addition, sum is the first level index past chapter i. With lengths 3 and 2,
    // index 2 is below 3 and gives chapter 0; index 4 is below 5 and gives chapter 1. Index 6 of
    // eight levels passes both sums and falls to the last chapter.
    long long sum = 0;
    for (size_t i = 0; i < m_ChapterLengths.size(); ++i) {
        sum += m_ChapterLengths[i];
        if (levelIndex < sum)
            return static_cast<int>(i);
    }
    return static_cast<int>(m_ChapterLengths.size()) - 1;
}

int LevelList::GetChapterLength(int chapterIndex) const {
    const int chapters = static_cast<int>(m_ChapterLengths.size());
    if (chapters == 0) {
        if (chapterIndex != 0)
            throw engine::IndexOutOfRangeException(fmt::format(
                "Chapter index {0} is out of chapters range (0-0). When no chapter length is "
                "specified in level list, only one chapter with index of zero exists",
                chapterIndex));
        return LevelCount();
    }
    if (chapterIndex < 0 || chapterIndex >= chapters)
        throw engine::IndexOutOfRangeException(fmt::format(
            "Chapter index {0} is out of chapters range (0-{1})", chapterIndex, chapters - 1));
    if (chapterIndex < chapters - 1)
        return m_ChapterLengths[static_cast<size_t>(chapterIndex)];
    // The last chapter takes what is left: lengths 3, 2 and 9 with seven main levels give 7 - 5 =
    // 2, not 9.
    long long earlier = 0;
    for (int i = 0; i < chapters - 1; ++i)
        earlier += m_ChapterLengths[static_cast<size_t>(i)];
    return static_cast<int>(LevelCount() - earlier);
}

// With lengths 3 and 2, level 4 lies in chapter 1 and gives 4 - 3 = 1. Without lengths the chapter
// is 0, so the loop never reads the empty vector and the index comes back unchanged.
int LevelList::GetChapterLevelIndex(int levelIndex) const {
    const int chapter = GetChapterIndex(levelIndex);
    long long before = 0;
    for (int i = 0; i < chapter; ++i)
        before += m_ChapterLengths[static_cast<size_t>(i)];
    return static_cast<int>(levelIndex - before);
}

void LevelList::SwitchCurrentLevel() {
    LevelSwitchUtility::SwitchCurrentLevel(*this);
}
void LevelList::SyncAndSave() {
    LevelSwitchUtility::SyncAndSave(*this);
}
void LevelList::IncreaseNextAndSave() {
    LevelSwitchUtility::IncreaseNextAndSave(*this);
}
void LevelList::SwitchNextLevel() {
    LevelSwitchUtility::SwitchNextLevel(*this);
}

// ---- LevelSwitchUtility ----

void LevelSwitchUtility::SyncAndSave(LevelList& levels) {
    if (levels.SyncActiveScene())
        levels.Save();
}

void LevelSwitchUtility::IncreaseNextAndSave(LevelList& levels) {
    // Synced first, so that the step counts from the scene being played however it was opened. If
    // that scene is not listed, the kept position is the starting point.
    levels.SyncActiveScene();
    levels.ChangeCurrentRawLevel(1);
    levels.Save();
}

void LevelSwitchUtility::SwitchCurrentLevel(LevelList& levels) {
    levels.SyncActiveScene();
    // Saved before the load, so the stored position already names the scene about to start.
    levels.Save();
    levels.LoadCurrentLevel();
}

void LevelSwitchUtility::SwitchNextLevel(LevelList& levels) {
    levels.SyncActiveScene();
    levels.ChangeCurrentRawLevel(1);
    levels.Save();
    // Has to follow the move: LoadCurrentLevel reads the raw index, and any earlier it would load
    // the level the step starts from.
    levels.LoadCurrentLevel();
}

}  // namespace Kelm::Framework::LevelManaging
