/*
 * Checks the components that change a visual when something is selected or deselected: colours,
 * sprites, texts and scale. Tests call them through their published actions, where index 0 is
 * Select and index 1 is Deselect, or directly. The colour, sprite and text variants work through a
 * list of entries holding a target and its two values, while the scale variant acts on the
 * transform passed as the argument.
 */
#include "framework/ui/actions_and_events/select_actions.h"

#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "tests/framework/foundation/foundation_test_support.h"
#include "tests/framework/ui/ui_framework_test_support.h"

namespace ui_test {
namespace {

using foundation_test::ActionNames;
using foundation_test::CallAction;
using foundation_test::PublishedActions;
using Kelm::Framework::GenericEventSystem::IMultipleEventHandler;
using namespace Kelm::Framework::UI::ActionsAndEvents;

// Adds nothing to UITest and exists to give these tests a suite name of their own.
class SelectActionsTest : public UITest {};

TEST_F(SelectActionsTest, EachVisualPublishesSelectThenDeselect) {
    auto* object = engine::SceneObject::Create("Visuals");
    // The array holds interface pointers, so one loop can check all four components through the
    // same interface.
    IMultipleEventHandler* handlers[] = {object->AddComponent<ColorSwitchSelectAction>(),
                                         object->AddComponent<ImageSwitchSelectAction>(),
                                         object->AddComponent<TextSwitchSelectAction>(),
                                         object->AddComponent<ScaleSelectAction>()};
    for (IMultipleEventHandler* handler : handlers)
        EXPECT_EQ(ActionNames(PublishedActions(*handler)), (Lines{"Select", "Deselect"}));
}

TEST_F(SelectActionsTest, SwitchesEveryEntryAndStopsAtAnEntryWithoutItsTarget) {
    engine::Image* first = MakeImage("First", m_Canvas, {0, 0}, {10, 10});
    engine::Image* third = MakeImage("Third", m_Canvas, {0, 0}, {10, 10});
    auto* colors = first->GetSceneObject()->AddComponent<ColorSwitchSelectAction>();
    // The middle entry has no target, so the walk throws there: the first image has already
    // changed and the third is not reached.
    colors->m_SwitchInfos = {{first, engine::Color::Green(), engine::Color::Red()},
                             {nullptr, engine::Color::Green(), engine::Color::Red()},
                             {third, engine::Color::Green(), engine::Color::Red()}};
    const auto actions = PublishedActions(*colors);
    // The failure reaches the caller (an event logs it) after the first entry switched.
    EXPECT_THROW(CallAction(actions[0]), engine::NullReferenceException);
    EXPECT_EQ(first->GetColor(), engine::Color::Green());
    // White is the colour the image had before the call.
    EXPECT_EQ(third->GetColor(), engine::Color::White());

    auto* on = engine::DataAsset::Create<engine::Sprite>("On");
    auto* off = engine::DataAsset::Create<engine::Sprite>("Off");
    auto* sprites = first->GetSceneObject()->AddComponent<ImageSwitchSelectAction>();
    // Each entry lists the selected value before the deselected one, here the sprite On before
    // Off.
    sprites->m_SwitchInfos = {{first, on, off}, {third, on, off}};
    auto* texts = first->GetSceneObject()->AddComponent<TextSwitchSelectAction>();
    auto* label = first->GetSceneObject()->AddComponent<engine::Text>();
    texts->m_SwitchInfos = {{label, "Picked", "Idle"}};
    // Passing null is fine for these two because their targets come from the entries. The scale
    // variant below does need its argument.
    sprites->Select(nullptr);  // the argument is not consulted
    texts->Select(nullptr);
    EXPECT_EQ(third->GetSprite(), on);
    EXPECT_EQ(label->GetText(), "Picked");
    sprites->Deselect(nullptr);
    texts->Deselect(nullptr);
    EXPECT_EQ(first->GetSprite(), off);
    EXPECT_EQ(label->GetText(), "Idle");
}

TEST_F(SelectActionsTest, TheScaleVisualScalesItsArgument) {
    engine::RectTransform* tab = MakeRect("Tab", m_Canvas, {0, 0}, {10, 10});
    // The component lives on an object apart from the tab, so the final check can tell scaling the
    // argument from scaling itself.
    auto* scale = engine::SceneObject::Create("Scaler")->AddComponent<ScaleSelectAction>();
    scale->m_SelectScale = {1.5f, 1.5f, 1};
    scale->m_DeselectScale = {1, 1, 1};
    const auto actions = PublishedActions(*scale);
    // The template argument is spelled out so the call carries exactly the pointer type the action
    // takes.
    CallAction<engine::RectTransform*>(actions[0], tab);
    EXPECT_EQ(tab->GetTransform()->LocalScale(), glm::vec3(1.5f, 1.5f, 1));
    CallAction<engine::RectTransform*>(actions[1], tab);
    EXPECT_EQ(tab->GetTransform()->LocalScale(), glm::vec3(1, 1, 1));
    EXPECT_EQ(scale->GetTransform()->LocalScale(), glm::vec3(1, 1, 1));
}

TEST_F(SelectActionsTest, DestructionCallsTheNoticeWithTheComponent) {
    struct Watcher {
        void Gone(IMultipleEventHandler* handler) { seen = handler; }
        IMultipleEventHandler* seen = nullptr;
    } watcher;
    auto* visual = engine::SceneObject::Create("Visual")->AddComponent<ScaleSelectAction>();
    // Converting to the interface first makes the comparison one between interface pointers, the
    // type the notice hands over.
    IMultipleEventHandler* expected = visual;
    // The watcher is captured by reference, so it has to outlive the component. It does, as the
    // object is destroyed before the test returns.
    visual->AddOnDestroy(IMultipleEventHandler::DestroyHandler::Callable(
        [&watcher](IMultipleEventHandler* h) { watcher.Gone(h); }));
    engine::Destroy(visual->GetSceneObject());
    // Runs a frame so the requested destruction has been carried out before the result is read.
    Frames(1);
    EXPECT_EQ(watcher.seen, expected);
}

}  // namespace
}  // namespace ui_test
