#pragma once
// The base of every engine object (scene objects, components, data assets) and the weak handle
// through which anything refers to one. A handle reads as absent both when unset and once the
// object has been destroyed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/block_pool.h"
#include "engine/core/exceptions.h"
#include "engine/core/type_info.h"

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
    // Made the first time a handle points at an object, often in steady frames: reused blocks.
    static void* operator new(std::size_t size) { return BlockPool::Take(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        BlockPool::Give(block, size);
    }
    Object* object = nullptr;
    uint32_t refs = 0;
    bool destroyed = false;
};

// While a RefRemapScope is open, every handle made by copy or move records where it lives, so
// that a copied object graph can afterwards be pointed at the copies (see RefRemapScope).
class RefRecorder;
inline thread_local RefRecorder* t_RefRecorder = nullptr;
void RecordRef(ObjectControl** slot);
void ForgetRef(ObjectControl** slot);
struct NoRecordTag {};
// Frees a control block whose object and handles are all gone. Out of line on purpose: with the
// delete visible at every handle's destructor, g++ warns of a possible use after free wherever
// two handles to one object go out of scope together (a false alarm that -Werror turns fatal).
void FreeControl(ObjectControl* control) noexcept;
}  // namespace detail

class Object {
  public:
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    // Virtual so that a component reads and renames its scene object.
    virtual const std::string& Name() const { return m_Name; }
    virtual void SetName(std::string name) { m_Name = std::move(name); }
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
    // Copies name and hide flags into a new, live object with its own instance id (Instantiate
    // copies components through their copy constructors).
    Object(const Object& other);
    // Called by the engine once the object is destroyed; handles read as absent from then on.
    void MarkDestroyed();

  private:
    std::string m_Name;
    int m_InstanceId;
    HideFlags m_HideFlags = HideFlags::None;
    bool m_Destroyed = false;
    mutable detail::ObjectControl* m_Control = nullptr;
};

namespace detail {
// Counts the changes that can move, show or hide what systems mirror from the scene (the physics
// world): transform poses and parents, activation, layers, components added and objects
// destroyed, and collider and body settings changed through their setters. A mirroring system
// keeps the count it last brought itself up to date at and skips the walk over the scene while
// the count is the same. It only grows (no reset).
inline uint64_t g_SceneChanges = 1;
inline uint64_t NoteSceneChange() {
    return ++g_SceneChanges;
}
// Counts the changes of any object's component list (a component added or removed), so that
// what was looked up among components can be kept until the next one.
inline uint64_t g_ComponentChanges = 1;
inline void NoteComponentChange() {
    ++g_ComponentChanges;
    NoteSceneChange();
}
// Counts the changes that can turn an object active or inactive in the hierarchy (activation,
// parents, the scene an object belongs to), so a mirroring system can keep what it read of an
// object's activity until the next one.
inline uint64_t g_ActivityChanges = 1;
inline void NoteActivityChange() {
    ++g_ActivityChanges;
}
}  // namespace detail

// True when the pointer is set and the object has not been destroyed.
inline bool IsAlive(const Object* object) {
    return object != nullptr && object->IsAlive();
}

// A weak handle to an engine object of type T.
template <class T>
class Ref {
  public:
    // Made while a copy is in progress, a handle is recorded too: a copy constructor may assign
    // its handles in its body.
    Ref() noexcept { Record(); }
    Ref(std::nullptr_t) noexcept { Record(); }
    Ref(T* object) : m_Control(object ? static_cast<const Object*>(object)->Control() : nullptr) {
        Retain();
    }
    Ref(const Ref& other) noexcept : m_Control(other.m_Control) {
        Retain();
        Record();
    }
    Ref(Ref&& other) noexcept : m_Control(std::exchange(other.m_Control, nullptr)) { Record(); }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
    noexcept : m_Control(other.Control()) {
        Retain();
        Record();
    }
    ~Ref() {
        if (detail::t_RefRecorder)
            detail::ForgetRef(&m_Control);
        Drop();
    }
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

  protected:
    // Handles that are never recorded for remapping (FixedRef).
    explicit Ref(detail::NoRecordTag) noexcept {}
    Ref(const Ref& other, detail::NoRecordTag) noexcept : m_Control(other.m_Control) { Retain(); }
    Ref(Ref&& other, detail::NoRecordTag) noexcept
        : m_Control(std::exchange(other.m_Control, nullptr)) {}

  private:
    void Record() noexcept {
        if (detail::t_RefRecorder)
            detail::RecordRef(&m_Control);
    }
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

// A handle that Instantiate never points at the copy: for handles whose meaning is tied to
// something that is not remapped with them (a delegate's target pointer).
template <class T>
class FixedRef : public Ref<T> {
  public:
    FixedRef() noexcept : Ref<T>(detail::NoRecordTag{}) {}
    FixedRef(T* object) : Ref<T>(object) {}
    FixedRef(const FixedRef& other) noexcept : Ref<T>(other, detail::NoRecordTag{}) {}
    FixedRef(FixedRef&& other) noexcept : Ref<T>(std::move(other), detail::NoRecordTag{}) {}
    FixedRef& operator=(const FixedRef& other) noexcept {
        Ref<T>::operator=(FixedRef(other));
        return *this;
    }
    using Ref<T>::operator=;
};

// Records the handles copied while it is open (on this thread); Remap then points each recorded
// handle whose object has a copy at that copy. Handles destroyed meanwhile are forgotten.
class RefRemapScope {
  public:
    RefRemapScope();
    ~RefRemapScope();
    RefRemapScope(const RefRemapScope&) = delete;
    RefRemapScope& operator=(const RefRemapScope&) = delete;
    // copyOf returns the copy of an object, or null to keep the handle as it is. Closes the scope.
    void Remap(const std::function<Object*(const Object*)>& copyOf);

  private:
    detail::RefRecorder* m_Recorder;
    detail::RefRecorder* m_Outer;
};

// Downcast a handle; absent when the object is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& ref) {
    return Ref<U>(dynamic_cast<U*>(ref.Get()));
}

}  // namespace engine
