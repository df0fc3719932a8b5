#pragma once
// Raised when an action cannot be added to or removed from an event: its argument count exceeds
// the event's, or its delegate's argument types differ from the event's.
#include <exception>
#include <string>

#include "engine/core/exceptions.h"

namespace Kelm::Framework::GenericEventSystem {

class ActionNotSupportedException : public engine::Exception {
  public:
    ActionNotSupportedException();
    explicit ActionNotSupportedException(std::string message);
    ActionNotSupportedException(std::string message, std::exception_ptr innerException);

    const std::exception_ptr& InnerException() const { return m_InnerException; }

  private:
    std::exception_ptr m_InnerException;
};

}  // namespace Kelm::Framework::GenericEventSystem
