// Forwarders and the bool event asset, between wired buttons and handlers.
#include "framework/wiring/extensions/forwarders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "tests/framework/wiring/extensions/extensions_test_support.h"

namespace extensions_test {
namespace {

using Extensions::BoolEvent;
using Extensions::EventForwarder;
using Extensions::FloatMultiplierForwarder;

// Presses buttons on a board and reads from the shared journal what came out past a forwarder or
// an event asset. A link names a source, the index of its event, a target and the index of its
// action, so the object in the middle is the target of one link and the source of the next. Wiring
// has to come before the press, because a line appears only when a wired stamp is called.
// Listeners of one event answer in the reverse of the order in which they were wired.
constexpr int kStampTake = 1;      // Stamp: Take(float)
constexpr int kStampTakeBool = 2;  // Stamp: TakeBool(bool)

TEST_F(ExtensionsTest, EventForwarderFansOneCallOutToItsListeners) {
    auto* board = Make<Switchboard>("Board");
    auto* forwarder = Make<EventForwarder>("Forwarder");
    Wire({Link(board, kOnPress, forwarder, 0), Link(forwarder, 0, Make<Stamp>("Lamp"), 0),
          Link(forwarder, 0, Make<Stamp>("Bell"), 0)});

    board->OnPress.Invoke();
    // Lamp was wired first, yet Bell answers first. The 0 is the frame count, as no frame has run
    // yet.
    EXPECT_EQ(Journal(), (Lines{"Bell 0", "Lamp 0"}));
}

struct MultiplyCase {
    const char* name;
    float multiply;
    float value;
    // Kept as text, because a NaN never compares equal to itself as a float.
    std::string forwarded;
};

class FloatMultiplierForwarderTest : public ExtensionsTest,
                                     public ::testing::WithParamInterface<MultiplyCase> {};

TEST_P(FloatMultiplierForwarderTest, ForwardsTheScaledValue) {
    const MultiplyCase& c = GetParam();
    auto* board = Make<Switchboard>("Board");
    auto* forwarder = Author<FloatMultiplierForwarder>(
        "Forwarder", [&](FloatMultiplierForwarder& f) { f.m_Multiply = c.multiply; });
    Wire({Link(board, kOnFloat, forwarder, 0), Link(forwarder, 0, Make<Stamp>("Out"), kStampTake)});

    board->OnFloat.Invoke(c.value);
    EXPECT_EQ(Journal(), (Lines{"Out " + c.forwarded}));
}

// Double takes 3.5 times 2 and expects 7, printed without decimals. NaN times 2 stays NaN and must
// still be forwarded.
INSTANTIATE_TEST_SUITE_P(Values, FloatMultiplierForwarderTest,
                         ::testing::Values(MultiplyCase{"Double", 2, 3.5f, "7"},
                                           MultiplyCase{"Unit", 1, -0.25f, "-0.25"},
                                           MultiplyCase{"Half", 0.5f, 3, "1.5"},
                                           MultiplyCase{"Negate", -1, 2, "-2"},
                                           MultiplyCase{"Zero", 0, 12, "0"},
                                           MultiplyCase{"NaNPassesOn", 2,
                                                        std::numeric_limits<float>::quiet_NaN(),
                                                        "NaN"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtensionsTest, BoolEventCarriesTheValueThroughTheAsset) {
    auto* board = Make<Switchboard>("Board");
    auto* shared = engine::DataAsset::Create<BoolEvent>("BoolEvent");
    // Action 0 of a stamp takes no argument, so Any drops the bool and prints the frame, while
    // Value prints the bool itself.
    Wire({Link(board, kOnBool, shared, 0), Link(shared, 0, Make<Stamp>("Value"), kStampTakeBool),
          Link(shared, 0, Make<Stamp>("Any"), 0)});

    board->OnBool.Invoke(true);
    board->OnBool.Invoke(false);
    EXPECT_EQ(Journal(), (Lines{"Any 0", "Value True", "Any 0", "Value False"}));
}

TEST_F(ExtensionsTest, BoolEventSendsItsNoticeWhenUnloaded) {
    auto* board = Make<Switchboard>("Board");
    auto* shared = engine::DataAsset::Create<BoolEvent>("BoolEvent");
    Wire({Link(board, kOnBool, shared, 0)});

    // Destruction takes effect at the end of the frame, so the frame has to end before the next
    // raise.
    engine::Destroy(shared);
    EndFrame();
    // The hook took the listener off: the raise reaches no destroyed asset.
    board->OnBool.Invoke(true);
    EXPECT_TRUE(m_Log.Entries().empty());
}

}  // namespace
}  // namespace extensions_test
