#include "engine/core/static_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_Calls;

TEST(StaticState, ResetsRunInRegistrationOrderAndMayRegisterMore) {
    static int value = 0;
    static const bool registered = engine::StaticState::Register("test.first", [] {
        g_Calls.push_back("first");
        value = 0;
        // Registering from inside a reset (state made on first use) must not disturb the walk.
        static const bool nested =
            engine::StaticState::Register("test.nested", [] { g_Calls.push_back("nested"); });
        (void)nested;
        static const bool fillers = [] {
            for (int i = 0; i < 64; ++i)  // enough to reallocate the list
                engine::StaticState::Register("test.filler", [] {});
            return true;
        }();
        (void)fillers;
    });
    static const bool second =
        engine::StaticState::Register("test.second", [] { g_Calls.push_back("second"); });
    ASSERT_TRUE(registered && second);

    value = 5;
    g_Calls.clear();
    engine::StaticState::ResetAll();
    EXPECT_EQ(value, 0);
    ASSERT_GE(g_Calls.size(), 2u);
    EXPECT_EQ(g_Calls[0], "first");
    EXPECT_EQ(g_Calls[1], "second");
    // The reset registered during the walk runs in the same walk, after the earlier ones.
    EXPECT_EQ(g_Calls.back(), "nested");
    EXPECT_EQ(std::count(g_Calls.begin(), g_Calls.end(), "nested"), 1);
}

}  // namespace
