#pragma once
// Animation event forwarding: clip events call ForwardEvent with an AnimationEventTag, and the
// forwarder raises the ordinary zero-argument event it keeps for that tag, so authored wiring can
// connect animation moments to any component's actions. Its published events carry names: each
// is published under its tag's name.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::AnimationManaging {

// Menu "KELM/Framework/AnimationManaging/AnimationEventTag", file name "AnimationEventTag". It
// holds nothing: only its identity and its name matter.
class AnimationEventTag : public engine::DataAsset {};

class AnimationEventForwarder : public GenericEventSystem::EventableBehaviour {
  public:
    // Animation event tags. By adding event tag to this list, you can add more events to be
    // forwarded from animations. (Authored; may hold empty entries and repeats.)
    std::vector<engine::Ref<AnimationEventTag>> m_EventTags;

    // Registers ForwardEvent as the clip event receiver "ForwardEvent".
    AnimationEventForwarder();
    AnimationEventForwarder(const AnimationEventForwarder& other) = default;

    // Called by clips: raises the tag's event when the events were published and the tag is one
    // of them; otherwise nothing.
    void ForwardEvent(AnimationEventTag* eventTag);

    // Makes the events on the first call (one per distinct present tag, in the order of first
    // occurrence), then publishes them in that order, each under its tag's name. Tags added to
    // m_EventTags later are not picked up.
    void AddEvents(GenericEventSystem::EventList list) override;

    // What editing the component does: the events are made again from m_EventTags (new event
    // objects; earlier listeners are dropped).
    void OnValidate();

  private:
    struct Entry {
        int tagId;  // the tag's identity; its handle may read absent later
        engine::Ref<AnimationEventTag> tag;
        // Kept at a fixed address: registrations refer to the event object.
        std::unique_ptr<GenericEventSystem::CustomEvent<>> event;
    };
    void Fill();

    // Run time, absent until first needed; in insertion order, which is the published order.
    engine::Transient<std::optional<std::vector<Entry>>> m_EventMap;
    // Events replaced by OnValidate. Registration hooks may still refer to them, so they live as
    // long as the component.
    engine::Transient<std::vector<std::unique_ptr<GenericEventSystem::CustomEvent<>>>> m_Retired;
};

}  // namespace Kelm::Framework::AnimationManaging
