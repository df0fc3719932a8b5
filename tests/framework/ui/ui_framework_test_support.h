#pragma once
// The UI framework tests: a fresh engine per case, an overlay canvas on the default screen
// (1080 x 1920, world x and y are pixels), taps fed as a person makes them, and wiring records
// set as a designer authors them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "framework/events/multiple_event.h"
#include "framework/wiring/registration/event_registeror.h"
#include "tests/engine/engine_test_fixture.h"
#include "tests/engine/ui/ui_test_support.h"

namespace ui_test {

using engine_test::Lines;
using engine_test::MakeButton;
using engine_test::MakeCanvas;
using engine_test::MakeImage;
using engine_test::MakeRect;
using engine_test::ScreenCentre;

class UITest : public engine_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_Canvas = MakeCanvas("Canvas");
    }
    // A press and a release over the element's centre, then one frame.
    void Tap(const engine::Component* element) {
        engine::Input::Tap(ScreenCentre(element));
        Frames(1);
    }
    // Authored wiring: event `eventIndex` of `publisher` calls action `actionIndex` of `handler`,
    // connected when the registeror wakes.
    static void Wire(engine::Object* publisher, int eventIndex, engine::Object* handler,
                     int actionIndex) {
        using Kelm::Framework::GenericEventSystem::AwakeeEventRegisteror;
        using Kelm::Framework::GenericEventSystem::RegisterData;
        engine::SceneObject* object = engine::SceneObject::Create("Wiring");
        object->SetActive(false);
        auto* registeror = object->AddComponent<AwakeeEventRegisteror>();
        RegisterData record;
        record.m_Action = handler;
        record.m_ActionIndex = actionIndex;
        record.m_Event = publisher;
        record.m_EventIndex = eventIndex;
        registeror->m_Registers.push_back(record);
        object->SetActive(true);
    }
    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : m_Log.Entries())
            if (entry.level == engine::LogLevel::Error)
                lines.push_back(entry.message);
        return lines;
    }

    engine::Canvas* m_Canvas = nullptr;
};

// Counts calls of its actions and notices; publishes [0] Note.
class Counter : public engine::Behaviour,
                public Kelm::Framework::GenericEventSystem::IMultipleEventHandler {
  public:
    void Note() { ++count; }
    void AddActions(Kelm::Framework::GenericEventSystem::ActionList list) override {
        list.Add(engine::Bind<&Counter::Note>(this));
    }
    void AddOnDestroy(const DestroyHandler&) override {}
    void RemoveOnDestroy(const DestroyHandler&) override {}
    int count = 0;
};

}  // namespace ui_test
