/*
 * Follows a message box through its phases: switch-in animations, a timed wait, switch-out
 * animations and deactivation. MakeBox builds a fresh box with animations of the given lengths and
 * wires its two events to counters, and the tests then step frames of 0.1 s and compare the counts
 * with the box's active state. A tap on the close button or another Show cuts a phase short, and
 * the tests make sure that nothing left over from the interrupted phase fires later.
 */
#include "framework/ui/message_box/message_box.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/tween_animation.h"
#include "engine/core/transform.h"
#include "framework/ui/actions_and_events/button_event.h"
#include "tests/framework/ui/ui_framework_test_support.h"

namespace ui_test {
namespace {

using Kelm::Framework::UI::MessageBox;
using Kelm::Framework::UI::ActionsAndEvents::NormalButtonEvent;

// MakeBox has to run before the other helpers, as they use the pointers it sets. A second call
// replaces those pointers and makes new counters, so counts start at zero for each box.
class MessageBoxTest : public UITest {
  protected:
    // The box as a designer lays it out: an object under the canvas, inactive until shown, with
    // a panel holding a title, a message and a close button, and one animation object per
    // duration in `ins` (switch-in) and `outs` (switch-out), whose tweens stay when they end and
    // do not play by themselves. Its switch-in and switch-out events are wired to counters.
    MessageBox* MakeBox(const std::vector<float>& ins, const std::vector<float>& outs) {
        engine::RectTransform* root = MakeRect("MessageBox", m_Canvas, {0, 0}, {1080, 1920});
        m_Object = root->GetSceneObject();
        m_Object->SetActive(false);
        m_Panel = MakeRect("Panel", root, {0, 0}, {600, 400});
        m_Panel->GetSceneObject()->AddComponent<engine::Image>();
        m_Title = MakeText("Title", {0, 150});
        m_Message = MakeText("Message", {0, 20});
        m_Close = MakeButton("Close", m_Panel, {0, -150});
        auto* close = m_Close->GetSceneObject()->AddComponent<NormalButtonEvent>();
        close->m_Button = m_Close;
        auto* box = m_Object->AddComponent<MessageBox>();
        box->m_Box = m_Panel;
        box->m_Title = m_Title;
        box->m_Message = m_Message;
        box->m_ButtonEvents.push_back(close);
        // Like the animation lengths, this falls between two 0.1 s frames, so rounding cannot
        // shift an end to a neighbouring frame.
        box->m_ShowDuration = 0.95f;
        // Tests with several cases call MakeBox repeatedly, and the lists must not keep animations
        // of an earlier box.
        m_Ins.clear();
        m_Outs.clear();
        for (float duration : ins) {
            m_Ins.push_back(MakeAnimation("In", duration));
            box->m_SwithInAnimations.push_back(m_Ins.back());
        }
        for (float duration : outs) {
            m_Outs.push_back(MakeAnimation("Out", duration));
            box->m_SwithOutAnimations.push_back(m_Outs.back());
        }
        m_In = engine::SceneObject::Create("In counter")->AddComponent<Counter>();
        m_Out = engine::SceneObject::Create("Out counter")->AddComponent<Counter>();
        // Event 0 is raised on switching in and event 1 on switching out.
        Wire(box, 0, m_In, 0);
        Wire(box, 1, m_Out, 0);
        return box;
    }
    engine::Text* MakeText(const std::string& name, const glm::vec2& centre) {
        return MakeRect(name, m_Panel, centre, {500, 60})
            ->GetSceneObject()
            ->AddComponent<engine::Text>();
    }
    engine::TweenAnimation* MakeAnimation(const std::string& name, float duration) {
        auto* object = engine::SceneObject::Create(name);
        // Sits under the panel and therefore inside the inactive box, so the animation becomes
        // active together with it.
        object->GetTransform()->SetParent(m_Panel->GetTransform(), false);
        auto* animation = object->AddComponent<engine::TweenAnimation>();
        animation->m_AnimationType = engine::TweenAnimationType::LocalMove;
        animation->m_EndValue = {0, 10, 0};
        animation->m_Duration = duration;
        animation->m_AutoKill = false;
        animation->m_AutoPlay = false;
        return animation;
    }
    static void Show(MessageBox* box) { box->Show({300, 400}, "Saved", "Done"); }
    bool Active() const { return m_Object->ActiveSelf(); }

