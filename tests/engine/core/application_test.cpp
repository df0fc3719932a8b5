/*
 * Checks that the frame rate and data path start at -1 and empty, keep the values set, and return
 * to those defaults on StaticState::ResetAll, so one test's settings don't reach the next.
 */
#include "engine/core/application.h"

#include <gtest/gtest.h>

#include "engine/core/static_state.h"

TEST(Application, SettingsHoldTheirValuesUntilAReset) {
    EXPECT_EQ(engine::Application::TargetFrameRate(), -1);
    EXPECT_TRUE(engine::Application::PersistentDataPath().empty());
    engine::Application::SetTargetFrameRate(60);
    engine::Application::SetPersistentDataPath("/data/kelm");
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
    EXPECT_EQ(engine::Application::PersistentDataPath(), "/data/kelm");
    engine::StaticState::ResetAll();
    EXPECT_EQ(engine::Application::TargetFrameRate(), -1);
    EXPECT_TRUE(engine::Application::PersistentDataPath().empty());
}
