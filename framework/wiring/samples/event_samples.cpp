#include "framework/wiring/samples/event_samples.h"

#include <fmt/format.h>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/text.h"

namespace Kelm::Framework::GenericEventSystem::Test {

void ModuleSecond::AddActions(ActionList list) {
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
