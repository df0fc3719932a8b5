/*
 * Turns a failed listener call into one error log entry that names the event's arity, the
 * listener's method and target, the arguments and the failure.
 */
#include "framework/events/custom_event.h"

#include "engine/core/log.h"

namespace Kelm::Framework::GenericEventSystem::detail {

void WriteListenerReport(size_t arity, const engine::AnyDelegate& reported,
                         const std::optional<std::string>& argumentText,
                         const std::string& failureText) {
    std::string text =
        "Exception was caught by generic event system while invoking event. "
        "Event type: Action";
    // Two arguments give Action`2, while an event without arguments stays plain Action.
    if (arity > 0) {
        text += '`';
        text += engine::ToText(static_cast<unsigned>(arity));
    }
    text += ", Problematic action: method `";
    text += reported.MethodName();
    text += "` of `";
    text += reported.TargetText();
    text += "` with ";
    // Tests presence, not length: an empty text that is present still prints as event arguments
    // {}.
    if (argumentText) {
        text += "event arguments {";
        text += *argumentText;
        text += '}';
    } else {
        text += "no event arguments";
    }
    text += ".\n===Exception: ";
    text += failureText;
    // TargetObject is the bound engine object while it is alive, so a destroyed one is left out.
    engine::Log::Error(text, reported.TargetObject());
}

}  // namespace Kelm::Framework::GenericEventSystem::detail
