#pragma once
// The exceptions that stand for the standard failures the system raises: misuse of an
// interface, bad arguments, bad indexes, bad casts, absent references, missing keys.
#include <exception>
#include <string>

namespace engine {

class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : m_Message(std::move(message)) {}
    const char* what() const noexcept override { return m_Message.c_str(); }
    const std::string& Message() const { return m_Message; }

  private:
    std::string m_Message;
};

class InvalidOperationException : public Exception {
  public:
    using Exception::Exception;
};

class NotSupportedException : public Exception {
  public:
    using Exception::Exception;
};

class ArgumentException : public Exception {
  public:
    explicit ArgumentException(std::string message, std::string paramName = {});
    const std::string& ParamName() const { return m_ParamName; }

  protected:
    ArgumentException(std::string message, std::string paramName, bool /*messageIsFinal*/)
        : Exception(std::move(message)), m_ParamName(std::move(paramName)) {}

  private:
    std::string m_ParamName;
};

// Message: "Value cannot be null. (Parameter '<paramName>')".
class ArgumentNullException : public ArgumentException {
  public:
    explicit ArgumentNullException(std::string paramName);
};

class ArgumentOutOfRangeException : public ArgumentException {
  public:
    explicit ArgumentOutOfRangeException(std::string paramName, std::string message = {});
};

class IndexOutOfRangeException : public Exception {
  public:
    IndexOutOfRangeException() : Exception("Index was outside the bounds of the array.") {}
    using Exception::Exception;
};

class InvalidCastException : public Exception {
  public:
    using Exception::Exception;
};

class NullReferenceException : public Exception {
  public:
    NullReferenceException() : Exception("Object reference not set to an instance of an object.") {}
    using Exception::Exception;
};

// An engine object was used after it was destroyed.
class MissingReferenceException : public Exception {
  public:
    using Exception::Exception;
};

class KeyNotFoundException : public Exception {
  public:
    using Exception::Exception;
};

class FormatException : public Exception {
  public:
    using Exception::Exception;
};

// The text form of a failure: "<full type name>: <message>".
std::string ExceptionText(const std::exception& failure);

}  // namespace engine
