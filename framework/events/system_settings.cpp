/*
 * Holds two static settings and registers a callback that puts both back to their starting
 * defaults.
 */
#include "framework/events/system_settings.h"

#include "engine/core/static_state.h"

namespace Kelm::Framework::GenericEventSystem {

namespace {
constexpr bool kDefaultCatchExceptions = true;
constexpr int32_t kDefaultInitialEventSize = 2;
}  // namespace

bool SystemSettings::m_CatchExceptions = kDefaultCatchExceptions;
int32_t SystemSettings::m_InitialEventSize = kDefaultInitialEventSize;

// Keeps the size at 1 or more: 0 and -5 both store 1, 8 stays 8.
void SystemSettings::SetInitialEventSize(int32_t value) {
    m_InitialEventSize = value < 1 ? 1 : value;
}

namespace {
// Initialising this constant is what performs the registration, so only the call matters.
[[maybe_unused]] const bool g_ResetRegistered =
    engine::StaticState::Register("GenericEventSystem.SystemSettings", [] {
        SystemSettings::m_CatchExceptions = kDefaultCatchExceptions;
        SystemSettings::SetInitialEventSize(kDefaultInitialEventSize);
    });
}  // namespace

}  // namespace Kelm::Framework::GenericEventSystem
