/*
 * Forwards the 3D physics callbacks of a zone object to the shared raise helpers, which find the
 * other body's tagger and invoke the matching events. Each handler picks the events of its own
 * phase and hands the notice on unchanged; the filter depends on the component: two tags side by
 * side, any tag, or one target tag. Trigger events carry the tagger's transform, contact events
 * the whole collision record.
 */
#include "framework/world/zones/zone_events.h"

#include "framework/world/zones/zone_notice.h"

namespace Kelm::Framework::ZoneManaging {

// The base publishes nothing, so none of these calls it.

void TriggerCollisionEvent::AddEvents(GenericEventSystem::EventList list) {
    // The order of these calls sets the indexes listed in the header, so inserting an event in the
    // middle would shift all that follow it.
    list.Add(&OnPlayerEnterTrigger);
    list.Add(&OnPlayerExitTrigger);
    list.Add(&OnAIEnterTrigger);
    list.Add(&OnAIExitTrigger);
    list.Add(&OnAnyEnterTrigger);
    list.Add(&OnAnyExitTrigger);
    list.Add(&OnPlayerEnterCollision);
    list.Add(&OnPlayerExitCollision);
    list.Add(&OnAIEnterCollision);
    list.Add(&OnAIExitCollision);
    list.Add(&OnAnyEnterCollision);
    list.Add(&OnAnyExitCollision);
}

void TriggerCollisionEvent::OnTriggerEnter(engine::Collider* other) {
    // A body tagged with m_PlayerTag raises OnAnyEnterTrigger, then OnPlayerEnterTrigger; a body
    // with a third tag raises the first alone.
    detail::RaiseSplit(OnAnyEnterTrigger, OnPlayerEnterTrigger, m_PlayerTag, OnAIEnterTrigger,
                       m_AITag, other);
}

void TriggerCollisionEvent::OnTriggerExit(engine::Collider* other) {
    // The tag is looked up anew on exit, so a body retagged while inside leaves under its new tag.
    detail::RaiseSplit(OnAnyExitTrigger, OnPlayerExitTrigger, m_PlayerTag, OnAIExitTrigger, m_AITag,
                       other);
}

void TriggerCollisionEvent::OnCollisionEnter(const engine::Collision& collision) {
    detail::RaiseSplit(OnAnyEnterCollision, OnPlayerEnterCollision, m_PlayerTag, OnAIEnterCollision,
                       m_AITag, collision);
}

void TriggerCollisionEvent::OnCollisionExit(const engine::Collision& collision) {
    detail::RaiseSplit(OnAnyExitCollision, OnPlayerExitCollision, m_PlayerTag, OnAIExitCollision,
                       m_AITag, collision);
}

void ZoneTriggerAnyEvent::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnAnyEnterTrigger);
    list.Add(&OnAnyExitTrigger);
    list.Add(&OnAnyStayTrigger);
}

void ZoneTriggerAnyEvent::OnTriggerEnter(engine::Collider* other) {
    detail::RaiseAny(OnAnyEnterTrigger, other);
}
void ZoneTriggerAnyEvent::OnTriggerStay(engine::Collider* other) {
    detail::RaiseAny(OnAnyStayTrigger, other);
}
void ZoneTriggerAnyEvent::OnTriggerExit(engine::Collider* other) {
    // A collider already destroyed by now gives no body to search from, so its exit raises
    // nothing.
    detail::RaiseAny(OnAnyExitTrigger, other);
}

void ZoneTriggerCollisionAnyEvent::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnAnyEnterCollision);
    list.Add(&OnAnyExitCollision);
    list.Add(&OnAnyStayCollision);
}

void ZoneTriggerCollisionAnyEvent::OnCollisionEnter(const engine::Collision& collision) {
    detail::RaiseAny(OnAnyEnterCollision, collision);
}
void ZoneTriggerCollisionAnyEvent::OnCollisionStay(const engine::Collision& collision) {
    detail::RaiseAny(OnAnyStayCollision, collision);
}
void ZoneTriggerCollisionAnyEvent::OnCollisionExit(const engine::Collision& collision) {
    detail::RaiseAny(OnAnyExitCollision, collision);
}

void ZoneTriggerTagEvent::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnTargetTagEnterTrigger);
    list.Add(&OnTargetTagExitTrigger);
    list.Add(&OnTargetTagStayTrigger);
}

void ZoneTriggerTagEvent::OnTriggerEnter(engine::Collider* other) {
    // The target is read at each notice, so a changed m_TargetTag applies from the next one. While
    // it is unset, a body whose tagger has no tag matches, but a body without a tagger still does
    // not.
    detail::RaiseTarget(OnTargetTagEnterTrigger, m_TargetTag.Get(), other);
}
void ZoneTriggerTagEvent::OnTriggerStay(engine::Collider* other) {
    detail::RaiseTarget(OnTargetTagStayTrigger, m_TargetTag.Get(), other);
}
void ZoneTriggerTagEvent::OnTriggerExit(engine::Collider* other) {
    detail::RaiseTarget(OnTargetTagExitTrigger, m_TargetTag.Get(), other);
}

void ZoneCollisionTagEvent::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnTargetTagEnterCollision);
    list.Add(&OnTargetTagExitCollision);
    list.Add(&OnTargetTagStayCollision);
}

void ZoneCollisionTagEvent::OnCollisionEnter(const engine::Collision& collision) {
    // The match is made on the tagger found from the contact's transform, yet listeners get the
    // contact record and not the tagger.
    detail::RaiseTarget(OnTargetTagEnterCollision, m_TargetTag.Get(), collision);
}
void ZoneCollisionTagEvent::OnCollisionStay(const engine::Collision& collision) {
    detail::RaiseTarget(OnTargetTagStayCollision, m_TargetTag.Get(), collision);
}
void ZoneCollisionTagEvent::OnCollisionExit(const engine::Collision& collision) {
    detail::RaiseTarget(OnTargetTagExitCollision, m_TargetTag.Get(), collision);
}

}  // namespace Kelm::Framework::ZoneManaging
