/*
 * Treats a list of engine objects as one switch: switching the group forwards to its entries, and
 * its state is the conjunction of theirs. Entries are stored as plain objects and cast to the
 * activation interface at each use, so a wrong entry surfaces only when it is reached. The group
 * implements that interface itself, so groups can be nested.
 */
#include "framework/foundation/values/multiple_activator.h"

#include "engine/core/exceptions.h"

namespace Kelm::Framework::Activation {

namespace {
IActivatable& AsActivatable(engine::Object& entry) {
    auto* activatable = dynamic_cast<IActivatable*>(&entry);
    // Entries switched before the wrong one keep their new state, since the throw ends the walk.
    if (activatable == nullptr)
        throw engine::InvalidCastException("Specified cast is not valid: " + entry.ToString() +
                                           " is not an IActivatable.");
    return *activatable;
}
}  // namespace

bool MultipleActivator::IsActivated() const {
    for (const engine::Ref<engine::Object>& entry : m_Activatables) {
        engine::Object* object = entry.Get();
        if (object == nullptr)
            continue;
        if (!AsActivatable(*object).IsActivated())
            return false;
    }
    return true;
}

void MultipleActivator::Activate(bool isActivated) {
    // Entries may change the list while being switched; walk by position and re-read it.
    for (size_t i = 0; i < m_Activatables.size(); ++i) {
        engine::Object* object = m_Activatables[i].Get();
        if (object == nullptr)
            continue;
        AsActivatable(*object).Activate(isActivated);
    }
}

void MultipleActivator::AddActions(GenericEventSystem::ActionList list) {
    // Activate is overloaded, so the cast selects which one to bind. Listeners address these by
    // position, so the order must stay.
    list.Add(
        engine::Bind<static_cast<void (MultipleActivator::*)(bool)>(&MultipleActivator::Activate)>(
            this));
    list.Add(engine::Bind<static_cast<void (MultipleActivator::*)()>(&MultipleActivator::Activate)>(
        this));
    list.Add(engine::Bind<&MultipleActivator::Deactivate>(this));
}

void MultipleActivator::OnDestroy() {
    m_OnDestroy.Fire(this);
}

}  // namespace Kelm::Framework::Activation
