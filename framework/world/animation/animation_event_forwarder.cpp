/*
 * Turns an animation event that carries a tag into a raise of the event kept for that tag. Fill
 * builds one entry per distinct live tag, AddEvents publishes the entries in that order, and
 * ForwardEvent finds the entry by the tag's instance id.
 */
#include "framework/world/animation/animation_event_forwarder.h"

#include "engine/animation/animation_clip.h"

namespace Kelm::Framework::AnimationManaging {

AnimationEventForwarder::AnimationEventForwarder() {
    // The static makes the registration happen once, at the first construction, however many
    // forwarders exist.
    static const bool registered =
        (engine::AnimationEvents::Register<&AnimationEventForwarder::ForwardEvent>("ForwardEvent"),
         true);
    (void)registered;
}

void AnimationEventForwarder::ForwardEvent(AnimationEventTag* eventTag) {
    // Before the map has been filled there is nothing to raise, so the call is dropped.
    if (!m_EventMap->has_value() || eventTag == nullptr)
        return;
    const int id = eventTag->GetInstanceID();
    for (const Entry& entry : **m_EventMap) {
        if (entry.tagId == id) {
            entry.event->Invoke();
            return;
        }
    }
}

void AnimationEventForwarder::AddEvents(GenericEventSystem::EventList list) {
    if (!m_EventMap->has_value())
        Fill();
    for (const Entry& entry : **m_EventMap) {
        // A tag destroyed since reads as "null", like any absent object.
        const AnimationEventTag* tag = entry.tag.Get();
        list.Add(entry.event.get(), tag != nullptr ? tag->Name() : std::string("null"));
    }
}

void AnimationEventForwarder::OnValidate() {
    if (m_EventMap->has_value())
        for (Entry& entry : **m_EventMap)
            m_Retired->push_back(std::move(entry.event));
    Fill();
}

void AnimationEventForwarder::Fill() {
    std::vector<Entry>& entries = m_EventMap->emplace();
    for (const engine::Ref<AnimationEventTag>& handle : m_EventTags) {
        AnimationEventTag* tag = handle.Get();
        if (tag == nullptr)
            continue;
        const int id = tag->GetInstanceID();
        bool known = false;
        for (const Entry& entry : entries)
            known = known || entry.tagId == id;
        // Absent and repeated tags take no position: tags A, unset, A, B publish A at 0 and B at
        // 1.
        if (!known)
            entries.push_back(
                Entry{id, tag, std::make_unique<GenericEventSystem::CustomEvent<>>()});
    }
}

}  // namespace Kelm::Framework::AnimationManaging
