#pragma once
// Publishers, handlers and a fixture shared by the wiring tests. Handlers write their calls into
// the engine test journal, which outlives a destroyed handler.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/events/multiple_event.h"
#include "framework/wiring/registration/event_registeror.h"
#include "framework/wiring/registration/register_data.h"
#include "tests/engine/engine_test_fixture.h"

namespace wiring_test {

using namespace Kelm::Framework::GenericEventSystem;
using engine_test::Journal;
using engine_test::Lines;

// Events: 0 OnValue(int), 1 OnPing(), 2 OnPair(int, float).
class Publisher : public EventableBehaviour {
  public:
    CustomEvent<int> OnValue;
    CustomEvent<> OnPing;
    CustomEvent<int, float> OnPair;

    void AddEvents(EventList list) override {
        EventableBehaviour::AddEvents(list);
        list.Add(&OnValue);
        list.Add(&OnPing);
        list.Add(&OnPair);
    }
};

// Actions: 0 Ping(), 1 Take(int), 2 TakePair(int, float).
class Handler : public EventableBehaviour {
  public:
    void AddActions(ActionList list) override {
        EventableBehaviour::AddActions(list);
        list.Add(engine::Bind<&Handler::Ping>(this));
        list.Add(engine::Bind<&Handler::Take>(this));
        list.Add(engine::Bind<&Handler::TakePair>(this));
    }
    void Ping() { Journal().push_back(Name() + ".Ping"); }
    void Take(int value) { Journal().push_back(Name() + ".Take " + engine::ToText(value)); }
    void TakePair(int value, float fraction) {
        Journal().push_back(Name() + ".TakePair " + engine::ToText(value) + " " +
                            engine::ToText(fraction));
    }
};

// The same actions as Handler, with its own destruction notice whose subscriptions can be
// counted.
class CountingHandler : public engine::Behaviour, public IMultipleEventHandler {
  public:
    void AddActions(ActionList list) override {
        list.Add(engine::Bind<&CountingHandler::Ping>(this));
        list.Add(engine::Bind<&CountingHandler::Take>(this));
    }
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Combine(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }
    size_t HookCount() const { return m_OnDestroy.Count(); }
    void FireNotice(IMultipleEventHandler* sender) { m_OnDestroy(sender); }

    void Ping() { Journal().push_back(Name() + ".Ping"); }
    void Take(int value) { Journal().push_back(Name() + ".Take " + engine::ToText(value)); }

  protected:
    void OnDestroy() override { m_OnDestroy(this); }

  private:
    engine::MulticastDelegate<void(IMultipleEventHandler*)> m_OnDestroy;
};

// Publishes and handles nothing.
class SilentHandler : public EventableBehaviour {};

// A component that is neither a publisher nor a handler.
class Plain : public engine::Behaviour {};

class WiringTest : public engine_test::EngineTest {
  protected:
    // A component on a new active object of that name.
    template <class T>
    static T* Make(const std::string& name) {
        return engine::SceneObject::Create(name)->AddComponent<T>();
    }

    // A registeror whose records are set before its creation callbacks run, as authored data
    // is.
    template <class R>
    static R* MakeRegisteror(std::vector<RegisterData> records, bool isActive = true,
                             const std::string& name = "Registeror") {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        object->SetActive(false);
        R* registeror = object->AddComponent<R>();
        registeror->m_Registers = std::move(records);
        registeror->m_IsActive = isActive;
        object->SetActive(true);
        return registeror;
    }

    static RegisterData Record(engine::Object* handler, int actionIndex, engine::Object* publisher,
                               int eventIndex) {
        RegisterData record;
        record.m_Action = handler;
        record.m_ActionIndex = actionIndex;
        record.m_Event = publisher;
        record.m_EventIndex = eventIndex;
        return record;
    }

    static void EndFrame() { Frames(1); }
};

}  // namespace wiring_test
