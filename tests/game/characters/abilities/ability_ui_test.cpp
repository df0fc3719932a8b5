/*
 * Checks the button that activates an ability and shows its cool-down as a text, a fill and a gray
 * overlay. The fixture wires the button to an ability through an asset and to the energy that pays
 * for it; the cases then press it, step frames and read the elements. Two clocks run side by side:
 * the ability's own cool-down and the button's countdown, which advances in steps and can end
 * later. The overlay is looked at again when the countdown ends or the energy changes, not when
 * the ability becomes ready.
 */
#include "game/characters/abilities/ability_ui.h"

#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/ui_elements.h"
#include "tests/game/characters/abilities/ability_test_support.h"

namespace ability_ui_test {

using namespace ability_test;
using Kelm::Quillmarch::AbilityManaging::AbilityAsset;
using Kelm::Quillmarch::AbilityManaging::AbilityUI;

class AbilityUITest : public AbilityTest {
  protected:
    void SetUp() override {
        AbilityTest::SetUp();
        m_Energy = MakeEnergy(100);
        m_Ability = MakeAbility(m_Energy, 30, 1);
        m_Asset = engine::DataAsset::Create<AbilityAsset>("Rage asset");
        // Links the ability to the asset directly, with no link component; the button finds its
        // ability only through this asset.
        m_Asset->ForceLink(m_Ability);

        engine::SceneObject* button = engine::SceneObject::Create("Button");
        // Kept inactive until the fields are filled, so that the button is first enabled fully
        // wired.
        button->SetActive(false);
        m_UI = button->AddComponent<AbilityUI>();
        m_Fill = engine::SceneObject::Create("Fill")->AddComponent<engine::Image>();
        m_Time = engine::SceneObject::Create("Time")->AddComponent<engine::Text>();
        m_Gray = engine::SceneObject::Create("Gray")->AddComponent<engine::Image>();
        m_UI->m_AssetLink = m_Asset;
        m_UI->m_EnergyBar = m_Energy;
        m_UI->m_EnableTimeImage = m_Fill;
        m_UI->m_TimeText = m_Time;
        m_UI->m_LayerGray = m_Gray;
        // A leftover text: finding it empty after the start proves that the button cleared it.
        m_Time->SetText("stale");
        button->SetActive(true);
        Frames(1);  // the start
        Journal().clear();
    }
    // The overlay is shown and hidden by activating its object, so the object's own flag is read,
    // not the image.
    bool OverlayShown() const { return m_Gray->GetSceneObject()->ActiveSelf(); }

    FloatResource* m_Energy = nullptr;
    Ability* m_Ability = nullptr;
    AbilityAsset* m_Asset = nullptr;
    AbilityUI* m_UI = nullptr;
    engine::Image* m_Fill = nullptr;
    engine::Text* m_Time = nullptr;
    engine::Image* m_Gray = nullptr;
};

TEST_F(AbilityUITest, StartsShowingNoCoolDownAndNoOverlay) {
    EXPECT_EQ(m_Time->GetText(), "");
    EXPECT_EQ(m_Fill->FillAmount(), 0);
    EXPECT_FALSE(OverlayShown());
    // The countdown case below counts its steps from this default.
    EXPECT_EQ(m_UI->m_UpdateCoolDownInterval, 0.05f);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AbilityUITest, CountsTheCoolDownDownInStepsOfTheInterval) {
    m_UI->Activate();
    EXPECT_EQ(m_Energy->GetValue(), 70);
    // The remaining 70 would cover the price of 30; the overlay is up because the ability is
    // cooling down.
    EXPECT_TRUE(OverlayShown());
    EXPECT_TRUE(m_UI->IsCountingDown());

    // What the button shows, each time it changes, over hundredth-second frames.
    std::vector<std::pair<std::string, float>> shown{{m_Time->GetText(), m_Fill->FillAmount()}};
    // 120 frames of 0.01 s make 1.2 s, enough to see the whole 1 s countdown and its end.
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1, 0.01f);
        std::pair<std::string, float> now{m_Time->GetText(), m_Fill->FillAmount()};
        if (now != shown.back())
            shown.push_back(now);
    }
    // 1 s in steps of 0.05 s gives 20 different fills, and the cleared display is the 21st entry.
    ASSERT_EQ(shown.size(), 21u);
    for (size_t step = 0; step < 20; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(shown[step].first, "1");
        // Step 3, for example, shows 1 - 0.15 = 0.85. The text stays "1" down to the last step,
        // where 0.05 s is still rounded up.
        EXPECT_NEAR(shown[step].second, 1 - 0.05f * static_cast<float>(step), 1e-5f);
    }
    EXPECT_EQ(shown[20], (std::pair<std::string, float>{"", 0.0f}));
    EXPECT_FALSE(m_UI->IsCountingDown());
    EXPECT_EQ(m_UI->CoolDownTime(), 0);
    EXPECT_FALSE(OverlayShown());  // the ability is ready again and the energy covers it
}

