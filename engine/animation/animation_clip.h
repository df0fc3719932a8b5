#pragma once
// Animation clips and the receivers their events call.
//
// A clip is authored data: a length, a loop flag and events at marked times. Each event names a
// receiver and may carry one data asset as its argument. When an animator's playback crosses an
// event's time, the receiver of that name is called on every component of the animated object
// that has one (see AnimationEvents).
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/object.h"

namespace engine {

class Component;
class SceneObject;

// One marked time of a clip.
struct ClipEvent {
    // Seconds from the clip's start; times outside [0, length] are clamped to the clip.
    float m_Time = 0;
    // The receiver called on the animated object's components.
    std::string m_FunctionName;
    // Passed to receivers that take an argument; null when unset or destroyed.
    Ref<DataAsset> m_ObjectParameter;
};

class AnimationClip : public DataAsset {
  public:
    // Seconds; a negative or non-finite length is reported and read as 0.
    float m_Length = 1;
    bool m_Loop = false;
    std::vector<ClipEvent> m_Events;

    AnimationClip() = default;

    // The usable length: m_Length, or 0 (reported once per clip) when it is negative or not a
    // number.
    float Length() const;
    bool IsLooping() const { return m_Loop; }
    void AddEvent(float time, std::string functionName, DataAsset* argument = nullptr);
    // The event's time clamped to [0, Length()] (not a number: 0); a time that needed clamping
    // is reported once per clip.
    float EventTime(const ClipEvent& event) const;

  private:
    mutable bool m_ReportedLength = false;
    mutable bool m_ReportedEventTime = false;
};

// Receivers of clip events, registered per class and name. A receiver is a member function of a
// component class taking nothing or one pointer to a data asset type:
//     AnimationEvents::Register<&Forwarder::ForwardEvent>("ForwardEvent");
// Registering the same method again does nothing. Registrations are code, not run-time state:
// they survive engine and static-state resets. A class registers from its constructor (through
// a function-local static), so that the registration cannot be dropped by the linker the way an
// unreferenced static initialiser of a library object file is.
class AnimationEvents {
  public:
    template <auto Method>
    static void Register(std::string_view name);

    // Calls the receiver `name` on each component of the object, in component order: at most one
    // call per component (the first registration whose class it is). A component destroyed or
    // waiting for destruction is skipped, also when that happens during the sending. A receiver
    // that throws, or a receiver whose argument type does not fit the argument, is logged at
    // error level and the rest still get the call. Returns the number of components that had a
    // receiver of that name.
    static int Send(SceneObject* object, const std::string& name, DataAsset* argument);

  private:
    enum class Outcome { NotReceiver, Called, WrongArgument };
    using Thunk = Outcome (*)(Component*, DataAsset*);
    struct Receiver {
        Thunk thunk;
        const char* parameterType;  // the argument's full type name, for the mismatch message
    };

    template <auto Method>
    struct Call;

    static void Add(std::string_view name, Receiver receiver);
    // Receivers by name, in registration order.
    static std::map<std::string, std::vector<Receiver>, std::less<>>& Registry();
};

template <class C, void (C::*Method)()>
struct AnimationEvents::Call<Method> {
    static Outcome Run(Component* component, DataAsset* /*argument*/) {
        C* target = dynamic_cast<C*>(component);
        if (target == nullptr)
            return Outcome::NotReceiver;
        (target->*Method)();
        return Outcome::Called;
    }
    static const char* ParameterType() { return "void"; }
};

template <class C, class T, void (C::*Method)(T*)>
struct AnimationEvents::Call<Method> {
    static_assert(std::is_base_of_v<DataAsset, T>, "clip event arguments are data assets");
    static Outcome Run(Component* component, DataAsset* argument) {
        C* target = dynamic_cast<C*>(component);
        if (target == nullptr)
            return Outcome::NotReceiver;
        T* typed = nullptr;
        if (argument != nullptr) {
            typed = dynamic_cast<T*>(argument);
            if (typed == nullptr)
                return Outcome::WrongArgument;
        }
        (target->*Method)(typed);
        return Outcome::Called;
    }
    static const char* ParameterType() { return TypeOf<T>().full_name.c_str(); }
};

template <auto Method>
void AnimationEvents::Register(std::string_view name) {
    Add(name, Receiver{&Call<Method>::Run, Call<Method>::ParameterType()});
}

}  // namespace engine
