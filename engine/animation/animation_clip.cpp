/*
 * Keeps a clip's length and events within usable bounds and delivers a named event to the
 * components of an object. Receivers register by event name in one process-wide table; Send looks
 * the name up and offers the event to each live component until one of its receivers accepts. Bad
 * clip data is logged and replaced by a usable value, so playback can go on.
 */
#include "engine/animation/animation_clip.h"

#include <cmath>
#include <map>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scratch_list.h"
#include "engine/core/text.h"
#include "engine/internal/world.h"

namespace engine {

float AnimationClip::Length() const {
    // NaN fails the first comparison, so it takes the error path together with negative and
    // infinite lengths.
    if (m_Length >= 0 && std::isfinite(m_Length))
        return m_Length;
    // exchange sets the flag and returns its old value, so a clip read every frame logs this once.
    if (!std::exchange(m_ReportedLength, true))
        Log::Error("Animation clip \"" + Name() + "\" has the length " + ToText(m_Length) +
                       "; it plays as a clip of length 0.",
                   this);
    return 0;
}

float AnimationClip::EventTime(const ClipEvent& event) const {
    const float length = Length();
    // Both ends count as inside. With length 2, an event at 2.5 is sent at 2 and one at -1 at 0;
    // NaN also ends at 0. A clip whose length is invalid counts as length 0, which moves its later
    // events to 0.
    if (event.m_Time >= 0 && event.m_Time <= length)
        return event.m_Time;
    // The flag belongs to the clip, not the event, so only the first bad event found is logged.
    if (!std::exchange(m_ReportedEventTime, true))
        Log::Error("Animation clip \"" + Name() + "\" has the event \"" + event.m_FunctionName +
                       "\" at " + ToText(event.m_Time) + ", outside the clip's length " +
                       ToText(length) + "; it is sent at the nearest end.",
                   this);
    return event.m_Time > length ? length : 0;
}

void AnimationClip::AddEvent(float time, std::string functionName, DataAsset* argument) {
    m_Events.push_back(ClipEvent{time, std::move(functionName), Ref<DataAsset>(argument)});
}

std::map<std::string, std::vector<AnimationEvents::Receiver>, std::less<>>&
AnimationEvents::Registry() {
    static std::map<std::string, std::vector<Receiver>, std::less<>> registry;
    return registry;
}

void AnimationEvents::Add(std::string_view name, Receiver receiver) {
    std::vector<Receiver>& receivers = Registry()[std::string(name)];
    // Registering the same thunk again under a name changes nothing, which keeps repeated
    // registration harmless.
    for (const Receiver& existing : receivers)
        if (existing.thunk == receiver.thunk)
            return;
    receivers.push_back(receiver);
}

int AnimationEvents::Send(SceneObject* object, const std::string& name, DataAsset* argument) {
    if (!IsAlive(object))
        return 0;
    auto found = Registry().find(name);
    if (found == Registry().end())
        return 0;
    // A copy: a receiver may register more (its constructor may run during the call).
    ScratchList<Receiver>::Loan receiversLoan;
    receiversLoan->assign(found->second.begin(), found->second.end());
    const std::vector<Receiver>& receivers = *receiversLoan;

    // Handles, so that a receiver destroying components (or the object) is seen by the others.
    ScratchList<Ref<Component>>::Loan componentsLoan;
    std::vector<Ref<Component>>& components = *componentsLoan;
    // The list is fixed before the first call, so a component added by a receiver doesn't get this
    // event.
    for (int i = 0; i < object->ComponentCount(); ++i)
        components.emplace_back(object->GetComponentAt(i));
    Ref<DataAsset> argumentHandle(argument);

    int count = 0;
    for (const Ref<Component>& handle : components) {
        Component* component = handle.Get();
        // Covers components destroyed, or marked for it, by a receiver called earlier in this
        // loop; they aren't counted.
        if (component == nullptr || detail::World::IsPendingDestroy(component))
            continue;
        for (const Receiver& receiver : receivers) {
            // A receiver that throws was found and called all the same.
            Outcome outcome = Outcome::Called;
            detail::World::Guarded(
                component, [&] { outcome = receiver.thunk(component, argumentHandle.Get()); });
            if (outcome == Outcome::NotReceiver)
                continue;
            // A wrong argument type still counts as a receiver found, so the result tells how many
            // components answered to the name, not how many handled it.
            ++count;
            if (outcome == Outcome::WrongArgument)
                Log::Error("Animation event \"" + name + "\" passes " +
                               ToText(static_cast<const Object*>(argumentHandle.Get())) +
                               ", but the receiver of " + component->ToString() +
                               " takes an argument of type " + receiver.parameterType + ".",
                           component);
            // One component answers at most once per event; the receiver registered first wins.
            break;
        }
    }
    return count;
}

}  // namespace engine
