// Turning a stored event reference into the event object.
#include "framework/wiring/registration/event_extractor.h"

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "engine/core/scene_object.h"
#include "tests/framework/wiring/wiring_test_support.h"

namespace wiring_test {
namespace {

// Resolves a stored pair of publisher and position to the address of the publisher's own event, so
// callers subscribe to the original and not to a copy. The position follows the order in which the
// publisher adds its events: 0 OnValue, 1 OnPing, 2 OnPair. An absent publisher or a position out
// of range quietly gives null, while an object that is no publisher throws.
TEST_F(WiringTest, GetEventReturnsThePublishersOwnEventAtThePosition) {
    auto* publisher = Make<Publisher>("Door");

    EXPECT_EQ(EventExtractor::GetEvent(EventRegisterData(publisher, 0)), &publisher->OnValue);
    EXPECT_EQ(EventExtractor::GetEvent(EventRegisterData(publisher, 2)), &publisher->OnPair);
    EXPECT_EQ(EventExtractor::GetEvent(publisher, 1), &publisher->OnPing);
}

TEST_F(WiringTest, GetEventGivesNullForAnAbsentPublisherOrAPositionOutOfRange) {
    auto* publisher = Make<Publisher>("Door");
    const EventRegisterData toGone(Make<Publisher>("Gone"), 0);
    // The record still holds its reference afterwards; EndFrame completes the destruction, so the
    // lookup meets a dead object.
    engine::Destroy(toGone.m_Event.Get());
    EndFrame();

    EXPECT_EQ(EventExtractor::GetEvent(toGone), nullptr);
    EXPECT_EQ(EventExtractor::GetEvent(EventRegisterData()), nullptr);
    EXPECT_EQ(EventExtractor::GetEvent(EventRegisterData(publisher, -1)), nullptr);
    // Three events make 2 the last position, so 3 is the first one past the end.
    EXPECT_EQ(EventExtractor::GetEvent(EventRegisterData(publisher, 3)), nullptr);
    EXPECT_EQ(EventExtractor::GetEvent(nullptr, 0), nullptr);
    // A publisher with no events has no valid position, not even 0; unlike Plain it does not
    // throw.
    EXPECT_EQ(EventExtractor::GetEvent(Make<SilentHandler>("Mute"), 0), nullptr);
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(WiringTest, GetEventOfAnObjectThatPublishesNoEventsIsAnInvalidCast) {
    auto* plain = Make<Plain>("Rock");
    EXPECT_THROW(EventExtractor::GetEvent(EventRegisterData(plain, 0)),
                 engine::InvalidCastException);
}

}  // namespace
}  // namespace wiring_test
