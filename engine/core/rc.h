#pragma once
// Intrusive, non-atomic shared ownership for framework objects (actions, listener references).
// Everything runs on the main thread, so counts need no atomics; that keeps holding a listener
// during an event raise as cheap as copying a pointer.
#include <cstdint>
#include <type_traits>
#include <utility>

namespace engine {

class RcObject {
  public:
    RcObject() = default;
    RcObject(const RcObject&) : m_RefCount(0) {}
    RcObject& operator=(const RcObject&) { return *this; }
    virtual ~RcObject() = default;

    void RcRetain() const noexcept { ++m_RefCount; }
    void RcRelease() const noexcept {
        if (--m_RefCount == 0)
            delete this;
    }
    uint32_t RcCount() const noexcept { return m_RefCount; }

  private:
    mutable uint32_t m_RefCount = 0;
};

template <class T>
class Rc {
  public:
    Rc() noexcept = default;
    Rc(std::nullptr_t) noexcept {}
    explicit Rc(T* p) noexcept : m_Ptr(p) { Retain(); }
    Rc(const Rc& other) noexcept : m_Ptr(other.m_Ptr) { Retain(); }
    Rc(Rc&& other) noexcept : m_Ptr(std::exchange(other.m_Ptr, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Rc(const Rc<U>& other)
    noexcept : m_Ptr(other.Get()) { Retain(); }
    template <class U>
    requires std::is_convertible_v<U*, T*> Rc(Rc<U>&& other)
    noexcept : m_Ptr(other.Release()) {}
    ~Rc() { Drop(); }

    Rc& operator=(Rc other) noexcept {
        std::swap(m_Ptr, other.m_Ptr);
        return *this;
    }

    T* Get() const noexcept { return m_Ptr; }
    T* operator->() const noexcept { return m_Ptr; }
    T& operator*() const noexcept { return *m_Ptr; }
    explicit operator bool() const noexcept { return m_Ptr != nullptr; }
    // Gives up ownership without releasing.
    T* Release() noexcept { return std::exchange(m_Ptr, nullptr); }

    friend bool operator==(const Rc& a, const Rc& b) noexcept { return a.m_Ptr == b.m_Ptr; }
    friend bool operator==(const Rc& a, std::nullptr_t) noexcept { return a.m_Ptr == nullptr; }

  private:
    void Retain() const noexcept {
        if (m_Ptr)
            m_Ptr->RcRetain();
    }
    void Drop() noexcept {
        if (m_Ptr)
            std::exchange(m_Ptr, nullptr)->RcRelease();
    }
    T* m_Ptr = nullptr;
};

template <class T, class... A>
Rc<T> MakeRc(A&&... args) {
    return Rc<T>(new T(std::forward<A>(args)...));
}

}  // namespace engine