TEST_F(AbilityUITest, TheTextIsTheWholeSecondsLeftRoundedUp) {
    m_Ability->m_CoolDownDuration = 2.5f;
    m_UI->m_UpdateCoolDownInterval = 0.5f;
    m_UI->Activate();
    std::vector<std::string> texts{m_Time->GetText()};
    for (int frame = 0; frame < 30; ++frame) {
        Frames(1);
        if (m_Time->GetText() != texts.back())
            texts.push_back(m_Time->GetText());
    }
    // The time left goes 2.5, 2, 1.5, 1, 0.5, 0, which rounds up to 3, 2, 2, 1, 1 and then the
    // empty text; repeats are not recorded.
    EXPECT_EQ(texts, (std::vector<std::string>{"3", "2", "1", ""}));
}

TEST_F(AbilityUITest, ARefusedActivationStartsNoCountdown) {
    // Just under the price of 30, so the ability refuses and the button must leave its display
    // alone.
    m_Energy->SetValue(29.9f);
    m_UI->Activate();
    EXPECT_FALSE(m_UI->IsCountingDown());
    EXPECT_EQ(m_Energy->GetValue(), 29.9f);
    EXPECT_EQ(m_Time->GetText(), "");
}

TEST_F(AbilityUITest, TheOverlayStaysWhileTheAbilityStillCoolsDownUntilTheNextEnergyChange) {
    m_UI->m_UpdateCoolDownInterval = 0.3f;  // the countdown ends after four steps, at 1.2 s
    m_UI->Activate();
    Frames(11);                             // 1.1 s: the ability is ready again
    // This second payment leaves 40, still enough for the price, so only the new cool-down can
    // keep the overlay up.
    ASSERT_TRUE(m_Ability->TryActivate());  // used by other wiring: cools down until 2.1 s
    Frames(6);  // 1.7 s: waits end on the first frame at or after their time
    EXPECT_FALSE(m_UI->IsCountingDown());
    EXPECT_TRUE(OverlayShown());
    // 23 frames in total, 2.3 s, which is past the end of the second cool-down.
    Frames(6);
    EXPECT_TRUE(m_Ability->IsReady());
    EXPECT_TRUE(OverlayShown());  // nothing looked again
    // Writing the same value still raises the change event, and that makes the button look at the
    // ability again.
    m_Energy->SetValue(m_Energy->GetValue());
    EXPECT_FALSE(OverlayShown());
}

TEST_F(AbilityUITest, TheOverlayFollowsTheEnergyAfterTheCountdown) {
    m_Energy->SetValue(30);
    m_UI->m_UpdateCoolDownInterval = 0.25f;
    m_UI->Activate();
    EXPECT_EQ(m_Energy->GetValue(), 0);
    // 1.5 s leaves room for four steps of 0.25 s, each of which takes three frames of 0.1 s.
    Frames(15);
    EXPECT_FALSE(m_UI->IsCountingDown());
    EXPECT_TRUE(OverlayShown());
    // 29 is one short of the price and 30 meets it exactly, so the overlay disappears only at the
    // second write.
    m_Energy->SetValue(29);
    EXPECT_TRUE(OverlayShown());
    m_Energy->SetValue(30);
    EXPECT_FALSE(OverlayShown());
    // Any energy change looks again: here the owner has died.
    m_Fighter->Die();
    // 100 energy covers the price and no cool-down is running, so the overlay reappears only
    // because of the dead owner.
    m_Energy->SetValue(100);
    EXPECT_TRUE(OverlayShown());
}

