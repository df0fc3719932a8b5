#include "framework/presentation/tweens/canvas_group_fader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace {

using Kelm::Framework::Tweening::CanvasGroupFader;
using Kelm::Framework::Tweening::OutlineColorTweener;
using Lines = std::vector<std::string>;

class CanvasGroupFaderTest : public foundation_test::FoundationTest {
  protected:
    void SetUp() override {
        FoundationTest::SetUp();
        engine::SceneObject* panel = engine::SceneObject::Create("Panel");
        m_Group = panel->AddComponent<engine::CanvasGroup>();
        m_Fader = panel->AddComponent<CanvasGroupFader>();
        m_Fader->m_CanvasGroup = m_Group;
        // One second and a linear ease make each expected alpha plain arithmetic: five frames of
        // 0.1 s are exactly half the way.
        m_Fader->m_Duration = 1;
        m_Fader->m_Ease = engine::Ease::Linear;
        m_Fader->OnKill.AddListener(
            engine::Delegate<void()>::Callable([this] { m_Journal.push_back("kill"); }));
        m_Fader->OnComplete.AddListener(
            engine::Delegate<void()>::Callable([this] { m_Journal.push_back("complete"); }));
    }
    engine::CanvasGroup* m_Group = nullptr;
    CanvasGroupFader* m_Fader = nullptr;
    Lines m_Journal;
};

TEST_F(CanvasGroupFaderTest, PublishedActions) {
    // Order counts here as well as names, because the comparison is between whole vectors.
    EXPECT_EQ(foundation_test::ActionNames(foundation_test::PublishedActions(*m_Fader)),
              (Lines{"Play", "Pause", "TogglePause", "PlayForward", "PlayBackwards", "Flip",
                     "Rewind", "RewindWithoutDelay", "Restart", "RestartWithoutDelay", "Complete",
                     "Kill", "KillAndComplete", "Goto", "GotoFullPosition"}));
}

TEST_F(CanvasGroupFaderTest, NonBuildingCommandsWaitForAPlayThatFadesFromTheCurrentAlpha) {
    m_Group->SetAlpha(0.8f);
    m_Fader->Pause();
    m_Fader->Goto(0.5f);
    m_Fader->Kill();
    EXPECT_FALSE(m_Fader->Fading().IsActive());
    EXPECT_FLOAT_EQ(m_Group->Alpha(), 0.8f);
    m_Fader->Play();
    EXPECT_FLOAT_EQ(m_Fader->m_StartAlpha, 0.8f);
    Frames(5, 0.1f);
    EXPECT_NEAR(m_Group->Alpha(), 0.4f, 1e-4f);
}

TEST_F(CanvasGroupFaderTest,
       ACompletedAutoKillFadeIsForgottenAndTheNextPlayStartsFromTheAlphaReached) {
    m_Fader->m_EndAlpha = 0.5f;
    m_Fader->Play();
    Frames(12, 0.1f);
    EXPECT_EQ(m_Journal, (Lines{"complete", "kill"}));
    EXPECT_FALSE(m_Fader->Fading().IsActive());
    EXPECT_FLOAT_EQ(m_Group->Alpha(), 0.5f);
    m_Fader->m_EndAlpha = 0;
    m_Fader->TogglePause();  // builds and plays
    EXPECT_FLOAT_EQ(m_Fader->m_StartAlpha, 0.5f);
    Frames(5, 0.1f);
    EXPECT_NEAR(m_Group->Alpha(), 0.25f, 1e-4f);
}

TEST_F(CanvasGroupFaderTest, TheBuiltTweenCarriesTheAuthoredId) {
    m_Fader->m_Id = "Fade in";
    m_Fader->Play();
    EXPECT_EQ(m_Fader->Fading().Id(), "Fade in");

    auto* tweener = engine::SceneObject::Create("Label")->AddComponent<OutlineColorTweener>();
    tweener->m_Id = "Glow";
    tweener->Restart();
    EXPECT_EQ(tweener->Tweening().Id(), "Glow");
}

TEST_F(CanvasGroupFaderTest, TheOutlineTwinTweensTheEffectColour) {
    engine::SceneObject* label = engine::SceneObject::Create("Label");
    auto* outline = label->AddComponent<engine::Outline>();
    outline->SetEffectColor({0, 0, 0, 1});
    auto* tweener = label->AddComponent<OutlineColorTweener>();
    tweener->m_Outline = outline;
    tweener->m_Duration = 1;
    tweener->m_Ease = engine::Ease::Linear;
    tweener->m_EndColor = {1, 1, 1, 0};
    tweener->Restart();
    Frames(5, 0.1f);
    const engine::Color color = outline->EffectColor();
    EXPECT_NEAR(color.r, 0.5f, 1e-4f);
    // Alpha runs from 1 to 0 while red runs from 0 to 1, so both meet at 0.5.
    EXPECT_NEAR(color.a, 0.5f, 1e-4f);
}

}  // namespace
