#pragma once
// Scenes for the ready-made event components, authored as a designer would: components with
// their fields set before their creation callbacks run, and one registeror holding the wiring
// records made last. Handlers write what they were called with into the engine test journal.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/values/value_interfaces.h"
#include "framework/wiring/registration/event_registeror.h"
#include "framework/wiring/registration/register_data.h"
#include "tests/framework/wiring/wiring_test_support.h"

namespace extensions_test {

using namespace Kelm::Framework::GenericEventSystem;
using engine_test::Journal;
using engine_test::Lines;
using wiring_test::Handler;
using wiring_test::Plain;
using wiring_test::Publisher;

// Positions published by the shared test publisher and handler.
inline constexpr int kOnValue = 0;  // Publisher: OnValue(int)
inline constexpr int kOnPing = 1;   // Publisher: OnPing()
inline constexpr int kOnPair = 2;   // Publisher: OnPair(int, float)
inline constexpr int kPing = 0;     // Handler: Ping()
inline constexpr int kTake = 1;     // Handler: Take(int)

// Actions: [0] Ping, journaled as "<name> <frame number>", [1] Take(float) as
// "<name> <value>", [2] TakeBool(bool) as "<name> <value>".
class Stamp : public EventableBehaviour {
  public:
    void AddActions(ActionList list) override {
        EventableBehaviour::AddActions(list);
        list.Add(engine::Bind<&Stamp::Ping>(this));
        list.Add(engine::Bind<&Stamp::Take>(this));
        list.Add(engine::Bind<&Stamp::TakeBool>(this));
    }
    void Ping() { Journal().push_back(Name() + " " + engine::ToText(engine::Time::FrameCount())); }
    void Take(float value) { Journal().push_back(Name() + " " + engine::ToText(value)); }
    void TakeBool(bool value) { Journal().push_back(Name() + " " + engine::ToText(value)); }
};

// A panel of buttons that raise events of the argument kinds the components' actions take:
// [0] OnPress(), [1] OnBool(bool), [2] OnFloat(float), [3] OnComponent(Component*),
// [4] OnComponentBool(Component*, bool).
class Switchboard : public EventableBehaviour {
  public:
    CustomEvent<> OnPress;
    CustomEvent<bool> OnBool;
    CustomEvent<float> OnFloat;
    CustomEvent<engine::Component*> OnComponent;
    CustomEvent<engine::Component*, bool> OnComponentBool;

    void AddEvents(EventList list) override {
        EventableBehaviour::AddEvents(list);
        list.Add(&OnPress);
        list.Add(&OnBool);
        list.Add(&OnFloat);
        list.Add(&OnComponent);
        list.Add(&OnComponentBool);
    }
};
inline constexpr int kOnPress = 0;
inline constexpr int kOnBool = 1;
inline constexpr int kOnFloat = 2;
inline constexpr int kOnComponent = 3;
inline constexpr int kOnComponentBool = 4;

// A bool value getter whose reads are journaled as "<name>.Read".
class Flag : public engine::Behaviour, public Kelm::Framework::Values::IValueGetter<bool> {
  public:
    bool GetValue() const override {
        Journal().push_back(Name() + ".Read");
        return m_Value;
    }
    bool m_Value = false;
};

class ExtensionsTest : public wiring_test::WiringTest {
  protected:
    // A component on a new object; `author` sets its fields before its creation callbacks run.
    template <class T, class F>
    static T* Author(const std::string& name, F&& author) {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        object->SetActive(false);
        T* component = object->AddComponent<T>();
        author(*component);
        object->SetActive(true);
        return component;
    }
    template <class T>
    static T* Author(const std::string& name) {
        return Author<T>(name, [](T&) {});
    }

    // One record: when event `eventIndex` of `from` is raised, call action `actionIndex` of `to`.
    static RegisterData Link(engine::Object* from, int eventIndex, engine::Object* to,
                             int actionIndex) {
        return Record(to, actionIndex, from, eventIndex);
    }
    // The scene's wiring, registered on creation.
    static void Wire(std::vector<RegisterData> records) {
        MakeRegisteror<AwakeeEventRegisteror>(std::move(records), true, "Wiring");
    }

    static ActionRegisterData Call(engine::Object* handler, int actionIndex) {
        return ActionRegisterData(handler, actionIndex);
    }
    static EventRegisterData On(engine::Object* publisher, int eventIndex) {
        return EventRegisterData(publisher, eventIndex);
    }

    // Frames of the given real lengths, in order.
    static void Steps(const std::vector<float>& lengths) {
        for (float length : lengths)
            engine::PlayerLoop::Step(length);
    }

    // The error lines of the log, in order.
    std::vector<std::string> Errors() const {
        std::vector<std::string> lines;
        for (const auto& entry : m_Log.Entries())
            if (entry.level == engine::LogLevel::Error)
                lines.push_back(entry.message);
        return lines;
    }
};

}  // namespace extensions_test