TEST_F(AbilityUITest, ACountdownCutShortByHidingTheButtonEndsWhenItIsShownAgain) {
    m_UI->Activate();
    Frames(5);
    engine::SceneObject* button = m_UI->GetSceneObject();
    button->SetActive(false);  // the countdown routine stops with the object
    Frames(15);                // the ability is ready again meanwhile
    ASSERT_TRUE(m_Ability->IsReady());
    button->SetActive(true);
    // The stopped countdown is not resumed; showing the button again clears its time, text and
    // fill without waiting for a frame.
    EXPECT_EQ(m_UI->CoolDownTime(), 0);
    EXPECT_EQ(m_Time->GetText(), "");
    EXPECT_EQ(m_Fill->FillAmount(), 0);
    EXPECT_FALSE(OverlayShown());

    // Disabling only the component leaves the countdown running.
    m_UI->Activate();
    Frames(2);
    m_UI->SetEnabled(false);
    m_UI->SetEnabled(true);
    EXPECT_TRUE(m_UI->IsCountingDown());
    // 40 energy is left, enough for another use, so it is the running cool-down that keeps the
    // overlay.
    EXPECT_TRUE(OverlayShown());
    EXPECT_EQ(m_Time->GetText(), "1");
}

TEST_F(AbilityUITest, ACountdownStepThatCannotEndStepsByFramesWithOneError) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float interval : {0.0f, -0.05f, nan}) {
        SCOPED_TRACE(interval);
        m_Log.Clear();
        m_UI->m_UpdateCoolDownInterval = interval;
        m_Energy->SetValue(100);
        m_UI->Activate();
        // With one step per frame, 0.9 s have been taken off: 0.1 is left of 1, which gives the
        // fill of 0.1 and the text "1".
        Frames(9);
        EXPECT_TRUE(m_UI->IsCountingDown());
        EXPECT_EQ(m_Time->GetText(), "1");
        EXPECT_NEAR(m_Fill->FillAmount(), 0.1f, 1e-5f);
        Frames(2);
        EXPECT_FALSE(m_UI->IsCountingDown());
        EXPECT_EQ(m_Time->GetText(), "");
        // The countdown took many steps but logged once, so the bad interval is reported per
        // activation and not per step.
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_NE(Errors()[0].find("The countdown step " + engine::ToText(interval) +
                                   " is not above 0; it steps once per frame."),
                  std::string::npos);
        Frames(1);
    }
}

TEST_F(AbilityUITest, ACoolDownOfZeroShowsAnEmptyFill) {
    m_Ability->m_CoolDownDuration = 0;
    m_UI->Activate();
    EXPECT_FALSE(m_UI->IsCountingDown());
    EXPECT_EQ(m_Time->GetText(), "");
    // Time left over duration would be 0 / 0 here; the fill must still come out as 0.
    EXPECT_EQ(m_Fill->FillAmount(), 0);
    // The ability's own cool-down lasts until the next frame.
    EXPECT_TRUE(OverlayShown());
    Frames(1);
    // The ability is ready after one frame, but no countdown is running to notice it, so an energy
    // write has to trigger the look.
    m_Energy->SetValue(m_Energy->GetValue());
    EXPECT_FALSE(OverlayShown());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AbilityUITest, WithoutALinkedAbilityActivateReports) {
    m_Asset->Unlink(m_Ability);
    m_UI->Activate();
    // Nothing is paid, and the error names the asset that has no ability.
    EXPECT_EQ(m_Energy->GetValue(), 100);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("No ability is linked to Rage asset"), std::string::npos);
}

TEST_F(AbilityUITest, WatchesTheEnergyOnlyWhileEnabled) {
    EXPECT_EQ(m_Energy->OnChangeValue.ListenerCount(), 2u);  // the journal and the button
    m_UI->SetEnabled(false);
    EXPECT_EQ(m_Energy->OnChangeValue.ListenerCount(), 1u);
    // The overlay is switched on by hand. A button that was still listening would hide it at the
    // next energy write, since the ability is ready and the energy covers it.
    m_Gray->GetSceneObject()->SetActive(true);
    m_Energy->SetValue(100);
    EXPECT_TRUE(OverlayShown());
    m_UI->SetEnabled(true);
    EXPECT_EQ(m_Energy->OnChangeValue.ListenerCount(), 2u);
    m_Energy->SetValue(100);
    EXPECT_FALSE(OverlayShown());
}

TEST_F(AbilityUITest, PublishesActivate) {
    foundation_test::Actions actions = foundation_test::PublishedActions(*m_UI);
    EXPECT_EQ(foundation_test::ActionNames(actions), (std::vector<std::string>{"Activate"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(actions), (std::vector<std::string>{""}));
    // Calling the published action must do the same as calling Activate directly, including the
    // start of the countdown.
    foundation_test::CallAction(actions[0]);
    EXPECT_TRUE(m_UI->IsCountingDown());
}

}  // namespace ability_ui_test
