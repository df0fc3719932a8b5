/*
 * Builds the exception in three forms: with a fixed text, with the caller's text, or with that
 * text and a cause.
 */
#include "framework/events/action_not_supported_exception.h"

#include <utility>

namespace Kelm::Framework::GenericEventSystem {

ActionNotSupportedException::ActionNotSupportedException()
    : engine::Exception(
          "BaseAction type is not supported to be added to or removed from the BaseEvent type") {}

ActionNotSupportedException::ActionNotSupportedException(std::string message)
    : engine::Exception(std::move(message)) {}

// The cause stays separate from the message; the other two constructors leave InnerException()
// null.
ActionNotSupportedException::ActionNotSupportedException(std::string message,
                                                         std::exception_ptr innerException)
    : engine::Exception(std::move(message)), m_InnerException(std::move(innerException)) {}

}  // namespace Kelm::Framework::GenericEventSystem
