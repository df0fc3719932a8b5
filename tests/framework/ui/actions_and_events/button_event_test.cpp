#include "framework/ui/actions_and_events/button_event.h"

#include <gtest/gtest.h>

#include "framework/ui/actions_and_events/select_actions.h"
#include "tests/framework/ui/ui_framework_test_support.h"

namespace ui_test {
namespace {

using Kelm::Framework::UI::ActionsAndEvents::ColorSwitchSelectAction;
using Kelm::Framework::UI::ActionsAndEvents::NonStackableButtonEvent;
using Kelm::Framework::UI::ActionsAndEvents::NormalButtonEvent;

// Plays while `playing` is set.
class GatedButtonEvent : public NonStackableButtonEvent {
  public:
    bool playing = false;

  protected:
    bool IsPlayaing() const override { return playing; }
};

class ButtonEventTest : public UITest {
  protected:
    template <class E>
    E* MakeEvent() {
        engine::Button* button = MakeButton("Play", m_Canvas, {0, 0});
        m_Button = button;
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
    EXPECT_EQ(m_Button->OnClick().ListenerCount(), 0);
    event->SetEnabled(true);
    Tap(m_Button);
    EXPECT_EQ(m_Counter->count, 2);
}

TEST_F(ButtonEventTest, AuthoredWiringConnectsTheClickToAnotherComponentsAction) {
    auto* event = MakeEvent<NormalButtonEvent>();
    engine::Image* lamp = MakeImage("Lamp", m_Canvas, {0, 500}, {50, 50});
    auto* select = lamp->GetSceneObject()->AddComponent<ColorSwitchSelectAction>();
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

TEST_F(ButtonEventTest, AnEventWithoutItsButtonFailsItsEnableWithALoggedError) {
    auto* object = engine::SceneObject::Create("Lonely");
    object->AddComponent<NormalButtonEvent>();
    EXPECT_EQ(ErrorLines().size(), 1u);
}

}  // namespace
}  // namespace ui_test
