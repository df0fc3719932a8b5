/*
 * Checks a progress bar that shows the current chapter as a row of level slots, with chapter
 * icons, a level number and a boss marker. The fixture builds the level list and an inactive bar,
 * and StartAt picks a level before activating it. Tests then compare slot colours, icons and the
 * number of slots. The chapters are longer and shorter than the authored row, so the bar has to
 * add and remove slots.
 */
#include "framework/ui/level_progress/level_progress_displayer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "tests/framework/foundation/resources/resource_test_support.h"
#include "tests/framework/ui/ui_framework_test_support.h"

namespace ui_test {
namespace {

using Kelm::Framework::LevelManaging::LevelList;
using Kelm::Framework::PrimaryResourceSystem::UniqueID;
using namespace Kelm::Framework::LevelManaging::UI;

// Ten main levels in chapters of 3, 5 and 2 levels; a bar with three authored slots in a row.
class ProgressBarTest : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        m_Levels = foundation_test::MakeResource<LevelList>("Levels", [](LevelList& list) {
            for (int i = 0; i < 10; ++i)
                list.levelNames.push_back("L" + std::to_string(i));
            // Levels count from 0 across chapters: 0 to 2 are chapter 0, 3 to 7 chapter 1, and 8
            // and 9 chapter 2.
            list.m_ChapterLengths = {3, 5, 2};
            list.m_Key = UniqueID("progress-levels");
        });
        auto* object = engine::SceneObject::Create("Bar");
        object->SetActive(false);
        m_Bar = object->AddComponent<LevelProgressDisplayer>();
        m_Bar->m_Levels = m_Levels;
        m_Bar->m_LevelNumberText = object->AddComponent<engine::Text>();
        engine::RectTransform* row = MakeRect("Row", m_Canvas, {0, 0}, {600, 50});
        for (int i = 0; i < 3; ++i) {
            engine::Image* image =
                MakeImage("Slot" + std::to_string(i), row, {-100.0f + 100.0f * i, 0}, {40, 40});
            auto* slot = image->GetSceneObject()->AddComponent<LevelSlot>();
            // The slot refers to the image on its own object. When the bar copies a slot, this
            // reference has to move to the copy's image, which a later test checks.
            slot->m_Slot = image;
            // Slots begin inactive, so the test that finds them active proves that the bar
            // switched them on.
            image->GetSceneObject()->SetActive(false);
            m_Bar->m_LevelSlots.emplace_back(slot);
        }
        m_Bar->m_CurrentChapterImage = MakeImage("This", m_Canvas, {0, 100}, {40, 40});
        m_Bar->m_NextChapterImage = MakeImage("Next", m_Canvas, {100, 100}, {40, 40});
        m_Unknown = engine::DataAsset::Create<engine::Sprite>("Unknown");
        m_Bar->m_UnknownChapterIcon = m_Unknown;
        for (const char* name : {"Forest", "Desert"})
            m_Icons.push_back(engine::DataAsset::Create<engine::Sprite>(name));
        // Two icons for three chapters leave chapter 2 without one, which brings the unknown icon
        // into play.
        m_Bar->m_ChapterIcons = {m_Icons[0], m_Icons[1]};
        m_Boss = MakeImage("Boss", m_Canvas, {0, 300}, {20, 20});
        m_Boss->GetSceneObject()->SetActive(false);
        // Pairs the marker with its offset from the slot it gets pinned to.
        m_Bar->m_BossIcon = {m_Boss, {0, 30}};
    }
    // The level is set while the bar is still inactive, so the first display already shows it.
    // Changing it afterwards takes an explicit UpdateUI.
    void StartAt(int levelIndex) {
        m_Levels->SetCurrentLevelIndex(levelIndex);
        m_Bar->GetSceneObject()->SetActive(true);
        Frames(1);
    }
    // Reads through each slot's image reference, so a copy still pointing at its source would
    // report the wrong colour.
    std::vector<engine::Color> SlotColors() const {
        std::vector<engine::Color> colors;
        for (const auto& slot : m_Bar->m_LevelSlots)
            colors.push_back(slot->Slot()->GetColor());
        return colors;
    }

    LevelList* m_Levels = nullptr;
    LevelProgressDisplayer* m_Bar = nullptr;
    engine::Sprite* m_Unknown = nullptr;
    std::vector<engine::Sprite*> m_Icons;
    engine::Image* m_Boss = nullptr;
};

