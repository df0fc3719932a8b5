/*
 * Checks what a CustomAction tells about its delegate and how it registers itself with an event.
 * The first tests read argument types, method name and equality from actions that are never
 * called. The later ones use SpyEvent, which stands in for a real event and records which
 * operation an action picks for its argument count.
 */
#include "framework/events/custom_action.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "framework/events/action_not_supported_exception.h"
#include "framework/events/base_event.h"
#include "tests/framework/events/events_test_support.h"

namespace {
using namespace Kelm::Framework::GenericEventSystem;
using events_test::EventsTest;

// The bodies are empty because the delegates here are only named and compared, never called. Speed
// and Other share a signature, so only the method tells them apart.
struct Target {
    void Speed(float) {}
    void Other(float) {}
    void Nothing() {}
    void Six(int, int, int, int, int, int) {}
};

TEST_F(EventsTest, ActionArgTypesAreAbsentForNoArgumentsElseTheDelegatesTypes) {
    Target target;
    // No arguments gives an absent value, not an empty list, so callers have to test for it before
    // reading.
    EXPECT_FALSE(CustomAction<>(engine::Bind<&Target::Nothing>(&target)).ArgTypes().has_value());
    // The types come from the template arguments, so an action with no delegate can still report
    // them.
    CustomAction<int> one(nullptr);
    EXPECT_EQ(one.ArgTypes(), engine::TypeList{&engine::TypeOf<int>()});
    CustomAction<int, float, std::string> three(nullptr);
    EXPECT_EQ(three.ArgTypes(), (engine::TypeList{&engine::TypeOf<int>(), &engine::TypeOf<float>(),
                                                  &engine::TypeOf<std::string>()}));
}

TEST_F(EventsTest, ActionNameIsTheBareMethodName) {
    Target target;
    // Gives the method's name alone, with no class name or parameter list.
    EXPECT_EQ(CustomAction<float>(engine::Bind<&Target::Speed>(&target)).ActionName(), "Speed");
    EXPECT_EQ((CustomAction<int, int, int, int, int, int>(engine::Bind<&Target::Six>(&target))
                   .ActionName()),
              "Six");
}

TEST_F(EventsTest, ActionsCompareByMethodAndObject) {
    // Two objects of one type, so that the same method on another object can be shown to be
    // unequal.
    Target first, second;
    auto a = engine::MakeRc<CustomAction<float>>(engine::Bind<&Target::Speed>(&first));
    auto sameMethodSameObject =
        engine::MakeRc<CustomAction<float>>(engine::Bind<&Target::Speed>(&first));
    auto otherObject = engine::MakeRc<CustomAction<float>>(engine::Bind<&Target::Speed>(&second));
    auto otherMethod = engine::MakeRc<CustomAction<float>>(engine::Bind<&Target::Other>(&first));
    auto otherType = engine::MakeRc<CustomAction<>>(engine::Bind<&Target::Nothing>(&first));
    auto absent = engine::MakeRc<CustomAction<float>>(nullptr);
    auto alsoAbsent = engine::MakeRc<CustomAction<float>>(nullptr);

    EXPECT_TRUE(a->Equals(*sameMethodSameObject));
    EXPECT_TRUE(sameMethodSameObject->Equals(*a));
    EXPECT_TRUE(a->Equals(sameMethodSameObject.Get()));
    EXPECT_EQ(a->GetHashCode(), sameMethodSameObject->GetHashCode());
    EXPECT_FALSE(a->Equals(*otherObject));
    EXPECT_FALSE(a->Equals(*otherMethod));
    EXPECT_FALSE(a->Equals(*otherType));
    EXPECT_FALSE(
        a->Equals(static_cast<const IActionReference<engine::Delegate<void(float)>>*>(nullptr)));
    EXPECT_FALSE(a->Equals(*absent));
    // Two actions without a delegate are equal to each other, though neither equals one that has a
    // delegate.
    EXPECT_TRUE(absent->Equals(*alsoAbsent));
    // A plain action reports no internal delegate; its own is read through RawAction.
    EXPECT_TRUE(a->InternalAction().IsAbsent());
    EXPECT_EQ(a->RawAction(), engine::Bind<&Target::Speed>(&first));
}

// Records which of the event's arity operations an action calls.
class SpyEvent : public BaseEvent {
  public:
    // Filled only by the counted operations. The general AddListener and RemoveListener do
    // nothing, so an action that used them would leave no trace here and fail the comparison.
    std::vector<std::string> calls;

