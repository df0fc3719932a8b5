#pragma once
// Shared fixture and listener objects of the event system's tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/static_state.h"

namespace events_test {

// Every case starts from the initial settings and records the log.
class EventsTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::StaticState::ResetAll(); }
    void TearDown() override { engine::StaticState::ResetAll(); }

    engine::CapturingLogSink m_Log;
};

// An engine object whose destruction the test controls.
class TestObject : public engine::Object {
  public:
    explicit TestObject(std::string name) : engine::Object(std::move(name)) {}
    void MarkAsDestroyed() { MarkDestroyed(); }
};

}  // namespace events_test
