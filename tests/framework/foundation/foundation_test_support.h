#pragma once
// Shared fixture and helpers of the foundation tests: a fresh engine and process state per case,
// a captured log, frames of a fixed length, and readers of published lists.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/rc.h"
#include "engine/core/static_state.h"
#include "framework/events/custom_action.h"
#include "framework/events/multiple_event.h"

namespace foundation_test {

class FoundationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::StaticState::ResetAll();
        engine::ResetEngine();
    }
    void TearDown() override {
        engine::ResetEngine();
        engine::StaticState::ResetAll();
    }
    static void Frames(int count, float seconds) {
        for (int i = 0; i < count; ++i)
            engine::PlayerLoop::Step(seconds);
    }

    engine::CapturingLogSink m_Log;
};

using Actions = std::vector<engine::Rc<Kelm::Framework::GenericEventSystem::BaseAction>>;

inline Actions PublishedActions(
    Kelm::Framework::GenericEventSystem::IMultipleEventHandler& handler) {
    Actions actions;
    handler.AddActions(Kelm::Framework::GenericEventSystem::ActionList(actions));
    return actions;
}

inline std::vector<std::string> ActionNames(const Actions& actions) {
    std::vector<std::string> names;
    for (const auto& action : actions)
        names.push_back(action->ActionName());
    return names;
}

// Each action's argument types written as a text: "" for none, "int", "int, float", ...
inline std::vector<std::string> ActionArgTypes(const Actions& actions) {
    std::vector<std::string> texts;
    for (const auto& action : actions) {
        std::string text;
        if (std::optional<engine::TypeList> types = action->ArgTypes()) {
            for (const engine::TypeInfo* type : *types)
                text += (text.empty() ? "" : ", ") + type->name;
        }
        texts.push_back(text);
    }
    return texts;
}

// Calls a published action with exactly typed arguments; fails the test when the types differ.
template <class... T>
void CallAction(const engine::Rc<Kelm::Framework::GenericEventSystem::BaseAction>& action,
                const T&... values) {
    auto* typed =
        dynamic_cast<Kelm::Framework::GenericEventSystem::CustomAction<T...>*>(action.Get());
    ASSERT_NE(typed, nullptr) << action->ActionName();
    typed->Action()(values...);
}

}  // namespace foundation_test