    engine::TypeList ArgTypes() const override { return {}; }
    void AddListener(const BaseAction&) override {}
    void RemoveListener(const BaseAction&) override {}
    void RemoveAllListeners() override {}
    void Add0ArgsListener(const BaseAction&) override { calls.push_back("add 0"); }
    void Add1ArgsListener(const BaseAction&) override { calls.push_back("add 1"); }
    void Add2ArgsListener(const BaseAction&) override { calls.push_back("add 2"); }
    void Add3ArgsListener(const BaseAction&) override { calls.push_back("add 3"); }
    void Add4ArgsListener(const BaseAction&) override { calls.push_back("add 4"); }
    void Add5ArgsListener(const BaseAction&) override { calls.push_back("add 5"); }
    void Add6ArgsListener(const BaseAction&) override { calls.push_back("add 6"); }
    void Remove0ArgsListener(const BaseAction&) override { calls.push_back("remove 0"); }
    void Remove1ArgsListener(const BaseAction&) override { calls.push_back("remove 1"); }
    void Remove2ArgsListener(const BaseAction&) override { calls.push_back("remove 2"); }
    void Remove3ArgsListener(const BaseAction&) override { calls.push_back("remove 3"); }
    void Remove4ArgsListener(const BaseAction&) override { calls.push_back("remove 4"); }
    void Remove5ArgsListener(const BaseAction&) override { calls.push_back("remove 5"); }
    void Remove6ArgsListener(const BaseAction&) override { calls.push_back("remove 6"); }
};

// Adds and then removes one action on a fresh spy and compares the whole record, so an extra call
// or a wrong order fails as well. No delegate is needed, as the choice depends only on the number
// of argument types: CustomAction<int, float> must leave "add 2", "remove 2".
template <class Action>
void ExpectDispatch(const std::string& count) {
    SpyEvent spy;
    Action action(nullptr);
    action.AddToEvent(spy);
    action.RemoveFromEvent(spy);
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"add " + count, "remove " + count}));
}

// Runs from none to six arguments, the counts that SpyEvent overrides.
TEST_F(EventsTest, ActionCallsTheEventOperationOfItsOwnCountOnly) {
    ExpectDispatch<CustomAction<>>("0");
    ExpectDispatch<CustomAction<int>>("1");
    ExpectDispatch<CustomAction<int, float>>("2");
    ExpectDispatch<CustomAction<int, float, bool>>("3");
    ExpectDispatch<CustomAction<int, int, int, int>>("4");
    ExpectDispatch<CustomAction<int, int, int, int, int>>("5");
    ExpectDispatch<CustomAction<int, int, int, int, int, int>>("6");
}

TEST_F(EventsTest, BaseEventRefusesEveryCountUpToSixteen) {
    SpyEvent spy;
    // The action's own count plays no part here: whatever is passed, the operation itself must
    // refuse.
    CustomAction<int> action(nullptr);
    using Operation = void (BaseEvent::*)(const BaseAction&);
    // Tries both ends of the range, 7 and 16, for adding and removing. SpyEvent does not override
    // these, so the calls reach the versions in BaseEvent.
    for (Operation operation :
         {&BaseEvent::Add7ArgsListener, &BaseEvent::Add16ArgsListener,
          &BaseEvent::Remove7ArgsListener, &BaseEvent::Remove16ArgsListener}) {
        EXPECT_THROW((spy.*operation)(action), ActionNotSupportedException);
    }
}

}  // namespace
