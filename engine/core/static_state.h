#pragma once
// Class-wide state (settings, scratch lists, singleton instances) registers how to return to its
// initial values, so that test cases can start from a clean process state.
#include <functional>
#include <string_view>

namespace engine {

class StaticState {
  public:
    // Registers a reset function; returns true so it can initialise a static.
    static bool Register(std::string_view name, std::function<void()> reset);
    // Runs every registered reset, in registration order.
    static void ResetAll();
};

}  // namespace engine
