/*
 * Relays engine callbacks to one receiver, looked up afresh through Parent() on each call, so a
 * receiver that was never set or has died is skipped.
 */
#include "framework/foundation/singletons/behaviour_proxy.h"

namespace Kelm::Framework::Singletons {

IBehaviour* BehaviourProxy::Parent() const {
    // The raw pointer cannot show that its object is gone, so the handle is asked first.
    if (*m_ParentIsObject && !*m_ParentObject)
        return nullptr;
    return *m_Parent;
}

void BehaviourProxy::SetParent(IBehaviour* parent) {
    // A null parent also casts to null, which clears the handle and the flag.
    auto* object = dynamic_cast<engine::Object*>(parent);
    m_Parent = parent;
    m_ParentObject = engine::Ref<engine::Object>(object);
    m_ParentIsObject = object != nullptr;
}

void BehaviourProxy::Awake() {
    if (IBehaviour* parent = Parent())
        parent->BehaviourAwake();
}

void BehaviourProxy::Start() {
    if (IBehaviour* parent = Parent())
        parent->BehaviourStart();
}

void BehaviourProxy::Update() {
    if (IBehaviour* parent = Parent())
        parent->BehaviourUpdate();
}

void BehaviourProxy::FixedUpdate() {
    if (IBehaviour* parent = Parent())
        parent->BehaviourFixedUpdate();
}

}  // namespace Kelm::Framework::Singletons
