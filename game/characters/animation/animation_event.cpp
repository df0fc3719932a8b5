/*
 * Passes animation notices on to wired listeners: one component forwards start and end notices
 * unchanged, the other lets through only animations from its list. Both make their methods known
 * to the clip event system by name when first constructed, and also publish them as actions, so
 * either route ends in the same method.
 */
#include "game/characters/animation/animation_event.h"

#include <algorithm>

#include "engine/animation/animation_clip.h"
#include "engine/core/delegate.h"

namespace Kelm::Quillmarch::CharacterControlling {

// The static initializer runs once per program, so later instances do not register the names
// again. A copy skips this body, but the object it is copied from has already caused the
// registration.
AnimationEvent::AnimationEvent() {
    static const bool registered = [] {
        engine::AnimationEvents::Register<&AnimationEvent::StartEvent>("StartEvent");
        engine::AnimationEvents::Register<&AnimationEvent::EndEvent>("EndEvent");
        return true;
    }();
    (void)registered;
}

// The pointer is forwarded untested, so listeners have to be ready for null.
void AnimationEvent::StartEvent(BaseCharacterAnimation* animation) {
    OnStart.Invoke(animation);
}

void AnimationEvent::EndEvent(BaseCharacterAnimation* animation) {
    OnEnd.Invoke(animation);
}

void AnimationEvent::AddEvents(Framework::GenericEventSystem::EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&OnStart);
    list.Add(&OnEnd);
}

void AnimationEvent::AddActions(Framework::GenericEventSystem::ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&AnimationEvent::StartEvent>(this));
    list.Add(engine::Bind<&AnimationEvent::EndEvent>(this));
}

AnimationFilter::AnimationFilter() {
    static const bool registered =
        (engine::AnimationEvents::Register<&AnimationFilter::Check>("Check"), true);
    (void)registered;
}

// The search stops at the first match, so an animation listed twice still raises one event; an
// empty list accepts nothing.
void AnimationFilter::Check(BaseCharacterAnimation* animation) {
    const bool accepted =
        std::any_of(m_AcceptedAnimations.begin(), m_AcceptedAnimations.end(),
                    [animation](const engine::Ref<BaseCharacterAnimation>& entry) {
                        return entry.Get() == animation;
                    });
    if (accepted)
        OnAccept.Invoke();
}

void AnimationFilter::AddEvents(Framework::GenericEventSystem::EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&OnAccept);
}

void AnimationFilter::AddActions(Framework::GenericEventSystem::ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&AnimationFilter::Check>(this));
}

}  // namespace Kelm::Quillmarch::CharacterControlling
