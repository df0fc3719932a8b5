#pragma once
// A field that holds run-time state only. Copying a component (Instantiate) copies its authored
// fields; a Transient field of the copy starts as a default value instead, as after construction.
#include <utility>

namespace engine {

template <class T>
class Transient {
  public:
    Transient() = default;
    Transient(T value) : m_Value(std::move(value)) {}
    Transient(const Transient&) : m_Value() {}
    // Moves keep the value: a container that relocates its elements must not lose run-time state.
    Transient(Transient&& other) noexcept : m_Value(std::move(other.m_Value)) {}
    Transient& operator=(const Transient&) {
        m_Value = T();
        return *this;
    }
    Transient& operator=(Transient&& other) noexcept {
        m_Value = std::move(other.m_Value);
        return *this;
    }
    Transient& operator=(T value) {
        m_Value = std::move(value);
        return *this;
    }

    T& Get() { return m_Value; }
    const T& Get() const { return m_Value; }
    T& operator*() { return m_Value; }
    const T& operator*() const { return m_Value; }
    T* operator->() { return &m_Value; }
    const T* operator->() const { return &m_Value; }
    operator T&() { return m_Value; }
    operator const T&() const { return m_Value; }

  private:
    T m_Value{};
};

}  // namespace engine
