// Calling, and getting, the action published at a stored position with exactly typed arguments.
#include "framework/wiring/action_calling/action_call_utility.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/scene_object.h"
#include "tests/framework/wiring/wiring_test_support.h"

namespace wiring_test {
namespace {

using Kelm::Framework::GenericEventSystem::ActionCalling::ActionCallUtility;

// Actions: 0 Ping(), 1 Take(int), 2 Say(string), 3 Hold(Object*), 4 Six(int x6),
// 5 an action holding no delegate, 6 Nested(), 7 Fail().
class Callee : public EventableBehaviour {
  public:
    // Where Nested makes its own indexed call.
    ActionRegisterData m_Inner;

    // The position in this list is the index that callers store, so the order must match the enum
    // below. A new action belongs at the end, together with a new constant and a higher kCount.
    void AddActions(ActionList list) override {
        EventableBehaviour::AddActions(list);
        list.Add(engine::Bind<&Callee::Ping>(this));
        list.Add(engine::Bind<&Callee::Take>(this));
        list.Add(engine::Bind<&Callee::Say>(this));
        list.Add(engine::Bind<&Callee::Hold>(this));
        list.Add(engine::Bind<&Callee::Six>(this));
        // Its type is that of an action without arguments, so a lookup matches it, but there is no
        // delegate to run.
        list.Add(engine::MakeRc<CustomAction<>>(nullptr));
        // A counted object takes the place of a plain Bind so that Nested can tell whether the
        // action running it is still alive. Each collection creates a new one.
        list.Add(engine::MakeRc<CountedAction>(this));
        list.Add(engine::Bind<&Callee::Fail>(this));
    }

    void Ping() { Note("Ping"); }
    void Take(int value) { Note("Take " + engine::ToText(value)); }
    void Say(const std::string& text) { Note("Say " + text); }
    void Hold(engine::Object* object) { Note("Hold " + engine::ToText(object)); }
    // Six separate digits make any swapped or lost argument visible: 1 to 6 are noted as "Six
    // 123456".
    void Six(int a, int b, int c, int d, int e, int f) {
        Note("Six " + engine::ToText(a) + engine::ToText(b) + engine::ToText(c) +
             engine::ToText(d) + engine::ToText(e) + engine::ToText(f));
    }
    // Notes whether the action object that runs it is still held after the inner call.
    void Nested() {
        ActionCallUtility::Call(m_Inner);
        // Read after the inner call, since that call is what could release the running action; a
        // count of 0 would mean nobody held it.
        Note(m_NestedActions > 0 ? "Nested held" : "Nested released");
    }
    void Fail() { throw std::runtime_error("failed on purpose"); }

    int m_NestedActions = 0;  // live action objects over Nested

  private:
    // The name prefix keeps callees apart in the shared journal, as in "Outer.Ping" and
    // "Inner.Nested held".
    void Note(const std::string& what) { Journal().push_back(Name() + "." + what); }

    // The published action over Nested, counted while it lives.
    class CountedAction : public CustomAction<> {
      public:
        explicit CountedAction(Callee* owner)
            : CustomAction<>(engine::Bind<&Callee::Nested>(owner)), m_Owner(owner) {
            ++owner->m_NestedActions;
        }
        ~CountedAction() override {
            // An action may be released after its Callee is gone, so the owner is looked up again
            // before its count is touched.
            if (Callee* owner = m_Owner.Get())
                --owner->m_NestedActions;
        }