TEST_F(ProgressBarTest, TheFirstLevelOfAChapterShowsOneCurrentSlotAndTheRestUnplayed) {
    StartAt(0);
    // The shown number is the index plus one and runs on across chapters, so index 4 below reads
    // "Level 5" although it is the second of its chapter.
    EXPECT_EQ(m_Bar->m_LevelNumberText->GetText(), "Level 1");
    const auto current = m_Bar->m_CurrentLevelColor;
    const auto unpassed = m_Bar->m_UnpassedLevelColor;
    EXPECT_EQ(SlotColors(), (std::vector<engine::Color>{current, unpassed, unpassed}));
    for (const auto& slot : m_Bar->m_LevelSlots)
        EXPECT_TRUE(slot->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(m_Bar->m_CurrentChapterImage->GetSprite(), m_Icons[0]);
    EXPECT_EQ(m_Bar->m_NextChapterImage->GetSprite(), m_Icons[1]);
    Frames(2);  // the current slot pulses in height only
    const glm::vec3 scale = m_Bar->m_LevelSlots[0]->GetTransform()->LocalScale();
    EXPECT_GT(scale.y, 1.0f);
    EXPECT_EQ(scale.x, 1.0f);
}

TEST_F(ProgressBarTest, ALongerChapterCopiesTheLastSlotAndAShorterOneDestroysTheRest) {
    StartAt(4);  // chapter 1 (five levels), its second level
    ASSERT_EQ(m_Bar->m_LevelSlots.size(), 5u);
    const auto passed = m_Bar->m_PassedLevelColor;
    const auto current = m_Bar->m_CurrentLevelColor;
    const auto unpassed = m_Bar->m_UnpassedLevelColor;
    // Index 4 minus the three levels of chapter 0 is position 1, so one slot is passed, the second
    // is current and three are unplayed.
    EXPECT_EQ(SlotColors(),
              (std::vector<engine::Color>{passed, current, unpassed, unpassed, unpassed}));
    // Kept as a Ref so it can be tested after the slot is destroyed, when it turns false.
    const engine::Ref<LevelSlot> copy = m_Bar->m_LevelSlots[4];
    EXPECT_EQ(copy->GetTransform()->Parent(), m_Bar->m_LevelSlots[2]->GetTransform()->Parent());
    EXPECT_EQ(copy->Slot()->GetSceneObject(), copy->GetSceneObject());  // points into the copy
    EXPECT_EQ(m_Bar->m_LevelNumberText->GetText(), "Level 5");
    // In chapter 1 of two icons the next chapter has none of its own.
    EXPECT_EQ(m_Bar->m_CurrentChapterImage->GetSprite(), m_Icons[1]);
    EXPECT_EQ(m_Bar->m_NextChapterImage->GetSprite(), m_Unknown);

    m_Levels->SetCurrentLevelIndex(9);  // chapter 2: two levels
    m_Bar->UpdateUI();
    Frames(1);
    EXPECT_EQ(m_Bar->m_LevelSlots.size(), 2u);
    EXPECT_FALSE(copy);  // destroyed
    // Index 9 minus the eight earlier levels is position 1, the last of two slots.
    EXPECT_EQ(SlotColors(), (std::vector<engine::Color>{passed, current}));
    EXPECT_EQ(m_Bar->m_CurrentChapterImage->GetSprite(), m_Unknown);
}

TEST_F(ProgressBarTest, TheBossMarkerIsPinnedOntoItsLevelsSlot) {
    StartAt(3);
    // Level 7 minus the three levels before chapter 1 is slot 4, a slot that exists only because
    // the bar copied it.
    m_Bar->ShowBossIcon(7);  // the fifth level of chapter 1
    EXPECT_EQ(m_Boss->GetTransform()->Parent(), m_Bar->m_LevelSlots[4]->GetTransform());
    // The local position equals the authored offset, so the marker follows its slot wherever that
    // is laid out.
    EXPECT_EQ(m_Boss->GetTransform()->LocalPosition(), glm::vec3(0, 30, 0));
    EXPECT_TRUE(m_Boss->GetSceneObject()->ActiveSelf());
}

}  // namespace
}  // namespace ui_test
