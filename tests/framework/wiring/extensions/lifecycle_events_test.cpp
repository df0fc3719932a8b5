// Lifecycle components: stored actions called on creation, enable and disable; events raised on
// start and every frame, as authored wiring connects them.
#include "framework/wiring/extensions/lifecycle_events.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "tests/framework/wiring/extensions/extensions_test_support.h"

namespace extensions_test {
namespace {

using Extensions::AwakeEvent;
using Extensions::StartEvent;
using Extensions::UpdateEvent;

// Authors components that run stored actions when they are created, enabled or disabled, and
// others that raise events on start and on each frame, then compares the journal with the expected
// calls. The fields are filled in before the component comes alive, so a list meant for creation
// must be complete inside the authoring callback. Stored actions run in list order. The events
// need links and have to be wired before the first frame runs.
TEST_F(ExtensionsTest, AwakeEventCallsItsActionsInOrderOnCreationOnly) {
    auto* lamp = Make<Handler>("Lamp");
    auto* bell = Make<Handler>("Bell");
    AwakeEvent* awake = Author<AwakeEvent>("OnCreate", [&](AwakeEvent& c) {
        c.m_Actions = {Call(bell, kPing), Call(lamp, kPing)};
    });
    EXPECT_EQ(Journal(), (Lines{"Bell.Ping", "Lamp.Ping"}));

    awake->GetSceneObject()->SetActive(false);
    awake->GetSceneObject()->SetActive(true);
    Frames(2);
    EXPECT_EQ(Journal().size(), 2u);
}

TEST_F(ExtensionsTest, AwakeEventPassesEveryEntryOnAndTheIndexedCallIgnoresTheUnusable) {
    auto* lamp = Make<Handler>("Lamp");
    auto* gone = Make<Handler>("Gone");
    auto* plain = Make<Plain>("Plain");
    // Authored while the handler lived; it is destroyed before the component is created.
    const std::vector<ActionRegisterData> actions = {
        Call(gone, kPing), Call(nullptr, kPing), Call(plain, 0),   Call(lamp, kTake),
        Call(lamp, 7),     Call(lamp, -1),       Call(lamp, kPing)};
    engine::Destroy(gone->GetSceneObject());
    EndFrame();
    // Seven entries go in: a destroyed object, a null, an object without actions, an action that
    // takes an argument, indexes 7 and -1, and one good call. The good one stands last, so its
    // line proves that none of the others ended the pass.
    Author<AwakeEvent>("OnCreate", [&](AwakeEvent& c) { c.m_Actions = actions; });
    EXPECT_EQ(Journal(), (Lines{"Lamp.Ping"}));
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(ExtensionsTest, EnableEventCallsItsListsOnEveryEnableAndDisable) {
    auto* lamp = Make<Handler>("Lamp");
    auto* bell = Make<Handler>("Bell");
    auto* enable = Author<EnableEvent>("Switch", [&](EnableEvent& c) {
        c.m_OnEnableActions = {Call(lamp, kPing), Call(bell, kPing)};
        c.m_OnDisableActions = {Call(bell, kPing)};
    });
    // Creation already counts as the first enable.
    EXPECT_EQ(Journal(), (Lines{"Lamp.Ping", "Bell.Ping"}));

    enable->SetEnabled(false);
    enable->GetSceneObject()->SetActive(false);  // already disabled: nothing more
    // Activating the object does not run the list, because the component itself is still disabled.
    // The next line enables it and does.
    enable->GetSceneObject()->SetActive(true);
    enable->SetEnabled(true);
    EXPECT_EQ(Journal(), (Lines{"Lamp.Ping", "Bell.Ping", "Bell.Ping", "Lamp.Ping", "Bell.Ping"}));
}

TEST_F(ExtensionsTest, EnableEventSkipsGoneObjectsAndReportsAMismatchedEntry) {
    auto* lamp = Make<Handler>("Lamp");
    auto* gone = Make<Handler>("Gone");
    const std::vector<ActionRegisterData> actions = {Call(gone, kPing), Call(nullptr, kPing),
                                                     Call(lamp, kPing), Call(lamp, kTake),
                                                     Call(lamp, kPing)};
    engine::Destroy(gone->GetSceneObject());
    EndFrame();
    // Gone and null entries are skipped and the third entry rings the lamp. The fourth throws, so
    // the fifth, a good one, is never reached and the journal holds one line instead of two.
    Author<EnableEvent>("Switch", [&](EnableEvent& c) { c.m_OnEnableActions = actions; });

    // The one-argument action at the fourth entry is an invalid cast that ends the pass.
    EXPECT_EQ(Journal(), (Lines{"Lamp.Ping"}));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("InvalidCastException"), std::string::npos) << Errors()[0];
}

TEST_F(ExtensionsTest, StartEventRaisesOnceInTheFirstFrameAndUpdateEventEveryFrame) {
    auto* start = Make<StartEvent>("Starter");
    auto* update = Make<UpdateEvent>("Ticker");
    auto* stamp = Make<Stamp>("Stamp");
    auto* tick = Make<Stamp>("Tick");
    Wire({Link(start, 0, stamp, 0), Link(update, 0, tick, 0)});
    // Creating and wiring raise nothing; both events wait for a frame.
    EXPECT_TRUE(Journal().empty());

    Frames(3);
    // The start event comes ahead of the first update within frame 1 and is not repeated in frames
    // 2 and 3.
    EXPECT_EQ(Journal(), (Lines{"Stamp 1", "Tick 1", "Tick 2", "Tick 3"}));

    update->SetEnabled(false);
    Frames(1);
    // Still the four lines from before, as a disabled component gets no update.
    EXPECT_EQ(Journal().size(), 4u);
}

}  // namespace
}  // namespace extensions_test
