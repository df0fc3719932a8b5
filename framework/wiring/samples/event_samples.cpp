/*
 * Shows both ends of the event system with two small components. Button clicks on ModuleFirst
 * raise its events, and ModuleSecond logs whatever its actions receive. Neither refers to the
 * other: they meet through wiring records, which address events and actions by their position in
 * the published lists.
 */
#include "framework/wiring/samples/event_samples.h"

#include <fmt/format.h>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/text.h"

namespace Kelm::Framework::GenericEventSystem::Test {

// ---- ModuleFirst ----

void ModuleFirst::AddEvents(EventList list) {
    // The order is a contract with stored records, which hold positions: inserting an event before
    // OnIntFloatEvent would make a record with index 1 point at a different event.
    list.Add(&OnNoArgEvent);
    list.Add(&OnIntFloatEvent);
    list.Add(&OnSampleDerivedEvent);
}

void ModuleFirst::Awake() {
    Listen(m_NoArgButton.Get(), engine::Bind<&ModuleFirst::RaiseNoArg>(this), "m_NoArgButton");
    Listen(m_IntFloatButton.Get(), engine::Bind<&ModuleFirst::RaiseIntFloat>(this),
           "m_IntFloatButton");
    Listen(m_SampleDerivedButton.Get(), engine::Bind<&ModuleFirst::RaiseSampleDerived>(this),
           "m_SampleDerivedButton");
}

void ModuleFirst::Listen(engine::Button* button, const engine::Delegate<void()>& listener,
                         const char* field) {
    if (button == nullptr) {
        engine::Log::Error(
            fmt::format("{0}: {1} is not set, so it raises nothing.", engine::ToText(this), field),
            this);
        return;
    }
    button->OnClick().AddListener(listener);
}

void ModuleFirst::RaiseSampleDerived() {
    // The sample is a local object, so a listener must not keep the pointer after the raise
    // returns.
    SampleDerived sample;
    OnSampleDerivedEvent.Invoke(&sample);
}

// ---- ModuleSecond ----

void ModuleSecond::AddActions(ActionList list) {
    // Positions are stored here too: a record with m_ActionIndex 3 calls SampleDerivedAction, so
    // new actions belong at the end.
    list.Add(engine::Bind<&ModuleSecond::NoArgAction>(this));
    list.Add(engine::Bind<&ModuleSecond::IntFloatAction>(this));
    list.Add(engine::Bind<&ModuleSecond::SampleBaseAction>(this));
    list.Add(engine::Bind<&ModuleSecond::SampleDerivedAction>(this));
}

void ModuleSecond::NoArgAction() {
    engine::Log::Info("NoArg Action called", this);
}

void ModuleSecond::IntFloatAction(int intValue, float floatValue) {
    engine::Log::Info(fmt::format("IntFloat Action called, int value: {0}, float value: {1}",
                                  engine::ToText(intValue), engine::ToText(floatValue)),
                      this);
}

void ModuleSecond::SampleBaseAction(SampleBase* sample) {
    engine::Log::Info("SampleBase Action called, ToString: " + engine::ToText(sample), this);
}

void ModuleSecond::SampleDerivedAction(SampleDerived* sample) {
    engine::Log::Info("SampleDerived Action called, ToString: " + engine::ToText(sample), this);
}

}  // namespace Kelm::Framework::GenericEventSystem::Test
