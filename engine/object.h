#pragma once
// The base of every engine object (scene objects, components, data assets) and the weak handle
// through which anything refers to one. A handle reads as absent both when unset and once the
// object has been destroyed.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/exceptions.h"
#include "engine/type_info.h"

namespace engine {

enum class HideFlags : uint32_t {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};
constexpr HideFlags operator|(HideFlags a, HideFlags b) {
    return static_cast<HideFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(HideFlags set, HideFlags flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) ==
           static_cast<uint32_t>(flag);
}

class Object;

namespace detail {
// Outlives its object while handles remain; counts are non-atomic (main thread only).
struct ObjectControl {
    Object* object = nullptr;
    uint32_t refs = 0;
    bool destroyed = false;
};
// Frees a control block whose object and handles are all gone. Out of line on purpose: with the
// delete visible at every handle's destructor, g++ warns of a possible use after free wherever
// two handles to one object go out of scope together (a false alarm that -Werror turns fatal).
void FreeControl(ObjectControl* control) noexcept;
}  // namespace detail

class Object {
  public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    int GetInstanceID() const { return m_InstanceId; }
    HideFlags GetHideFlags() const { return m_HideFlags; }
    void SetHideFlags(HideFlags flags) { m_HideFlags = flags; }

    // False once the engine has destroyed the object (after its destruction callback ran).
    bool IsAlive() const { return !m_Destroyed; }

    // The object's dynamic type, with the dotted full name.
    virtual const TypeInfo& GetType() const { return TypeOf(typeid(*this)); }
    // The text form of an object: "Name (Full.Type)".
    virtual std::string ToString() const;

    // For handles only.
    detail::ObjectControl* Control() const;

  protected:
    Object();
    explicit Object(std::string name);
    // Called by the engine once the object is destroyed; handles read as absent from then on.
    void MarkDestroyed();

  private:
    std::string m_Name;
    int m_InstanceId;
    HideFlags m_HideFlags = HideFlags::None;
    bool m_Destroyed = false;
    mutable detail::ObjectControl* m_Control = nullptr;
};

// True when the pointer is set and the object has not been destroyed.
inline bool IsAlive(const Object* object) {
    return object != nullptr && object->IsAlive();
}

// A weak handle to an engine object of type T.
template <class T>
class Ref {
  public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(T* object) : m_Control(object ? static_cast<const Object*>(object)->Control() : nullptr) {
        Retain();
    }
    Ref(const Ref& other) noexcept : m_Control(other.m_Control) { Retain(); }
    Ref(Ref&& other) noexcept : m_Control(std::exchange(other.m_Control, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
    noexcept : m_Control(other.Control()) { Retain(); }
    ~Ref() { Drop(); }
    Ref& operator=(Ref other) noexcept {
        std::swap(m_Control, other.m_Control);
        return *this;
    }

    // The object, or null when unset or destroyed.
    T* Get() const noexcept {
        return m_Control && m_Control->object && !m_Control->destroyed
                   ? static_cast<T*>(m_Control->object)
                   : nullptr;
    }
    // The object; throws when unset (NullReferenceException) or destroyed
    // (MissingReferenceException).
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const noexcept { return Get() != nullptr; }
    // Set at some time, even if the object is gone now.
    bool IsAssigned() const noexcept { return m_Control != nullptr; }
    detail::ObjectControl* Control() const noexcept { return m_Control; }

    // Two absent handles are equal, whether unset or destroyed.
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) noexcept {
        return static_cast<const void*>(a.GetObject()) == static_cast<const void*>(b.GetObject());
    }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return !a; }

    const Object* GetObject() const noexcept {
        return m_Control && !m_Control->destroyed ? m_Control->object : nullptr;
    }

  private:
    T* Checked() const {
        T* object = Get();
        if (!object) {
            if (m_Control)
                throw MissingReferenceException(
                    "The object has been destroyed but you are still trying to access it.");
            throw NullReferenceException();
        }
        return object;
    }
    void Retain() const noexcept {
        if (m_Control)
            ++m_Control->refs;
    }
    void Drop() noexcept {
        if (!m_Control)
            return;
        detail::ObjectControl* control = std::exchange(m_Control, nullptr);
        if (--control->refs == 0 && control->object == nullptr)
            detail::FreeControl(control);
    }

    detail::ObjectControl* m_Control = nullptr;
};

// Downcast a handle; absent when the object is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& ref) {
    return Ref<U>(dynamic_cast<U*>(ref.Get()));
}

}  // namespace engine
