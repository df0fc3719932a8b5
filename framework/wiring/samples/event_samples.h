#pragma once
// A pair of demonstration components for a test scene of the event system: one raises events of
// no arguments, of two arguments and of an object argument; the other publishes actions that log
// what they receive.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "framework/events/custom_event.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::GenericEventSystem::Test {

class SampleBase {
  public:
    virtual ~SampleBase() = default;
    virtual std::string ToString() const { return "Sample Base"; }
};

class SampleDerived : public SampleBase {
  public:
    std::string ToString() const override { return "Sample Derived"; }
};

// Three buttons raise [0] OnNoArgEvent, [1] OnIntFloatEvent with 7 and 3.5, and
// [2] OnSampleDerivedEvent with a new SampleDerived, which lives for the length of the raise.
// The click listeners are added on creation; an unset button is logged and left out.
class ModuleFirst : public engine::Behaviour, public IMultipleEvent {
  public:
    void AddEvents(EventList list) override;

    engine::Ref<engine::Button> m_NoArgButton;
    engine::Ref<engine::Button> m_IntFloatButton;
    engine::Ref<engine::Button> m_SampleDerivedButton;

    CustomEvent<> OnNoArgEvent;
    CustomEvent<int, float> OnIntFloatEvent;
    CustomEvent<SampleDerived*> OnSampleDerivedEvent;

  protected:
    void Awake() override;

  private:
    void Listen(engine::Button* button, const engine::Delegate<void()>& listener,
                const char* field);
    void RaiseNoArg() { OnNoArgEvent.Invoke(); }
    void RaiseIntFloat() { OnIntFloatEvent.Invoke(7, 3.5f); }
    void RaiseSampleDerived();
};

// [0] NoArgAction, [1] IntFloatAction(int, float), [2] SampleBaseAction(SampleBase*),
// [3] SampleDerivedAction(SampleDerived*); each logs what it received at info level.
class ModuleSecond : public engine::Behaviour, public IMultipleEventHandler {
  public:
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    void NoArgAction();
    void IntFloatAction(int intValue, float floatValue);
    void SampleBaseAction(SampleBase* sample);
    void SampleDerivedAction(SampleDerived* sample);

  protected:
    void OnDestroy() override { m_OnDestroy.Fire(this); }

  private:
    DestroyNotice m_OnDestroy;
};

}  // namespace Kelm::Framework::GenericEventSystem::Test
