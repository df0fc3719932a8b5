/*
 * Checks how button events turn a button's click into their own OnClick, and when they refuse to.
 * MakeEvent builds a button with the event under test and a counter listening to it, so a test
 * taps the button and reads the count. The variants differ in their gate: a normal event passes
 * clicks while enabled, a non-stackable one asks a virtual method, and the animation one looks at
 * the tween of its animation.
 */
#include "framework/ui/actions_and_events/button_event.h"

#include <functional>

#include <gtest/gtest.h>

#include "engine/animation/tween_animation.h"

#include "framework/ui/actions_and_events/select_actions.h"
#include "tests/framework/ui/ui_framework_test_support.h"

namespace ui_test {
namespace {

using Kelm::Framework::UI::ActionsAndEvents::AnimationButtonEvent;
using Kelm::Framework::UI::ActionsAndEvents::ColorSwitchSelectAction;
using Kelm::Framework::UI::ActionsAndEvents::NonStackableButtonEvent;
using Kelm::Framework::UI::ActionsAndEvents::NormalButtonEvent;

// Plays while `playing` is set.
class GatedButtonEvent : public NonStackableButtonEvent {
  public:
    bool playing = false;

  protected:
    // The spelling has to match the base's virtual method, and `override` turns any mismatch into
    // a compile error.
    bool IsPlayaing() const override { return playing; }
};

class ButtonEventTest : public UITest {
  protected:
    template <class E>
    E* MakeEvent() {
        engine::Button* button = MakeButton("Play", m_Canvas, {0, 0});
        m_Button = button;
        // The object is switched off first because adding a component to an active object enables
        // it at once, before m_Button could be set. The last test shows the error this would log.
        button->GetSceneObject()->SetActive(false);
        auto* event = button->GetSceneObject()->AddComponent<E>();
        event->m_Button = button;
        button->GetSceneObject()->SetActive(true);
        m_Counter = engine::SceneObject::Create("Counter")->AddComponent<Counter>();
        event->OnClick.AddListener(engine::Bind<&Counter::Note>(m_Counter));
        return event;
    }
    engine::Button* m_Button = nullptr;
    Counter* m_Counter = nullptr;
};

TEST_F(ButtonEventTest, ATapOnTheButtonRaisesOnClickWhileTheEventIsEnabled) {
    auto* event = MakeEvent<NormalButtonEvent>();
    Tap(m_Button);
    EXPECT_EQ(m_Counter->count, 1);
    event->SetEnabled(false);
    Tap(m_Button);
    EXPECT_EQ(m_Counter->count, 1);
    // Disabling takes the listener off the button instead of ignoring the click later, and
    // enabling again must add it exactly once, or the next tap would count twice.
    EXPECT_EQ(m_Button->OnClick().ListenerCount(), 0);
    event->SetEnabled(true);
    Tap(m_Button);
    EXPECT_EQ(m_Counter->count, 2);
}

TEST_F(ButtonEventTest, AuthoredWiringConnectsTheClickToAnotherComponentsAction) {
    auto* event = MakeEvent<NormalButtonEvent>();
    engine::Image* lamp = MakeImage("Lamp", m_Canvas, {0, 500}, {50, 50});
    auto* select = lamp->GetSceneObject()->AddComponent<ColorSwitchSelectAction>();
    // The first colour is the selected one, the second the deselected one, so a tap must turn the
    // lamp green.
    select->m_SwitchInfos.push_back({lamp, engine::Color::Green(), engine::Color::Red()});
    Wire(event, 0, select, 0);  // OnClick -> Select
    Tap(m_Button);
    EXPECT_EQ(lamp->GetColor(), engine::Color::Green());
}

TEST_F(ButtonEventTest, ANonStackableEventRefusesClicksWhileItsAnimationPlays) {
    auto* event = MakeEvent<GatedButtonEvent>();
    event->playing = true;
    Tap(m_Button);
    EXPECT_EQ(m_Counter->count, 0);
    event->playing = false;
    Tap(m_Button);
    EXPECT_EQ(m_Counter->count, 1);
}

// A half-second scale animation of its own object that stays when it ends; made playing or not.
engine::TweenAnimation* MakeAnimation(bool play) {
    auto* object = engine::SceneObject::Create("Pulse");
    // Keeps the animation from starting with default values before its fields are set.
    object->SetActive(false);
    auto* animation = object->AddComponent<engine::TweenAnimation>();
    animation->m_AnimationType = engine::TweenAnimationType::Scale;
    animation->m_EndValue = {2, 2, 2};
    animation->m_Duration = 0.5f;
    animation->m_AutoKill = false;
    animation->m_AutoPlay = play;
    object->SetActive(true);
    return animation;
}

TEST_F(ButtonEventTest, AnAnimationEventRefusesTapsOnlyWhileItsTweenPlays) {
    struct Case {
        const char* name;
        // A factory instead of a finished animation, so each one is created right before its own
        // tap. Made up front, the playing one would age during the frames another case runs.
        std::function<engine::TweenAnimation*()> animation;
        int clicks;
    };
    const Case cases[] = {
        {"no animation", [] { return nullptr; }, 1},
        {"playing", [] { return MakeAnimation(true); }, 0},
        {"waiting out its delay",
         [] {
             engine::TweenAnimation* a = MakeAnimation(false);
             engine::TweenHandle tween = a->Tween();
             // Restarting with the delay included leaves the tween waiting for five seconds.
             // Nothing moves yet, but it counts as playing and the tap is refused.
             tween.SetDelay(5).Restart(true);
             return a;
         },
         0},
        {"paused", [] { return MakeAnimation(false); }, 1},
        {"ended",
         [] {
             engine::TweenAnimation* a = MakeAnimation(true);
             // Eight frames outlast the half second. With auto-kill off the ended tween still
             // exists, which sets this case apart from the killed one.
             Frames(8);
             return a;
         },
         1},
        {"its tween killed",
         [] {
             engine::TweenAnimation* a = MakeAnimation(true);
             engine::TweenHandle tween = a->Tween();
             tween.Kill();
             return a;
         },
         1},
    };
    auto* event = MakeEvent<AnimationButtonEvent>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one event, button and counter, so the count has to start from zero each
        // time.
        m_Counter->count = 0;
        // The animation is replaced after the event was enabled, so the event must consult the
        // field at the tap and not keep what it found earlier.
        event->m_Animation = c.animation();
        Tap(m_Button);
        EXPECT_EQ(m_Counter->count, c.clicks);
    }
}

TEST_F(ButtonEventTest, AnEventWithoutItsButtonFailsItsEnableWithALoggedError) {
    auto* object = engine::SceneObject::Create("Lonely");
    // The object is active, so adding the component enables it immediately with m_Button still
    // null. The failure ends up as one logged line and does not reach this caller.
    object->AddComponent<NormalButtonEvent>();
    EXPECT_EQ(ErrorLines().size(), 1u);
}

}  // namespace
}  // namespace ui_test
