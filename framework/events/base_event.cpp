/*
 * Supplies the refusing side of every event: each add or remove operation for 0 to 16 arguments
 * throws here, with a message naming the action's delegate type. Typed events override the counts
 * up to six and come back to the same two throwing helpers when an action has too many arguments
 * or its delegate's types do not fit.
 */
#include "framework/events/base_event.h"

#include <fmt/format.h>

#include "framework/events/action_not_supported_exception.h"
#include "framework/events/custom_action.h"

namespace Kelm::Framework::GenericEventSystem {

namespace {
// A message writes the event's argument-type list as one object, which names the list's own
// type rather than its elements.
constexpr std::string_view kTypeListText = "List<Type>";

std::string FormatMessage(std::string_view format, const BaseAction& action) {
    // The pattern arrives as a parameter, so fmt::runtime is needed and a bad placeholder shows up
    // only when a message is built.
    return fmt::format(fmt::runtime(format), kTypeListText, action.RawAction().TypeText());
}
}  // namespace

std::string BaseEvent::GetActionUnsupportedAddMessage(const BaseAction& action) const {
    return FormatMessage(RegisterNotSpportedMessage, action);
}

std::string BaseEvent::GetActionUnsupportedRemoveMessage(const BaseAction& action) const {
    return FormatMessage(UnRegisterNotSpportedMessage, action);
}

void BaseEvent::ThrowUnsupportedAdd(const BaseAction& action) const {
    throw ActionNotSupportedException(GetActionUnsupportedAddMessage(action));
}

void BaseEvent::ThrowUnsupportedRemove(const BaseAction& action) const {
    throw ActionNotSupportedException(GetActionUnsupportedRemoveMessage(action));
}

// Each use defines one pair: K = 7 gives Add7ArgsListener and Remove7ArgsListener. The uses must
// cover every count the header declares.
#define KELM_UNSUPPORTED_ARITY(K)                                       \
    void BaseEvent::Add##K##ArgsListener(const BaseAction& action) {    \
        ThrowUnsupportedAdd(action);                                    \
    }                                                                   \
    void BaseEvent::Remove##K##ArgsListener(const BaseAction& action) { \
        ThrowUnsupportedRemove(action);                                 \
    }

KELM_UNSUPPORTED_ARITY(0)
KELM_UNSUPPORTED_ARITY(1)
KELM_UNSUPPORTED_ARITY(2)
KELM_UNSUPPORTED_ARITY(3)
KELM_UNSUPPORTED_ARITY(4)
KELM_UNSUPPORTED_ARITY(5)
KELM_UNSUPPORTED_ARITY(6)
KELM_UNSUPPORTED_ARITY(7)
KELM_UNSUPPORTED_ARITY(8)
KELM_UNSUPPORTED_ARITY(9)
KELM_UNSUPPORTED_ARITY(10)
KELM_UNSUPPORTED_ARITY(11)
KELM_UNSUPPORTED_ARITY(12)
KELM_UNSUPPORTED_ARITY(13)
KELM_UNSUPPORTED_ARITY(14)
KELM_UNSUPPORTED_ARITY(15)
KELM_UNSUPPORTED_ARITY(16)

#undef KELM_UNSUPPORTED_ARITY

}  // namespace Kelm::Framework::GenericEventSystem
