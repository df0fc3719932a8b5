/*
 * Checks that an event accepts actions taking fewer arguments than it raises, by wrapping them in
 * converters that pass on the leading ones. Recorder and Mixed write down what their methods
 * receive, so each test adds actions, raises the event and compares the record. Removal is tested
 * with freshly made actions, which works only if converters compare by count, method and object
 * and not by identity. The last tests cover actions that hold no delegate.
 */
#include "framework/events/action_converter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "framework/events/custom_action.h"
#include "framework/events/custom_event.h"
#include "tests/framework/events/events_test_support.h"

namespace {
using namespace Kelm::Framework::GenericEventSystem;
using events_test::EventsTest;

// Records the arguments of every call, whatever their count.
struct Recorder {
    // One inner list per call, so a call without arguments still shows up as an empty entry and
    // can be counted.
    std::vector<std::vector<int>> calls;
    void Take0() { calls.push_back({}); }
    void Take1(int a) { calls.push_back({a}); }
    void Take2(int a, int b) { calls.push_back({a, b}); }
    void Take3(int a, int b, int c) { calls.push_back({a, b, c}); }
    void Take4(int a, int b, int c, int d) { calls.push_back({a, b, c, d}); }
    void Take5(int a, int b, int c, int d, int e) { calls.push_back({a, b, c, d, e}); }
    void Take6(int a, int b, int c, int d, int e, int f) { calls.push_back({a, b, c, d, e, f}); }
};

// Picks the Recorder method with K parameters. The branches return different delegate types, so
// they must be chosen by if constexpr; an ordinary if would give the auto return type conflicting
// deductions.
template <size_t K>
auto Take(Recorder* recorder) {
    if constexpr (K == 0)
        return engine::Bind<&Recorder::Take0>(recorder);
    else if constexpr (K == 1)
        return engine::Bind<&Recorder::Take1>(recorder);
    else if constexpr (K == 2)
        return engine::Bind<&Recorder::Take2>(recorder);
    else if constexpr (K == 3)
        return engine::Bind<&Recorder::Take3>(recorder);
    else if constexpr (K == 4)
        return engine::Bind<&Recorder::Take4>(recorder);
    else if constexpr (K == 5)
        return engine::Bind<&Recorder::Take5>(recorder);
    else
        return engine::Bind<&Recorder::Take6>(recorder);
}

// Ignores its number and yields T, which lets an index pack be expanded into a list of equal
// types: indices 0, 1, 2 with int give int, int, int.
template <size_t, class T>
using Same = T;

// Recovers the argument types from a delegate type, so CheckArity can name the matching
// CustomAction. The general form has no body, so using it with anything but a delegate does not
// compile.
template <class Delegate>
struct ActionOf;
template <class... A>
struct ActionOf<engine::Delegate<void(A...)>> {
    using type = CustomAction<A...>;
};

// An event of N int arguments with a listener of K arguments: raised with 1..N, the listener
// gets 1..K; removed through an action of K arguments, it is gone.
template <size_t K, size_t... I>
void CheckArity(std::index_sequence<I...>) {
    CustomEvent<Same<I, int>...> event;
    Recorder recorder;
    auto delegate = Take<K>(&recorder);
    using Action = typename ActionOf<decltype(delegate)>::type;
    // The temporary handle goes away at the end of this statement, so the raise below depends on
    // the event keeping what it needs by itself.
    event.AddListener(*engine::MakeRc<Action>(delegate));
    // Indices start at 0, hence the + 1: an event of three arguments is raised with 1, 2, 3, and a
    // listener with K = 2 must record {1, 2}.
    event.Invoke(static_cast<int>(I + 1)...);
    std::vector<int> expected;
    for (size_t k = 1; k <= K; ++k)
        expected.push_back(static_cast<int>(k));
    // Has to stop here on failure, since the next line reads calls[0]. It leaves only this one
    // combination; the others still run, and the message tells which N and K failed.
    ASSERT_EQ(recorder.calls.size(), 1u) << "N=" << sizeof...(I) << " K=" << K;
    EXPECT_EQ(recorder.calls[0], expected) << "N=" << sizeof...(I) << " K=" << K;
    // Builds a second action over an equal delegate, so the removal has to find the listener by
    // equality. The raise after it must leave the count at 1.
    event.RemoveListener(*engine::MakeRc<Action>(Take<K>(&recorder)));
    event.Invoke(static_cast<int>(I + 1)...);
    EXPECT_EQ(recorder.calls.size(), 1u) << "N=" << sizeof...(I) << " K=" << K;
}

// Runs CheckArity once for each K in the pack, in order, against an event of N arguments.
// CheckAllArities<2> with the indices 0, 1, 2 checks listeners of none, one and two arguments.
template <size_t N, size_t... K>
void CheckAllArities(std::index_sequence<K...>) {
    (CheckArity<K>(std::make_index_sequence<N>()), ...);
}

// The sequence is one longer than the event's count, so K runs from 0 to N inclusive. The case K =
// N covers an action that needs no shortening.
TEST_F(EventsTest, EveryArityUpToTheEventsOwnGetsTheFirstArguments) {
    CheckAllArities<1>(std::make_index_sequence<2>());
    CheckAllArities<2>(std::make_index_sequence<3>());
    CheckAllArities<3>(std::make_index_sequence<4>());
    CheckAllArities<4>(std::make_index_sequence<5>());
    CheckAllArities<5>(std::make_index_sequence<6>());
    CheckAllArities<6>(std::make_index_sequence<7>());
}

// Journals each call as text, which shows both the order of the calls and the values passed. Int
// and OtherInt share a signature, so they can tell a comparison by method from one by argument
// types.
struct Mixed {
    std::vector<std::string> calls;
    void None() { calls.push_back("none"); }
    void Int(int a) { calls.push_back("int " + std::to_string(a)); }
    void IntFloat(int a, float b) {
        calls.push_back("int float " + std::to_string(a) + " " + engine::ToText(b));
    }
    void OtherInt(int a) { calls.push_back("other " + std::to_string(a)); }
};

TEST_F(EventsTest, MixedArityListenersAreCalledNewestFirstWithTheirArguments) {
    Mixed mixed;
    CustomEvent<int, float> event;
    event.AddListener(*engine::MakeRc<CustomAction<>>(engine::Bind<&Mixed::None>(&mixed)));
    event.AddListener(*engine::MakeRc<CustomAction<int>>(engine::Bind<&Mixed::Int>(&mixed)));
    event.AddListener(
        *engine::MakeRc<CustomAction<int, float>>(engine::Bind<&Mixed::IntFloat>(&mixed)));
    event.Invoke(3, 0.5f);
    // The last listener added comes first, so the expected list is the reverse of the order of
    // adding.
    EXPECT_EQ(mixed.calls, (std::vector<std::string>{"int float 3 0.5", "int 3", "none"}));
}

TEST_F(EventsTest, RemovingThroughAnActionPassesOverConvertersOfOtherCounts) {
    Mixed mixed;
    CustomEvent<int, float> event;
    event.AddListener(*engine::MakeRc<CustomAction<>>(engine::Bind<&Mixed::None>(&mixed)));
    event.AddListener(*engine::MakeRc<CustomAction<int>>(engine::Bind<&Mixed::Int>(&mixed)));
    // The one-argument converter was added later and stays in the event. Removing the action
    // without arguments must get past it, take out its own match and log nothing.
    event.RemoveListener(*engine::MakeRc<CustomAction<>>(engine::Bind<&Mixed::None>(&mixed)));
    event.Invoke(4, 1.0f);
    EXPECT_EQ(mixed.calls, (std::vector<std::string>{"int 4"}));
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(EventsTest, ConverterIsRemovedOnlyThroughItsOwnCountOverAnEqualDelegate) {
    Mixed mixed;
    CustomEvent<int, float> event;
    auto intAction = engine::MakeRc<CustomAction<int>>(engine::Bind<&Mixed::Int>(&mixed));
    event.AddListener(*intAction);
    // None of these is equal to the stored converter.
    event.RemoveListener(
        *engine::MakeRc<CustomAction<int, float>>(engine::Bind<&Mixed::IntFloat>(&mixed)));
    event.RemoveListener(
        *engine::MakeRc<CustomAction<int>>(engine::Bind<&Mixed::OtherInt>(&mixed)));
    event.RemoveListener(*engine::MakeRc<CustomAction<>>(engine::Bind<&Mixed::None>(&mixed)));
    event.Invoke(1, 0.0f);
    EXPECT_EQ(mixed.calls, (std::vector<std::string>{"int 1"}));
    // A fresh action of the same count over an equal delegate is.
    event.RemoveListener(*engine::MakeRc<CustomAction<int>>(engine::Bind<&Mixed::Int>(&mixed)));
    event.Invoke(2, 0.0f);
    EXPECT_EQ(mixed.calls, (std::vector<std::string>{"int 1"}));
}

TEST_F(EventsTest, SameFewerArgumentActionTwiceIsRemovedOneAtATime) {
    Mixed mixed;
    CustomEvent<int> event;
    auto none = engine::MakeRc<CustomAction<>>(engine::Bind<&Mixed::None>(&mixed));
    event.AddListener(*none);
    // Adding the same action again stores a second entry. The first raise makes 2 calls, one
    // removal takes away a single entry, and the second raise adds 1 more for a total of 3.
    event.AddListener(*none);
    event.Invoke(0);
    EXPECT_EQ(mixed.calls.size(), 2u);
    event.RemoveListener(*none);
    event.Invoke(0);
    EXPECT_EQ(mixed.calls.size(), 3u);
}

// Sets a converter beside a twin, a converter of another count and plain actions with the event's
// full signature. Equality must hold only for the twin, and the mixed pairs are compared from both
// sides where a one-sided check could hide a difference.
TEST_F(EventsTest, ConverterAndPlainActionOverOneMethodAreUnequalBothWays) {
    Mixed mixed;
    using Pair = engine::Delegate<void(int, float)>;
    auto converter =
        engine::MakeRc<ActionConverter1Args<int, float>>(engine::Bind<&Mixed::Int>(&mixed));
    auto sameConverter =
        engine::MakeRc<ActionConverter1Args<int, float>>(engine::Bind<&Mixed::Int>(&mixed));
    auto otherCount =
        engine::MakeRc<ActionConverter0Args<int, float>>(engine::Bind<&Mixed::None>(&mixed));
    auto plain = engine::MakeRc<CustomAction<int, float>>(engine::Bind<&Mixed::IntFloat>(&mixed));
    // Wraps the very delegate that the converter hands to the event, so only the kind of action
    // differs.
    auto plainOverAdapter = engine::MakeRc<CustomAction<int, float>>(converter->Action());

    EXPECT_TRUE(converter->Equals(sameConverter.Get()));
    EXPECT_EQ(converter->GetHashCode(), sameConverter->GetHashCode());
    EXPECT_FALSE(converter->Equals(otherCount.Get()));
    EXPECT_FALSE(otherCount->Equals(converter.Get()));
    // The typed null goes through the pointer form of Equals, which must answer false without
    // reading it.
    EXPECT_FALSE(converter->Equals(static_cast<const IActionReference<Pair>*>(nullptr)));
    // A plain action over the adapter's own delegate still is not the converter.
    EXPECT_FALSE(converter->Equals(plainOverAdapter.Get()));
    EXPECT_FALSE(plain->Equals(converter.Get()));
    EXPECT_FALSE(converter->Equals(plain.Get()));
    // Each converter makes its own adapter.
    EXPECT_NE(converter->Action(), sameConverter->Action());
    EXPECT_EQ(converter->InternalAction(), engine::Bind<&Mixed::Int>(&mixed));
}

// The converter's constructor refuses an absent delegate with its own full name.
template <class Converter>
std::string NullConverterMessage() {
    try {
        // Braces are needed here: with parentheses this would declare a function instead of
        // building a converter. The default-made delegate is the absent one.
        Converter converter{typename Converter::InternalActionType()};
    } catch (const engine::ArgumentNullException& failure) {
        // ParamName holds the whole sentence about the null action, not just a parameter's name.
        return failure.ParamName();
    }
    // Reached when the constructor accepts the absent delegate; the text then makes the comparison
    // in the calling test fail readably.
    return "no exception";
}

// The name lists all of the event's argument types, not just those passed on, so
// ActionConverter2Args appears with three of them. std::string is written as string.
TEST_F(EventsTest, ConverterWithoutDelegateFailsNamingItsClass) {
    const std::string prefix = "The internal action of Kelm.Framework.GenericEventSystem.";
    EXPECT_EQ((NullConverterMessage<ActionConverter0Args<int, float>>()),
              prefix + "ActionConverter0Args<int, float> can not be null");
    EXPECT_EQ((NullConverterMessage<ActionConverter2Args<int, float, bool>>()),
              prefix + "ActionConverter2Args<int, float, bool> can not be null");
    EXPECT_EQ((NullConverterMessage<ActionConverter5Args<int, int, int, int, int, std::string>>()),
              prefix + "ActionConverter5Args<int, int, int, int, int, string> can not be null");
}

TEST_F(EventsTest, FewerArgumentActionWithoutDelegateFailsWithTheConvertersError) {
    Mixed mixed;
    CustomEvent<int, float> event;
    event.AddListener(engine::Bind<&Mixed::IntFloat>(&mixed));
    // An action without a delegate can be made; the error comes only when it is added to or
    // removed from an event with more arguments.
    auto empty = engine::MakeRc<CustomAction<>>(nullptr);
    const std::string expected =
        "Value cannot be null. (Parameter 'The internal action of "
        "Kelm.Framework.GenericEventSystem.ActionConverter0Args<int, float> can not be null')";
    for (bool adding : {true, false}) {
        try {
            if (adding)
                event.AddListener(*empty);
            else
                event.RemoveListener(*empty);
            // Without this, a call that threw nothing would pass the test unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const engine::ArgumentNullException& failure) {
            EXPECT_EQ(failure.Message(), expected);
        }
    }
    // The listener added at the start still runs alone, so neither failed call changed the event.
    event.Invoke(1, 2.0f);
    EXPECT_EQ(mixed.calls, (std::vector<std::string>{"int float 1 2"}));
}

}  // namespace
