#pragma once
// A minimal engine object for tests of the base types: it can be marked destroyed the way the
// engine does at the end of a frame, and then deleted.
#include <string>

#include "engine/core/object.h"

namespace engine_test {

class TestObject : public engine::Object {
  public:
    TestObject() = default;
    explicit TestObject(std::string name) : Object(std::move(name)) {}
    void MarkDestroyedForTest() { MarkDestroyed(); }
};

class DerivedTestObject : public TestObject {
  public:
    using TestObject::TestObject;
    int value = 0;
};

}  // namespace engine_test
