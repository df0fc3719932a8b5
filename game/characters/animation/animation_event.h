#pragma once
// Components that carry animation notices into the event wiring: clip events (or wired actions)
// call their published actions with the animation concerned, and their events drive hits and
// trail effects.
#include <vector>

#include "engine/core/object.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/events/multiple_event.h"
#include "game/characters/core/character_interfaces.h"

namespace Kelm::Quillmarch::CharacterControlling {

// Clip event receivers "StartEvent" and "EndEvent".
class AnimationEvent : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    Framework::GenericEventSystem::CustomEvent<BaseCharacterAnimation*> OnStart;
    Framework::GenericEventSystem::CustomEvent<BaseCharacterAnimation*> OnEnd;

    AnimationEvent();
    AnimationEvent(const AnimationEvent& other) = default;

    // Raise OnStart, OnEnd with the animation.
    void StartEvent(BaseCharacterAnimation* animation);
    void EndEvent(BaseCharacterAnimation* animation);

    // [0] OnStart, [1] OnEnd.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    // [0] StartEvent, [1] EndEvent.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;
};

// Clip event receiver "Check".
class AnimationFilter : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    std::vector<engine::Ref<BaseCharacterAnimation>> m_AcceptedAnimations;
    Framework::GenericEventSystem::CustomEvent<> OnAccept;

    AnimationFilter();
    AnimationFilter(const AnimationFilter& other) = default;

    // Raises OnAccept once when the animation is one of m_AcceptedAnimations (by identity; an
    // absent animation matches an empty entry).
    void Check(BaseCharacterAnimation* animation);

    // [0] OnAccept.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    // [0] Check.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
