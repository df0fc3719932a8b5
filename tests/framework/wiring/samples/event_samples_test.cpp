// The event samples: the logging module wired to raised events, with its exact log lines.
#include "framework/wiring/samples/event_samples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "tests/framework/wiring/extensions/extensions_test_support.h"

namespace extensions_test {
namespace {

using Test::ModuleFirst;
using Test::ModuleSecond;
using Test::SampleBase;
using Test::SampleDerived;

// Events: [0] OnNoArg, [1] OnIntFloat(int, float), [2] OnBase(SampleBase*),
// [3] OnDerived(SampleDerived*).
class SamplePublisher : public EventableBehaviour {
  public:
    CustomEvent<> OnNoArg;
    CustomEvent<int, float> OnIntFloat;
    CustomEvent<SampleBase*> OnBase;
    CustomEvent<SampleDerived*> OnDerived;
    // The position in the list is the index that a Link names, so the order of these calls has to
    // match the numbers used in the tests.
    void AddEvents(EventList list) override {
        list.Add(&OnNoArg);
        list.Add(&OnIntFloat);
        list.Add(&OnBase);
        list.Add(&OnDerived);
    }
};

class EventSamplesTest : public ExtensionsTest {
  protected:
    // Keeps the Info messages in the order they were logged and leaves out the other levels, so a
    // refused registration does not show up here; tests look at Errors() for that.
    std::vector<std::string> Infos() const {
        std::vector<std::string> lines;
        for (const auto& entry : m_Log.Entries())
            if (entry.level == engine::LogLevel::Info)
                lines.push_back(entry.message);
        return lines;
    }
};

TEST_F(EventSamplesTest, ModuleSecondLogsWhatItsWiredActionsReceive) {
    auto* publisher = Make<SamplePublisher>("Publisher");
    auto* module = Make<ModuleSecond>("ModuleSecond");
    // OnIntFloat is linked twice: to action 1, which takes its arguments, and to action 0, which
    // takes none. One Invoke(7, 3.5f) therefore gives two lines, and the expected order has the
    // NoArg line first although its link is the last one.
    Wire({Link(publisher, 0, module, 0), Link(publisher, 1, module, 1),
          Link(publisher, 2, module, 2), Link(publisher, 3, module, 3),
          Link(publisher, 1, module, 0)});

    SampleBase base;
    SampleDerived derived;
    publisher->OnNoArg.Invoke();
    publisher->OnIntFloat.Invoke(7, 3.5f);
    publisher->OnBase.Invoke(&base);
    // The event is typed SampleBase*, but the text comes from the object behind the pointer, so
    // this prints Sample Derived.
    publisher->OnBase.Invoke(&derived);
    publisher->OnDerived.Invoke(&derived);
    publisher->OnDerived.Invoke(nullptr);
    EXPECT_EQ(Infos(), (std::vector<std::string>{
                           "NoArg Action called",
                           "NoArg Action called",
                           "IntFloat Action called, int value: 7, float value: 3.5",
                           "SampleBase Action called, ToString: Sample Base",
                           "SampleBase Action called, ToString: Sample Derived",
                           "SampleDerived Action called, ToString: Sample Derived",
                           "SampleDerived Action called, ToString: null",
                       }));
}

TEST_F(EventSamplesTest, AnEventOfTheDerivedSampleDoesNotReachTheBaseAction) {
    auto* publisher = Make<SamplePublisher>("Publisher");
    auto* module = Make<ModuleSecond>("ModuleSecond");
    // Event 3 passes a SampleDerived* and action 2 takes a SampleBase*. C++ would convert that
    // pointer implicitly; the registration does not.
    Wire({Link(publisher, 3, module, 2)});
    // Argument types must be the same, not compatible: the registration is refused and logged.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("was failed by exception"), std::string::npos) << Errors()[0];
    SampleDerived derived;
    publisher->OnDerived.Invoke(&derived);
    // The refused link left no subscription behind, so the raise above logs nothing.
    EXPECT_TRUE(Infos().empty());
}

// The sample scene: three buttons on the first module, whose events are wired to the second's
// actions in order.
TEST_F(EventSamplesTest, TheSampleButtonsReachTheLoggingModule) {
    engine::Button* noArg = Make<engine::Button>("NoArgButton");
    engine::Button* intFloat = Make<engine::Button>("IntFloatButton");
    engine::Button* derived = Make<engine::Button>("SampleDerivedButton");
    auto* first = Author<ModuleFirst>("ModuleFirst", [&](ModuleFirst& m) {
        m.m_NoArgButton = noArg;
        m.m_IntFloatButton = intFloat;
        m.m_SampleDerivedButton = derived;
    });
    auto* second = Make<ModuleSecond>("ModuleSecond");
    // The third event carries a derived sample and so goes to action 3; action 2 takes the base
    // type and would be refused, as in the test above.
    Wire({Link(first, 0, second, 0), Link(first, 1, second, 1), Link(first, 2, second, 3)});

    // The clicks come in another order than the links, so the log must follow the clicks.
    // PerformClick passes no arguments: 7 and 3.5 are supplied by the first module.
    intFloat->PerformClick();
    noArg->PerformClick();
    derived->PerformClick();
    EXPECT_EQ(Infos(), (std::vector<std::string>{
                           "IntFloat Action called, int value: 7, float value: 3.5",
                           "NoArg Action called",
                           "SampleDerived Action called, ToString: Sample Derived",
                       }));
}

TEST_F(EventSamplesTest, AnUnsetSampleButtonIsReportedAndTheOthersStillWork) {
    engine::Button* intFloat = Make<engine::Button>("IntFloatButton");
    auto* first =
        Author<ModuleFirst>("ModuleFirst", [&](ModuleFirst& m) { m.m_IntFloatButton = intFloat; });
    auto* second = Make<ModuleSecond>("ModuleSecond");
    Wire({Link(first, 1, second, 1)});
    intFloat->PerformClick();
    // One error for each of the two buttons left unset. The event of the button that is set keeps
    // its index 1 even so, which the link above relies on.
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Infos(),
              (std::vector<std::string>{"IntFloat Action called, int value: 7, float value: 3.5"}));
}

}  // namespace
}  // namespace extensions_test
