#pragma once
// The event system's two global settings: whether a failing listener is caught and reported (the
// raise then goes on), and the capacity a listener list starts with.
#include <cstdint>

namespace Kelm::Framework::GenericEventSystem {

class SystemSettings {
  public:
    SystemSettings() = delete;

    // True: a listener's failure is caught, reported and the raise goes on. False: it passes out
    // of the raising call. Read at every listener call.
    static bool m_CatchExceptions;

    static int32_t InitialEventSize() { return m_InitialEventSize; }
    // Stores the value clamped to 1..2147483647.
    static void SetInitialEventSize(int32_t value);

  private:
    static int32_t m_InitialEventSize;
};

}  // namespace Kelm::Framework::GenericEventSystem