      private:
        engine::Ref<Callee> m_Owner;
    };
};

// Unscoped, so the constants convert to the int index without a cast. The values repeat the order
// in which AddActions adds the actions.
enum Ping {
    kPing = 0,
    kTake = 1,
    kSay = 2,
    kHold = 3,
    kSix = 4,
    kEmpty = 5,
    kNested = 6,
    kFail = 7
};
// One past the last valid index, 7, and so the first position that has no action.
constexpr int kCount = 8;

enum class Target { Callee, Plain, Destroyed, Unset };
// Nothing means that Call returns without effect and GetAction gives back an empty result.
enum class Outcome { Called, Nothing, InvalidCast };

struct CallCase {
    const char* name;
    Target target;
    int index;
    // Decides how a wrong type is treated: with true the call is skipped silently, with false it
    // throws InvalidCastException. A dead or unset target and an index out of range give Nothing
    // under either value.
    bool checkCast;
    Outcome outcome;
};

class NoArgumentCallTest : public WiringTest, public ::testing::WithParamInterface<CallCase> {
  protected:
    // Builds the stored reference for each kind of target. Unset leaves the switch and gets a null
    // target at the bottom.
    ActionRegisterData Data(Target target, int index) {
        switch (target) {
            case Target::Callee:
                return ActionRegisterData(Make<Callee>("Bell"), index);
            case Target::Plain:
                return ActionRegisterData(Make<Plain>("Rock"), index);
            // The reference is made while the callee is alive and goes stale afterwards, which
            // differs from a target that was null from the start. EndFrame has to follow Destroy
            // so that the object is really gone before the data is used.
            case Target::Destroyed: {
                ActionRegisterData data(Make<Callee>("Bell"), index);
                engine::Destroy(data.m_Action.Get());
                EndFrame();
                return data;
            }
            case Target::Unset:
                break;
        }
        return ActionRegisterData(nullptr, index);
    }
};

TEST_P(NoArgumentCallTest, CallsOnlyAnActionOfNoArgumentsAtALivePosition) {
    const CallCase& c = GetParam();
    const ActionRegisterData data = Data(c.target, c.index);

    // Call and GetAction are checked side by side, because both must judge the same position in
    // the same way.
    if (c.outcome == Outcome::InvalidCast) {
        EXPECT_THROW(ActionCallUtility::Call(data, c.checkCast), engine::InvalidCastException);
        EXPECT_THROW(ActionCallUtility::GetAction(data, c.checkCast), engine::InvalidCastException);
    } else {
        ActionCallUtility::Call(data, c.checkCast);
        const bool called = c.outcome == Outcome::Called;
        EXPECT_EQ(Journal(), called ? Lines{"Bell.Ping"} : Lines{});
        EXPECT_EQ(static_cast<bool>(ActionCallUtility::GetAction(data, c.checkCast)), called);
    }
    // A skipped call leaves no trace in the log either, and an exception goes to the caller
    // without being logged.
    EXPECT_TRUE(m_Log.Entries().empty());
}

// The rows pair most targets with checkCast on and off, so the cases where the flag matters stand
// out: a mismatched action and a target that is no handler. The row name becomes part of the test
// name, so gtest needs it to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    CheckCast, NoArgumentCallTest,
    ::testing::Values(
        CallCase{"Matching", Target::Callee, kPing, true, Outcome::Called},
        CallCase{"MatchingUnchecked", Target::Callee, kPing, false, Outcome::Called},
        CallCase{"OneArgumentAction", Target::Callee, kTake, true, Outcome::Nothing},
        CallCase{"OneArgumentActionUnchecked", Target::Callee, kTake, false, Outcome::InvalidCast},
        CallCase{"AtTheCount", Target::Callee, kCount, true, Outcome::Nothing},
        CallCase{"AtTheCountUnchecked", Target::Callee, kCount, false, Outcome::Nothing},
        CallCase{"Negative", Target::Callee, -1, false, Outcome::Nothing},
        CallCase{"NoHandler", Target::Plain, 0, true, Outcome::Nothing},
        CallCase{"NoHandlerUnchecked", Target::Plain, 0, false, Outcome::InvalidCast},
        CallCase{"Destroyed", Target::Destroyed, kPing, true, Outcome::Nothing},
        CallCase{"DestroyedUnchecked", Target::Destroyed, kPing, false, Outcome::Nothing},
        CallCase{"Unset", Target::Unset, kPing, false, Outcome::Nothing}),
    [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

// Arguments are matched by their deduced type, with none of the conversions a direct C++ call
// would make. Mismatches are skipped because checking is on by default, so only three of the six
// calls reach the journal.
TEST_F(WiringTest, ArgumentTypesMustBeTheActionsOwn) {
    auto* callee = Make<Callee>("Bell");
    auto* plain = Make<Plain>("Rock");
    const ActionRegisterData say(callee, kSay);

    ActionCallUtility::Call(say, std::string("hello"));
    ActionCallUtility::Call(say, "literal");        // a char pointer, not a string
    ActionCallUtility::Call(callee, kHold, plain);  // a Plain pointer, not an Object pointer
    // The cast changes only the static type, which is enough for a match; the object passed is the
    // same one as in the skipped call above.
    ActionCallUtility::Call(callee, kHold, static_cast<engine::Object*>(plain));
    // A float is not narrowed to the int parameter, so no "Take 2" appears.
    ActionCallUtility::Call(callee, kTake, 2.5f);
    ActionCallUtility::Call(callee, kTake, 3);

    EXPECT_EQ(Journal(),
              (Lines{"Bell.Say hello", "Bell.Hold Rock (wiring_test.Plain)", "Bell.Take 3"}));
    // The same call as the skipped one above, now unchecked, so the mismatch is thrown.
    EXPECT_THROW(ActionCallUtility::Call(say, "literal", false), engine::InvalidCastException);
    EXPECT_FALSE(ActionCallUtility::GetAction<const char*>(say));
    EXPECT_TRUE(ActionCallUtility::GetAction<std::string>(say));
}

TEST_F(WiringTest, SixArgumentsArriveInOrder) {
    auto* callee = Make<Callee>("Bell");
    ActionCallUtility::Call(ActionRegisterData(callee, kSix), 1, 2, 3, 4, 5, 6);
    // The final false is the checkCast flag and not a seventh argument; the action still receives
    // exactly six ints.
    ActionCallUtility::Call(callee, kSix, 6, 5, 4, 3, 2, 1, false);
    EXPECT_EQ(Journal(), (Lines{"Bell.Six 123456", "Bell.Six 654321"}));
}

TEST_F(WiringTest, AnActionHoldingNoDelegateIsMatchedButCallsNothing) {
    auto* callee = Make<Callee>("Bell");
    // Run unchecked so that a type mismatch would throw; getting through shows that the empty
    // action was matched and not skipped.
    EXPECT_NO_THROW(ActionCallUtility::Call(callee, kEmpty, false));
    EXPECT_TRUE(ActionCallUtility::GetAction(callee, kEmpty, false));
    EXPECT_TRUE(Journal().empty());
}

TEST_F(WiringTest, EveryCallCollectsNewButEqualActions) {
    auto* callee = Make<Callee>("Bell");
    const ActionRegisterData ping(callee, kPing);

    const auto first = ActionCallUtility::GetAction(ping);
    const auto second = ActionCallUtility::GetAction(ping);
    ASSERT_TRUE(first && second);
    // Both results are held at once, so different addresses prove two separate objects; Equals
    // compares them by what they call.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_TRUE(first->Equals(*second));

    ActionCallUtility::Call(ping);
    ActionCallUtility::Call(ping);
    EXPECT_EQ(Journal(), (Lines{"Bell.Ping", "Bell.Ping"}));
}

// The inner call empties and refills the shared list while the outer action runs; the outer
// call holds its own entry, which stays alive until the call returns.
TEST_F(WiringTest, ANestedCallRefillsTheSharedListUnderTheOuterCall) {
    auto* outer = Make<Callee>("Outer");
    auto* inner = Make<Callee>("Inner");
    outer->m_Inner = ActionRegisterData(inner, kTake);  // a no-argument call: skipped
    // Pointing at Ping ends the chain, so the nested calls cannot go on without end.
    inner->m_Inner = ActionRegisterData(outer, kPing);

    ActionCallUtility::Call(ActionRegisterData(outer, kNested));
    ActionCallUtility::Call(ActionRegisterData(inner, kNested));
    outer->m_Inner = ActionRegisterData(inner, kNested);
    // Now two levels deep: Outer.Nested calls Inner.Nested, which calls Outer.Ping. Nested writes
    // its note after its inner call, so the entries appear from the innermost outwards: Ping, then
    // Inner, then Outer.
    ActionCallUtility::Call(ActionRegisterData(outer, kNested));

    EXPECT_EQ(Journal(), (Lines{"Outer.Nested held", "Outer.Ping", "Inner.Nested held",
                                "Outer.Ping", "Inner.Nested held", "Outer.Nested held"}));
}

TEST_F(WiringTest, AFailureOfTheCalledActionReachesTheCaller) {
    auto* callee = Make<Callee>("Bell");
    // The exception keeps its own type on the way out, neither wrapped nor turned into a log
    // entry.
    EXPECT_THROW(ActionCallUtility::Call(callee, kFail), std::runtime_error);
    // The next call starts from a fresh collection.
    ActionCallUtility::Call(callee, kPing);
    EXPECT_EQ(Journal(), (Lines{"Bell.Ping"}));
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(WiringTest, AGotActionCallsThePublishersMethod) {
    auto* callee = Make<Callee>("Bell");
    const auto take = ActionCallUtility::GetAction<int>(ActionRegisterData(callee, kTake));
    ASSERT_TRUE(take);
    // The action stays usable after GetAction has returned; its delegate is called directly, with
    // no further lookup by index.
    take->Action()(11);
    EXPECT_EQ(Journal(), (Lines{"Bell.Take 11"}));
    // An int action is no match for float: the checked lookup gives an empty result and the
    // unchecked one throws, just as Call does.
    EXPECT_FALSE(ActionCallUtility::GetAction<float>(callee, kTake));
    EXPECT_THROW(ActionCallUtility::GetAction<float>(callee, kTake, false),
                 engine::InvalidCastException);
}

}  // namespace
}  // namespace wiring_test
