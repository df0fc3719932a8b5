#pragma once
// How every zone component turns one physics notice into its events, for the 3D and the 2D
// forms alike. The body of a notice is the other collider's transform for a trigger notice and
// the transform the contact record names for a contact notice; its tagger is looked up from
// there, and a body without one raises nothing.
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_2d.h"
#include "framework/events/custom_event.h"
#include "framework/world/zones/zone_tag.h"

namespace Kelm::Framework::ZoneManaging::detail {

template <class... T>
using Event = GenericEventSystem::CustomEvent<T...>;

inline engine::Transform* BodyOf(const engine::Collider* other) {
    return engine::IsAlive(other) ? other->GetTransform() : nullptr;
}
inline engine::Transform* BodyOf(const engine::Collider2D* other) {
    return engine::IsAlive(other) ? other->GetTransform() : nullptr;
}
inline engine::Transform* BodyOf(const engine::Collision& contact) {
    return contact.transform.Get();
}
inline engine::Transform* BodyOf(const engine::Collision2D& contact) {
    return contact.GetTransform();
}

// The value a trigger notice passes: the tagger's transform, which may be an ancestor of the
// collider; a contact notice passes its record.
inline engine::Transform* Subject(const engine::Collider*, ZoneTagger& tagger) {
    return tagger.GetTransform();
}
inline engine::Transform* Subject(const engine::Collider2D*, ZoneTagger& tagger) {
    return tagger.GetTransform();
}
inline const engine::Collision& Subject(const engine::Collision& contact, ZoneTagger&) {
    return contact;
}
inline const engine::Collision2D& Subject(const engine::Collision2D& contact, ZoneTagger&) {
    return contact;
}

// Any-tag components: the phase's event with (subject, tag) for every tagged body.
template <class TNotice, class TSubject>
void RaiseAny(Event<TSubject, ZoneTag*>& event, const TNotice& notice) {
    if (ZoneTagger* tagger = FindTagger(BodyOf(notice)))
        event.Invoke(Subject(notice, *tagger), tagger->ZoneTag());
}

// Target-tag components: the phase's event with the subject for a body with the target tag.
template <class TNotice, class TSubject>
void RaiseTarget(Event<TSubject>& event, const ZoneTag* target, const TNotice& notice) {
    ZoneTagger* tagger = FindTagger(BodyOf(notice));
    if (tagger != nullptr && SameTag(tagger->ZoneTag(), target))
        event.Invoke(Subject(notice, *tagger));
}

// The split components: the any-tag event, then the player event, then the AI event, the last
// two each when the tag matches (both when the player and AI tags are one asset).
template <class TNotice, class TSubject>
void RaiseSplit(Event<TSubject, ZoneTag*>& any, Event<TSubject>& player,
                const engine::Ref<ZoneTag>& playerTag, Event<TSubject>& ai,
                const engine::Ref<ZoneTag>& aiTag, const TNotice& notice) {
    ZoneTagger* found = FindTagger(BodyOf(notice));
    if (found == nullptr)
        return;
    // Listeners run in between, so the tags are read when compared; a tagger that is gone by then
    // raises nothing more.
    const engine::Ref<ZoneTagger> tagger(found);
    any.Invoke(Subject(notice, *found), found->ZoneTag());
    if (tagger && SameTag(tagger->ZoneTag(), playerTag.Get()))
        player.Invoke(Subject(notice, *tagger.Get()));
    if (tagger && SameTag(tagger->ZoneTag(), aiTag.Get()))
        ai.Invoke(Subject(notice, *tagger.Get()));
}

}  // namespace Kelm::Framework::ZoneManaging::detail
