/*
 * Subscribes to stored events while the component is enabled and joins them into one event of its
 * own. WhenAllHappen binds each entry's pair of events to a notifier that reports its position to
 * SetHappened, where the flags are set and tested. WhenAnyHappen binds its own method directly and
 * passes each raise on. Both register and unregister through Listen, which needs an equivalent
 * delegate both times.
 */
#include "framework/wiring/extensions/happenings.h"

#include "engine/core/delegate.h"
#include "engine/core/rc.h"
#include "framework/events/custom_action.h"
#include "framework/wiring/registration/event_extractor.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

namespace {
// A zero-argument listener, which an event of any arity accepts.
void Listen(const EventRegisterData& data, const engine::Delegate<void()>& listener, bool add) {
    BaseEvent* event = EventExtractor::GetEvent(data);
    if (event == nullptr)
        return;
    // Removal wraps the delegate in a new action, so it relies on RemoveListener matching what is
    // bound, not the wrapper object.
    const auto action = engine::MakeRc<CustomAction<>>(listener);
    if (add)
        event->AddListener(*action);
    else
        event->RemoveListener(*action);
}
}  // namespace

// ---- WhenAllHappen ----

void WhenAllHappen::Happening::Notifier::Happened() {
    if (WhenAllHappen* owner = m_Owner.Get())
        owner->SetHappened(m_Index, true);
}

void WhenAllHappen::Happening::Notifier::Cancelled() {
    if (WhenAllHappen* owner = m_Owner.Get())
        owner->SetHappened(m_Index, false);
}

void WhenAllHappen::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&m_OnHappen);
}

void WhenAllHappen::OnEnable() {
    for (size_t i = 0; i < m_Happenings.size(); ++i) {
        Happening& happening = m_Happenings[i];
        engine::Rc<Happening::Notifier>& notifier = happening.m_Notifier;
        // A notifier gets its index when it is made; an entry since moved from position 2 to 1
        // needs a new one, or it would set the wrong flag.
        if (!notifier || notifier->m_Index != i)
            notifier = engine::MakeRc<Happening::Notifier>(this, i);
        Listen(happening.happen, engine::BindOwned<&Happening::Notifier::Happened>(notifier), true);
        Listen(happening.cancel, engine::BindOwned<&Happening::Notifier::Cancelled>(notifier),
               true);
    }
}

void WhenAllHappen::OnDisable() {
    for (size_t i = 0; i < m_Happenings.size(); ++i) {
        Happening& happening = m_Happenings[i];
        engine::Rc<Happening::Notifier> notifier = happening.m_Notifier;
        // No notifier means the entry was never registered, for example one added while enabled.
        if (!notifier)
            continue;
        Listen(happening.happen, engine::Bind<&Happening::Notifier::Happened>(notifier.Get()),
               false);
        Listen(happening.cancel, engine::Bind<&Happening::Notifier::Cancelled>(notifier.Get()),
               false);
    }
}

void WhenAllHappen::SetHappened(size_t index, bool isHappened) {
    // The list may have shrunk since the notifier was registered.
    if (index >= m_Happenings.size())
        return;
    m_Happenings[index].isHappened = isHappened;
    if (!isHappened)
        return;
    for (const Happening& happening : m_Happenings)
        if (!happening.IsHappened())
            return;
    m_OnHappen.Invoke();
}

// ---- WhenAnyHappen ----

void WhenAnyHappen::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&m_OnHappen);
}

void WhenAnyHappen::OnEnable() {
    for (const EventRegisterData& happening : m_Happenings)
        Listen(happening, engine::Bind<&WhenAnyHappen::Happened>(this), true);
}

void WhenAnyHappen::OnDisable() {
    for (const EventRegisterData& happening : m_Happenings)
        Listen(happening, engine::Bind<&WhenAnyHappen::Happened>(this), false);
}

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
