/*
 * Gives 2D physics the same zone events as the 3D components, through the same helper templates:
 * overloads for Collider2D and Collision2D pick the body and the value passed on, so the tag rules
 * are shared by both forms. A callback comes in, the tagger is sought from the other body upwards,
 * and the phase's events go out within the same call. No handler relies on an earlier one having
 * run.
 */
#include "framework/world/zones/zone_events_2d.h"

#include "framework/world/zones/zone_notice.h"

namespace Kelm::Framework::ZoneManaging {

// The base publishes nothing, so none of these calls it.

void TriggerCollisionEvent2D::AddEvents(GenericEventSystem::EventList list) {
    // Keeps the sequence of the 3D split component, so an index means the same event in both
    // forms.
    list.Add(&OnPlayerEnterTrigger2D);
    list.Add(&OnPlayerExitTrigger2D);
    list.Add(&OnAIEnterTrigger2D);
    list.Add(&OnAIExitTrigger2D);
    list.Add(&OnAnyEnterTrigger2D);
    list.Add(&OnAnyExitTrigger2D);
    list.Add(&OnPlayerEnterCollision2D);
    list.Add(&OnPlayerExitCollision2D);
    list.Add(&OnAIEnterCollision2D);
    list.Add(&OnAIExitCollision2D);
    list.Add(&OnAnyEnterCollision2D);
    list.Add(&OnAnyExitCollision2D);
}

void TriggerCollisionEvent2D::OnTriggerEnter2D(engine::Collider2D* other) {
    // The any-tag listeners run first and may destroy or retag the body, so the helper checks the
    // tagger and reads its tag again before the player and the AI event.
    detail::RaiseSplit(OnAnyEnterTrigger2D, OnPlayerEnterTrigger2D, m_PlayerTag, OnAIEnterTrigger2D,
                       m_AITag, other);
}

void TriggerCollisionEvent2D::OnTriggerExit2D(engine::Collider2D* other) {
    detail::RaiseSplit(OnAnyExitTrigger2D, OnPlayerExitTrigger2D, m_PlayerTag, OnAIExitTrigger2D,
                       m_AITag, other);
}

void TriggerCollisionEvent2D::OnCollisionEnter2D(const engine::Collision2D& collision) {
    // If m_PlayerTag and m_AITag name one asset, a contact with that tag raises three events: any,
    // player, AI.
    detail::RaiseSplit(OnAnyEnterCollision2D, OnPlayerEnterCollision2D, m_PlayerTag,
                       OnAIEnterCollision2D, m_AITag, collision);
}

void TriggerCollisionEvent2D::OnCollisionExit2D(const engine::Collision2D& collision) {
    detail::RaiseSplit(OnAnyExitCollision2D, OnPlayerExitCollision2D, m_PlayerTag,
                       OnAIExitCollision2D, m_AITag, collision);
}

void ZoneTriggerAnyEvent2D::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnAnyEnterTrigger);
    list.Add(&OnAnyExitTrigger);
    list.Add(&OnAnyStayTrigger);
}

void ZoneTriggerAnyEvent2D::OnTriggerEnter2D(engine::Collider2D* other) {
    // The tag passed on may be null, since a tagger with no tag set still counts as tagged here.
    detail::RaiseAny(OnAnyEnterTrigger, other);
}
void ZoneTriggerAnyEvent2D::OnTriggerStay2D(engine::Collider2D* other) {
    detail::RaiseAny(OnAnyStayTrigger, other);
}
void ZoneTriggerAnyEvent2D::OnTriggerExit2D(engine::Collider2D* other) {
    detail::RaiseAny(OnAnyExitTrigger, other);
}

void ZoneTriggerCollisionAnyEvent2D::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnAnyEnterCollision);
    list.Add(&OnAnyExitCollision);
    list.Add(&OnAnyStayCollision);
}

void ZoneTriggerCollisionAnyEvent2D::OnCollisionEnter2D(const engine::Collision2D& collision) {
    // The search starts at the transform the contact record returns; if that is null, nothing is
    // raised.
    detail::RaiseAny(OnAnyEnterCollision, collision);
}
void ZoneTriggerCollisionAnyEvent2D::OnCollisionStay2D(const engine::Collision2D& collision) {
    detail::RaiseAny(OnAnyStayCollision, collision);
}
void ZoneTriggerCollisionAnyEvent2D::OnCollisionExit2D(const engine::Collision2D& collision) {
    detail::RaiseAny(OnAnyExitCollision, collision);
}

void ZoneTriggerTagEvent2D::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnTargetTagEnterTrigger);
    list.Add(&OnTargetTagExitTrigger);
    list.Add(&OnTargetTagStayTrigger);
}

void ZoneTriggerTagEvent2D::OnTriggerEnter2D(engine::Collider2D* other) {
    detail::RaiseTarget(OnTargetTagEnterTrigger, m_TargetTag.Get(), other);
}
void ZoneTriggerTagEvent2D::OnTriggerStay2D(engine::Collider2D* other) {
    // Nothing is kept from the enter, so each stay notice walks the parents and compares the tags
    // again.
    detail::RaiseTarget(OnTargetTagStayTrigger, m_TargetTag.Get(), other);
}
void ZoneTriggerTagEvent2D::OnTriggerExit2D(engine::Collider2D* other) {
    detail::RaiseTarget(OnTargetTagExitTrigger, m_TargetTag.Get(), other);
}

void ZoneCollisionTagEvent2D::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnTargetTagEnterCollision);
    list.Add(&OnTargetTagExitCollision);
    list.Add(&OnTargetTagStayCollision);
}

void ZoneCollisionTagEvent2D::OnCollisionEnter2D(const engine::Collision2D& collision) {
    detail::RaiseTarget(OnTargetTagEnterCollision, m_TargetTag.Get(), collision);
}
void ZoneCollisionTagEvent2D::OnCollisionStay2D(const engine::Collision2D& collision) {
    detail::RaiseTarget(OnTargetTagStayCollision, m_TargetTag.Get(), collision);
}
void ZoneCollisionTagEvent2D::OnCollisionExit2D(const engine::Collision2D& collision) {
    // Judged by the tag at this moment: a body that raised the enter event raises no exit event if
    // its tag has stopped matching since.
    detail::RaiseTarget(OnTargetTagExitCollision, m_TargetTag.Get(), collision);
}

}  // namespace Kelm::Framework::ZoneManaging
