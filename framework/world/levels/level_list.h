#pragma once
// The stored list of the game's level scenes in play order and the current position in it.
//
// Levels are numbered two ways: the raw level index is the position in `levelNames`; the level
// index is the ordinal of an entry among the entries of its own kind, where the kinds are main
// levels and ignored levels (listed, but kept out of the main numbering). Main levels may be
// grouped into chapters. The raw index is what is saved, as one integer under the asset's key.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene.h"
#include "framework/foundation/resources/storable_resource.h"
#include "framework/foundation/values/runtime_distinguishable.h"

namespace Kelm::Framework::LevelManaging {

// Menu "KELM/Framework/LevelManaging/LevelList", file "LevelList".
class LevelList : public PrimaryResourceSystem::StorableResource {
  public:
    LevelList() = default;

    // Authored. The start raw index is taken as authored, without the range test.
    Values::DistinguishableInt m_RawLevelIndex;
    // Filled by editor tooling from the project's scenes: every level in play order, and those of
    // them that are ignored levels.
    std::vector<std::string> levelNames;
    std::vector<std::string> ignoredLevelNames;
    // Number of levels in each chapter. Chapters in order.
    // If sum no chapter is specified, all levels are included in one chapter with index 0.
    // If sum of chapter levels is more than levels, extra number in last chapter is ignored.
    // If sum of chapter levels is less than levels, rest of levels will be included in last
    // chapter.
    std::vector<int> m_ChapterLengths;

    // [0] Save, [1] Load, [2] SwitchCurrentLevel, [3] SyncAndSave, [4] IncreaseNextAndSave,
    // [5] SwitchNextLevel.
    void AddActions(GenericEventSystem::ActionList list) override;
    void Initialize() override;
    bool IsStored() const override;
    void Save() override;
    // A stored raw index goes through the range test; nothing stored changes nothing.
    void Load() override;

    // ---- the current position ----
    int CurrentRawLevelIndex() const { return m_RawLevelIndex.Value(); }
    // Every change of the raw index goes through here: a value outside the list is refused with
    // an error line and the index stays.
    void SetCurrentRawLevelIndex(int value);
    int CurrentRawLevelNumber() const { return CurrentRawLevelIndex() + 1; }
    void SetCurrentRawLevelNumber(int value);
    // The name of the current entry; throws when the raw index names none.
    std::string CurrentLevel() const;
    // The ordinal of the current entry among the entries of its own kind.
    int CurrentLevelIndex() const;
    // Moves to main level `value`; throws when there is none.
    void SetCurrentLevelIndex(int value);
    int CurrentLevelNumber() const { return CurrentLevelIndex() + 1; }
    void SetCurrentLevelNumber(int value) { SetCurrentLevelIndex(value - 1); }
    int RawLevelCount() const { return static_cast<int>(levelNames.size()); }
    // The number of main entries.
    int LevelCount() const;
    int CurrentChapterIndex() const { return GetChapterIndex(CurrentLevelIndex()); }
    int CurrentChapterNumber() const { return CurrentChapterIndex() + 1; }
    int CurrentChapterLength() const { return GetChapterLength(CurrentChapterIndex()); }
    int CurrentChapterLevelIndex() const { return GetChapterLevelIndex(CurrentLevelIndex()); }
    // Fresh lists of the main entries, or of the ignored ones, in list order.
    std::vector<std::string> LevelNames() const;
    std::vector<std::string> IgnoredLevelNames() const;

    // ---- searches (only the scene's name is used) ----
    // The first raw index of the scene's name, else -1.
    int FindRawLevelIndex(const engine::Scene& scene) const;
    int FindRawLevelNumber(const engine::Scene& scene) const {
        return FindRawLevelIndex(scene) + 1;
    }
    // Within the scene's kind: the level index of the last entry of its name at or before the
    // current raw index, else of the first one after it; -1 when the name is not listed.
    int FindLevelIndex(const engine::Scene& scene) const;
    int FindLevelNumber(const engine::Scene& scene) const { return FindLevelIndex(scene) + 1; }
    // Throws outside the list.
    std::string GetLevelByRawIndex(int rawLevelIndex) const;
    std::string GetLevelByRawNumber(int rawLevelNumber) const {
        return GetLevelByRawIndex(rawLevelNumber - 1);
    }
    // The name of a main level; throws when there is none of that index.
    std::string GetLevelByIndex(int levelIndex) const;
    std::string GetLevelByNumber(int levelNumber) const { return GetLevelByIndex(levelNumber - 1); }
    // The raw index of the entry of the given kind with the given ordinal; throws when there is
    // none (negative indices included).
    int LevelIndexToRawIndex(int levelIndex, bool isIgnoredLevel) const;
    // Throws InvalidOperationException for an empty list.
    bool IsLastLevel(const engine::Scene& scene) const;
    bool IsLevelScene(const engine::Scene& scene) const;
    bool IsIgnoredLevel(const engine::Scene& scene) const { return IsIgnoredLevel(scene.Name()); }
    bool IsIgnoredLevel(std::string_view levelName) const;

    // ---- moving ----
    // Follows the active scene when it is listed; true when the raw index changed.
    bool SyncActiveScene();
    // Cyclic over the main levels. A list without main levels refuses it with an error line.
    void ChangeCurrentLevel(int indexChange);
    // Cyclic over every entry. An empty list refuses it with an error line.
    void ChangeCurrentRawLevel(int rawIndexChange);
    void IncreaseToNextLevel() { ChangeCurrentRawLevel(1); }
    // Asks the engine to load the current level's scene by name, replacing the loaded scenes.
    void LoadCurrentLevel();
    void LoadNextLevel();

    // ---- chapters (throw IndexOutOfRangeException outside their ranges) ----
    int GetChapterIndex(int levelIndex) const;
    int GetChapterNumber(int levelIndex) const { return GetChapterIndex(levelIndex) + 1; }
    // The last chapter holds the main levels the earlier ones leave, whatever its authored length.
    int GetChapterLength(int chapterIndex) const;
    int GetChapterLevelIndex(int levelIndex) const;

    // The published forms of the level switch operations on this list.
    void SwitchCurrentLevel();
    void SyncAndSave();
    void IncreaseNextAndSave();
    void SwitchNextLevel();

  private:
    // The search predicates: the entry at rawLevelIndex has the name, or is the chosen index.
    bool IsChosenName(int rawLevelIndex, std::string_view sceneName) const;
    static bool IsChosenIndex(int rawLevelIndex, int chosenIndex) {
        return rawLevelIndex == chosenIndex;
    }
    // The ordinal of an entry among the entries of its kind before it.
    int LevelIndexOfRaw(int rawLevelIndex) const;
    // Whether the raw index names an entry.
    bool InRange(int rawLevelIndex) const {
        return rawLevelIndex >= 0 && rawLevelIndex < RawLevelCount();
    }
};

// The usual sequences of syncing with the active scene, advancing, saving and loading.
class LevelSwitchUtility {
  public:
    LevelSwitchUtility() = delete;

    // Sync; save only when the sync changed the raw index.
    static void SyncAndSave(LevelList& levels);
    // Sync, one entry on, save.
    static void IncreaseNextAndSave(LevelList& levels);
    // Sync, save, load the current level.
    static void SwitchCurrentLevel(LevelList& levels);
    // Sync, one entry on, save, load the current level.
    static void SwitchNextLevel(LevelList& levels);
};

}  // namespace Kelm::Framework::LevelManaging
