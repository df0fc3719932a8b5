/*
 * Composes the final messages of the argument exceptions and the text form of a failure.
 */
#include "engine/core/exceptions.h"

#include "engine/core/type_info.h"

namespace engine {

namespace {
// "Bad" with "x" gives "Bad (Parameter 'x')"; an empty name adds nothing.
std::string WithParam(std::string message, const std::string& paramName) {
    if (!paramName.empty())
        message += " (Parameter '" + paramName + "')";
    return message;
}
}  // namespace

// The base is initialised first, so WithParam reads paramName before it is moved from.
ArgumentException::ArgumentException(std::string message, std::string paramName)
    : Exception(WithParam(std::move(message), paramName)), m_ParamName(std::move(paramName)) {}

// The true flag selects the constructor that keeps the message as is, so the suffix is not added
// twice.
ArgumentNullException::ArgumentNullException(std::string paramName)
    : ArgumentException(WithParam("Value cannot be null.", paramName), paramName, true) {}

ArgumentOutOfRangeException::ArgumentOutOfRangeException(std::string paramName, std::string message)
    : ArgumentException(
          WithParam(message.empty() ? "Specified argument was out of the range of valid values."
                                    : std::move(message),
                    paramName),
          paramName, true) {}

std::string ExceptionText(const std::exception& failure) {
    return TypeOf(typeid(failure)).full_name + ": " + failure.what();
}

}  // namespace engine