    engine::SceneObject* m_Object = nullptr;
    engine::RectTransform* m_Panel = nullptr;
    engine::Text* m_Title = nullptr;
    engine::Text* m_Message = nullptr;
    engine::Button* m_Close = nullptr;
    std::vector<engine::TweenAnimation*> m_Ins;
    std::vector<engine::TweenAnimation*> m_Outs;
    Counter* m_In = nullptr;
    Counter* m_Out = nullptr;
};

TEST_F(MessageBoxTest, ShowFillsTheTextsHidesEmptyOnesAndPlacesTheBox) {
    struct Case {
        const char* message;
        std::optional<const char*> title;  // none: the form without a title
        glm::vec2 position;
    };
    const Case cases[] = {
        {"Saved", "Done", {300, 400}}, {"Saved", std::nullopt, {-20, 0}}, {"", "Done", {5, 6}}};
    MessageBox* box = MakeBox({0.25f}, {0.35f});
    // The depth of 7 is there to be preserved: Show receives just x and y, and the panel must end
    // up at that point with z still 7.
    m_Object->GetTransform()->SetPosition({540, 960, 7});
    int shows = 0;
    // One box is shown three times without being closed, so texts hidden by one case have to come
    // back in the next, and each Show must raise the switch-in event again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.title)
            box->Show(c.position, c.message, *c.title);
        else
            box->Show(c.position, c.message);
        const std::string title = c.title ? *c.title : "";
        EXPECT_TRUE(Active());
        EXPECT_EQ(box->Message()->GetText(), c.message);
        EXPECT_EQ(box->Title()->GetText(), title);
        EXPECT_EQ(m_Message->GetSceneObject()->ActiveSelf(), !std::string(c.message).empty());
        EXPECT_EQ(m_Title->GetSceneObject()->ActiveSelf(), !title.empty());
        EXPECT_EQ(m_Panel->GetTransform()->Position(), glm::vec3(c.position, 7));
        EXPECT_EQ(m_In->count, ++shows);
    }
}

TEST_F(MessageBoxTest, TheWaitStartsOnceEverySwitchInEndedAndTheLastSwitchOutDeactivatesIt) {
    MessageBox* box = MakeBox({0.25f, 0.55f}, {0.35f});
    Show(box);
    // The wait should end at about 1.55 s, so nothing has happened at 1.4 s. Had it started after
    // the first switch-in, at about 0.3 s, it would have ended near 1.25 s and been counted here.
    Frames(14);  // the second switch-in ends at 0.6 s; the wait of 0.95 s follows
    EXPECT_EQ(m_Out->count, 0);
    // At 1.7 s the wait is over and the switch-out of 0.35 s is under way, so the box is still
    // active. Five more frames finish it.
    Frames(3);
    EXPECT_EQ(m_Out->count, 1);
    EXPECT_TRUE(m_Outs[0]->Tween().IsPlaying());
    EXPECT_TRUE(Active());
    Frames(5);
    EXPECT_FALSE(Active());
    // Three further seconds show that the finished cycle does not start again.
    Frames(30);
    EXPECT_EQ(m_In->count, 1);
    EXPECT_EQ(m_Out->count, 1);
}

TEST_F(MessageBoxTest, ATapOnItsButtonWhileSwitchingInSwitchesItOutOnce) {
    MessageBox* box = MakeBox({0.25f, 0.55f}, {0.35f});
    Show(box);
    Frames(1);
    Tap(m_Close);
    EXPECT_EQ(m_Out->count, 1);
    // Both switch-ins are forced to their end by the tap, although just a frame or so of their
    // 0.25 s and 0.55 s had run.
    for (engine::TweenAnimation* in : m_Ins)
        EXPECT_TRUE(in->Tween().IsComplete());
    EXPECT_TRUE(m_Outs[0]->Tween().IsPlaying());
    Frames(5);
    EXPECT_FALSE(Active());
    Frames(30);  // the switch-in completions started no wait
    EXPECT_EQ(m_Out->count, 1);
}

TEST_F(MessageBoxTest, ShowingAgainStartsOverWhateverThePhase) {
    struct Case {
        const char* name;
        bool tap;    // close it first
        int frames;  // frames between the first show (or the tap) and the second show
        int outs;    // switch-outs before the second show
    };
    // Eight frames are 0.8 s, past the switch-in end at 0.6 s and inside the wait. In the other
    // case the box has been tapped and its 0.35 s switch-out has run for one frame.
    const Case cases[] = {{"while waiting", false, 8, 0}, {"while switching out", true, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBox* box = MakeBox({0.25f, 0.55f}, {0.35f});
        Show(box);
        if (c.tap) {
            Frames(1);
            Tap(m_Close);
        }
        Frames(c.frames);
        Show(box);
        EXPECT_TRUE(Active());
        Frames(14);  // a full switch-in and most of a new wait: the earlier wait is gone
        // An old wait from the first case would end about 0.8 s after the second show, and an old
        // switch-out would deactivate the box within a few frames. Both would show up in these 14
        // frames.
        EXPECT_EQ(m_Out->count, c.outs);
        EXPECT_TRUE(Active());
        Frames(3);
        EXPECT_EQ(m_Out->count, c.outs + 1);
        Frames(5);
        EXPECT_FALSE(Active());
        EXPECT_EQ(m_In->count, 2);
        // Removes this case's box, and the frame after it lets that happen, before the next case
        // builds its own under the same canvas.
        engine::Destroy(m_Object);
        Frames(1);
    }
}

TEST_F(MessageBoxTest, EmptyAnimationListsLeaveTheBoxToItsButtonOrOnScreen) {
    struct Case {
        const char* name;
        std::vector<float> ins;
        std::vector<float> outs;
        int outsBeforeTap;  // switch-outs during the first two seconds
        bool activeAfterTap;
    };
    // Without switch-ins no completion starts the wait, so the box stays until the tap. Without
    // switch-outs the wait still ends and raises the event, but no animation ends to deactivate
    // the box, so it stays on screen even after the tap.
    const Case cases[] = {{"no switch-in animations", {}, {0.35f}, 0, false},
                          {"no switch-out animations", {0.25f}, {}, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBox* box = MakeBox(c.ins, c.outs);
        Show(box);
        Frames(20);
        EXPECT_EQ(m_Out->count, c.outsBeforeTap);
        EXPECT_TRUE(Active());
        Tap(m_Close);
        Frames(20);
        // The tap raises one more switch-out in both cases, even in the second, where the wait had
        // already raised one.
        EXPECT_EQ(m_Out->count, c.outsBeforeTap + 1);
        EXPECT_EQ(Active(), c.activeAfterTap);
        engine::Destroy(m_Object);
        Frames(1);
    }
}

TEST_F(MessageBoxTest, ABoxDestroyedWhileWaitingTakesItsWaitAlong) {
    MessageBox* box = MakeBox({0.25f}, {0.35f});
    Show(box);
    // At 0.5 s the switch-in of 0.25 s has ended and the wait is running until about 1.25 s. The
    // 20 frames after the destruction go well past that moment.
    Frames(5);
    engine::Destroy(m_Object);
    Frames(20);
    // The counter is an object of its own, so it is still there to be read after the box is gone.
    EXPECT_EQ(m_Out->count, 0);
    EXPECT_TRUE(ErrorLines().empty());
}

}  // namespace
}  // namespace ui_test
