// Registerors: authored (event, action) records turned into subscriptions at creation, enable,
// disable and destruction, with the destruction hooks and the logged misconfigurations.
#include "framework/wiring/registration/event_registeror.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/events/eventable_asset.h"
#include "framework/wiring/registration/event_unregisteror.h"
#include "tests/framework/wiring/wiring_test_support.h"

namespace wiring_test {
namespace {

using engine::LogLevel;

// Checks how authored records, each naming an action by owner and index and an event by owner and
// index, become live subscriptions. The registeror kinds differ in when their pass over the
// records runs: at creation, at each enable and disable, or at destruction. A registration adds a
// listener to the event and a hook to the action owner's destruction notice, so the listener goes
// when either the registeror unregisters or the handler dies. Tests invoke the events directly and
// read the journal for calls and the log for misconfigured records; destruction takes effect only
// after EndFrame.
TEST_F(WiringTest, AwakeeRegistersOnCreationAndTheEventCallsTheStoredAction) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<Handler>("Lamp");
    MakeRegisteror<AwakeeEventRegisteror>({Record(handler, 1, publisher, 0)});

    publisher->OnValue.Invoke(7);

    EXPECT_EQ(Journal(), (Lines{"Lamp.Take 7"}));
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(WiringTest, RegistrationWaitsForCreationAndEnable) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<Handler>("Lamp");
    engine::SceneObject* object = engine::SceneObject::Create("Registeror");
    // Deactivated before the components are added, so that their records can be filled in before
    // creation and enable callbacks read them.
    object->SetActive(false);
    auto* awakee = object->AddComponent<AwakeeEventRegisteror>();
    awakee->m_Registers = {Record(handler, 0, publisher, 1)};
    auto* enablee = object->AddComponent<EnableeEventRegisteror>();
    enablee->m_Registers = {Record(handler, 1, publisher, 0)};

    publisher->OnPing.Invoke();
    publisher->OnValue.Invoke(1);
    EXPECT_TRUE(Journal().empty());

    // Activation runs both callbacks: the first component registers Ping on OnPing, the second
    // Take on OnValue. The calls made before this point are lost, not replayed.
    object->SetActive(true);
    publisher->OnPing.Invoke();
    publisher->OnValue.Invoke(2);
    EXPECT_EQ(Journal(), (Lines{"Lamp.Ping", "Lamp.Take 2"}));
}

TEST_F(WiringTest, EnableeReregistersOnEveryEnableLeavingOneListener) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<Handler>("Lamp");
    auto* registeror = MakeRegisteror<EnableeEventRegisteror>({Record(handler, 1, publisher, 0)});

    registeror->SetEnabled(false);
    publisher->OnValue.Invoke(1);
    EXPECT_TRUE(Journal().empty());

    // Enabling the component and reactivating its object each register again, with an
    // unregistration between them. A listener left over from an earlier round would show up as a
    // second "Lamp.Take 2".
    registeror->SetEnabled(true);
    registeror->GetSceneObject()->SetActive(false);
    registeror->GetSceneObject()->SetActive(true);
    publisher->OnValue.Invoke(2);
    EXPECT_EQ(Journal(), (Lines{"Lamp.Take 2"}));
}

// Mended: unregistering takes the record's hook back, so a registeror enabled again and again
// keeps one hook on the action owner's destruction notice instead of one per enable (a data
// asset's notice would otherwise grow with every pooled chunk and every reloaded scene).
TEST_F(WiringTest, EveryRegistrationAddsOneHookThatUnregisteringTakesBack) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<CountingHandler>("Lamp");
    auto* registeror = MakeRegisteror<EnableeEventRegisteror>({Record(handler, 1, publisher, 0)});
    EXPECT_EQ(handler->HookCount(), 1u);

    registeror->SetEnabled(false);
    EXPECT_EQ(handler->HookCount(), 0u);
    registeror->SetEnabled(true);
    registeror->SetEnabled(false);
    registeror->SetEnabled(true);
    EXPECT_EQ(handler->HookCount(), 1u);

    // The one hook removes one equal listener, the registeror's; one added by hand stays.
    publisher->OnValue.AddListener(engine::Bind<&CountingHandler::Take>(handler));
    // Fires the destruction notice by hand while the handler is still alive, so the listener that
    // remains can be called and counted. The event held two equal listeners; one is removed and
    // the other writes the single journal line.
    handler->FireNotice(handler);
    EXPECT_EQ(handler->HookCount(), 0u);
    publisher->OnValue.Invoke(3);
    EXPECT_EQ(Journal().size(), 1u);
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(WiringTest, DestroyingAWiredHandlerRemovesItsListener) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<Handler>("Lamp");
    MakeRegisteror<AwakeeEventRegisteror>({Record(handler, 1, publisher, 0)});

    // The registeror itself is neither disabled nor destroyed, so the removal has to come from the
    // hook on the handler's destruction notice.
    engine::Destroy(handler->GetSceneObject());
    EndFrame();
    publisher->OnValue.Invoke(4);

    // A listener left behind would fail on its destroyed target and be reported.
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(WiringTest, HandlerDestroyedAfterThePublisherLeavesTheGoneEventAlone) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<CountingHandler>("Lamp");
    auto* survivor = Make<Publisher>("Bell");
    // Two records on one handler give two hooks. When the handler dies, the first must not touch
    // the released OnValue, yet the second still has to take its listener off the surviving bell.
    MakeRegisteror<AwakeeEventRegisteror>(
        {Record(handler, 1, publisher, 0), Record(handler, 0, survivor, 1)});
    ASSERT_EQ(handler->HookCount(), 2u);

    // The publisher's memory, events included, is released at the end of this frame.
    engine::Destroy(publisher->GetSceneObject());
    EndFrame();
    engine::Destroy(handler->GetSceneObject());
    EndFrame();

    survivor->OnPing.Invoke();
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(WiringTest, HandlerAndPublisherDestroyedInOneFrame) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<Handler>("Lamp");
    MakeRegisteror<DestroyeeEventRegisteror>({Record(handler, 1, publisher, 0)});

    // Both objects are still pending when the frame ends, so the handler's notice runs while the
    // event's owner is going away in the same frame. Neither side may report anything.
    engine::Destroy(handler->GetSceneObject());
    engine::Destroy(publisher->GetSceneObject());
    EndFrame();
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(WiringTest, DestroyeeUnregistersOnDestruction) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<Handler>("Lamp");
    auto* registeror = MakeRegisteror<DestroyeeEventRegisteror>({Record(handler, 0, publisher, 1)});
    publisher->OnPing.Invoke();

    // Destroys only the component; door and lamp live on, so the silence after the second ping
    // comes from the unregistration alone. The first ping shows that this kind registers without
    // waiting for destruction.
    engine::Destroy(registeror);
    EndFrame();
    publisher->OnPing.Invoke();

    EXPECT_EQ(Journal(), (Lines{"Lamp.Ping"}));
}

TEST_F(WiringTest, OneArgumentActionOnATwoArgumentEventReceivesTheFirstArgument) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<Handler>("Lamp");
    auto* registeror = MakeRegisteror<EnableeEventRegisteror>(
        {Record(handler, 1, publisher, 2), Record(handler, 0, publisher, 2)});

    publisher->OnPair.Invoke(4, 0.5f);
    // The action without arguments runs first although its record comes second, so the call order
    // does not follow the record order here. OnPair passes 4 and 0.5; Take keeps the 4 and Ping
    // drops both.
    EXPECT_EQ(Journal(), (Lines{"Lamp.Ping", "Lamp.Take 4"}));

    // The converters are found again when unregistering.
    registeror->SetEnabled(false);
    publisher->OnPair.Invoke(5, 0.5f);
    EXPECT_EQ(Journal().size(), 2u);
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(WiringTest, AnActionOfMoreArgumentsThanTheEventIsLoggedAndSkipped) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<Handler>("Lamp");
    // Action 2 needs an int and a float, but event 0 supplies only an int. An event with more
    // arguments than the action can be trimmed; one with fewer cannot be filled up. The second
    // record is valid and shows that the pass goes on.
    auto* registeror = MakeRegisteror<EnableeEventRegisteror>(
        {Record(handler, 2, publisher, 0), Record(handler, 0, publisher, 1)});

    // A reference to the live log, not a copy: after Clear() the same name shows the entries of
    // the unregistering pass.
    const auto& entries = m_Log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    // One failed record leaves two entries: the exception itself, with the handler as context,
    // then an error that names both sides and their indexes.
    EXPECT_EQ(entries[0].level, LogLevel::Exception);
    EXPECT_EQ(entries[0].message,
              "Kelm.Framework.GenericEventSystem.ActionNotSupportedException: CustomEvent of type "
              "List<Type> does not support registering action: Action<int, float>");
    EXPECT_EQ(entries[0].context.Get(), handler);
    EXPECT_EQ(entries[1].level, LogLevel::Error);
    EXPECT_EQ(entries[1].message,
              "The multiple registeration for MultipleAction \"Lamp\" of type wiring_test.Handler "
              "with index 2 and MultipleEvent \"Door\" of type wiring_test.Publisher with index 0 "
              "was failed by exception.");
    publisher->OnPing.Invoke();
    EXPECT_EQ(Journal(), (Lines{"Lamp.Ping"}));

    m_Log.Clear();
    // The record that failed to register is tried again here and fails in the same way, so the
    // pair of entries returns with the unregistering wording.
    registeror->SetEnabled(false);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message,
              "Kelm.Framework.GenericEventSystem.ActionNotSupportedException: CustomEvent of type "
              "List<Type> does not support unregistering action: Action<int, float>");
    EXPECT_EQ(entries[1].message,
              "The multiple unregisteration for MultipleAction \"Lamp\" of type "
              "wiring_test.Handler with index 2 and MultipleEvent \"Door\" of type "
              "wiring_test.Publisher with index 0 was failed by exception.");
    publisher->OnPing.Invoke();
    EXPECT_EQ(Journal().size(), 1u);
}

// Builds the expected log text, which must match the logged one character for character. The last
// index is the count minus one, so a handler without actions is described with -1 and the range
// reads "(0--1)".
std::string ActionIndexText(int index, int last, const std::string& by, const std::string& type) {
    return "The stored action index " + std::to_string(index) + " is not in the range (0-" +
           std::to_string(last) + ") of added actions by " + by + ". The AddActions() code in " +
           type +
           " or the Kelm.Framework.GenericEventSystem.IMultipleEventHandler reference in "
           "Registeror may have changed. Try reselecting the desired action in registeror.";
}

// The owner is fixed to the door and its publisher type, the only event side these cases use; with
// three events the last index is 2.
std::string EventIndexText(int index, int last) {
    return "The stored event index " + std::to_string(index) + " is not in the range (0-" +
           std::to_string(last) +
           ") of added events by Door. The AddEvents() code in wiring_test.Publisher or the "
           "Kelm.Framework.GenericEventSystem.IMultipleEvent reference in Registeror may have "
           "changed. Try reselecting the desired event in registeror.";
}

struct IndexCase {
    const char* name;
    bool silentHandler;  // a handler that publishes no actions
    int actionIndex;
    int eventIndex;
    // The errors in logging order, the action side before the event side.
    std::vector<std::string> expected;
};

class StoredIndexTest : public WiringTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(StoredIndexTest, AnOutOfRangePositionIsLoggedAndTheNextRecordStillRegisters) {
    const IndexCase& c = GetParam();
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<Handler>("Lamp");
    // The cast gives both branches a common pointer type; without it the two unrelated handler
    // pointers would not fit in one conditional.
    engine::Object* stale =
        c.silentHandler ? static_cast<engine::Object*>(Make<SilentHandler>("Mute")) : handler;
    // The bad record goes first, so the ping at the end proves that the pass continued to the
    // valid one.
    MakeRegisteror<AwakeeEventRegisteror>(
        {Record(stale, c.actionIndex, publisher, c.eventIndex), Record(handler, 0, publisher, 1)});

    EXPECT_EQ(m_Log.Messages(LogLevel::Error), c.expected);
    // The line above compares errors only; this count also rules out entries of any other level.
    EXPECT_EQ(m_Log.Entries().size(), c.expected.size());
    publisher->OnPing.Invoke();
    EXPECT_EQ(Journal(), (Lines{"Lamp.Ping"}));
}

// BothSides shows that a bad action index does not cut the check short: 3 is past the last action,
// 2, and -2 is below the first event, so both texts are expected. EventAtTheCount uses 3 with
// three events, the nearest position past the end.
INSTANTIATE_TEST_SUITE_P(
    Positions, StoredIndexTest,
    ::testing::Values(IndexCase{"ActionPastTheEnd",
                                false,
                                5,
                                0,
                                {ActionIndexText(5, 2, "Lamp", "wiring_test.Handler")}},
                      IndexCase{"NegativeAction",
                                false,
                                -1,
                                0,
                                {ActionIndexText(-1, 2, "Lamp", "wiring_test.Handler")}},
                      IndexCase{"NothingPublished",
                                true,
                                0,
                                0,
                                {ActionIndexText(0, -1, "Mute", "wiring_test.SilentHandler")}},
                      IndexCase{"EventAtTheCount", false, 1, 3, {EventIndexText(3, 2)}},
                      IndexCase{"BothSides",
                                false,
                                3,
                                -2,
                                {ActionIndexText(3, 2, "Lamp", "wiring_test.Handler"),
                                 EventIndexText(-2, 2)}}),
    [](const ::testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

TEST_F(WiringTest, RecordsWithAnAbsentObjectAreSkippedSilently) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<Handler>("Lamp");
    // The record refers to its publisher from before the publisher was destroyed.
    const RegisterData toGone = Record(handler, 0, Make<Publisher>("Gone"), 1);
    engine::Destroy(toGone.m_Event.Get());
    EndFrame();

    // Three ways of being absent come before the valid record: no handler, no publisher, and a
    // publisher that has been destroyed. Each is passed over without a log entry, unlike an index
    // out of range.
    MakeRegisteror<AwakeeEventRegisteror>({Record(nullptr, 0, publisher, 1),
                                           Record(handler, 0, nullptr, 1), toGone,
                                           Record(handler, 0, publisher, 1)});

    EXPECT_TRUE(m_Log.Entries().empty());
    publisher->OnPing.Invoke();
    EXPECT_EQ(Journal(), (Lines{"Lamp.Ping"}));
}

TEST_F(WiringTest, AnObjectOfTheWrongKindEndsThePass) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<Handler>("Lamp");
    auto* plain = Make<Plain>("Rock");
    // The wrong object sits in the middle on purpose: the record before it is registered, the one
    // after it is not reached. That is why OnPing is heard below and OnValue is not.
    auto* registeror = MakeRegisteror<EnableeEventRegisteror>({Record(handler, 0, publisher, 1),
                                                               Record(plain, 0, publisher, 1),
                                                               Record(handler, 1, publisher, 0)});

    // The engine logs what escaped the registeror's enable callback.
    ASSERT_EQ(m_Log.Entries().size(), 1u);
    EXPECT_EQ(m_Log.Entries()[0].level, LogLevel::Error);
    EXPECT_NE(m_Log.Entries()[0].message.find(
                  "InvalidCastException: Unable to cast object of type 'wiring_test.Plain' to type "
                  "'Kelm.Framework.GenericEventSystem.IMultipleEventHandler'."),
              std::string::npos)
        << m_Log.Entries()[0].message;
    publisher->OnPing.Invoke();
    publisher->OnValue.Invoke(1);
    EXPECT_EQ(Journal(), (Lines{"Lamp.Ping"}));

    // Unregistering stops at the same record; the record before it is taken off.
    m_Log.Clear();
    // The pass throws at the same record again, which gives the one new entry, but the first
    // record has been taken off by then, so the ping adds nothing to the journal.
    registeror->SetEnabled(false);
    EXPECT_EQ(m_Log.Entries().size(), 1u);
    publisher->OnPing.Invoke();
    EXPECT_EQ(Journal().size(), 1u);
}

TEST_F(WiringTest, AnEventSideThatPublishesNoEventsIsAnInvalidCast) {
    auto* handler = Make<Handler>("Lamp");
    auto* plain = Make<Plain>("Rock");
    // The handler is valid here, so the cast that fails is the one on the event side, to
    // IMultipleEvent. The exception reaches the log as a single entry.
    MakeRegisteror<AwakeeEventRegisteror>({Record(handler, 0, plain, 0)});

    ASSERT_EQ(m_Log.Entries().size(), 1u);
    EXPECT_NE(m_Log.Entries()[0].message.find(
                  "to type 'Kelm.Framework.GenericEventSystem.IMultipleEvent'."),
              std::string::npos);
}

TEST_F(WiringTest, AnInactiveRegisterorRegistersNothingButStillUnregisters) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<Handler>("Lamp");
    MakeRegisteror<AwakeeEventRegisteror>({Record(handler, 0, publisher, 1)});
    // The last argument leaves the registeror inactive, so it does not register. Had it done so,
    // Take 1 would be in the journal.
    auto* inactive = MakeRegisteror<DestroyeeEventRegisteror>(
        {Record(handler, 1, publisher, 0), Record(handler, 0, publisher, 1)}, false);
    publisher->OnValue.Invoke(1);
    publisher->OnPing.Invoke();
    EXPECT_EQ(Journal(), (Lines{"Lamp.Ping"}));

    // Its pass removes the listener another registeror added.
    engine::Destroy(inactive);
    EndFrame();
    publisher->OnPing.Invoke();
    EXPECT_EQ(Journal().size(), 1u);
}

TEST_F(WiringTest, AnInstantiatedTemplateWiresItsOwnCopies) {
    engine::SceneObject* root = engine::SceneObject::CreateTemplate("Chunk");
    auto* publisher = root->AddComponent<Publisher>();
    auto* handler = root->AddComponent<Handler>();
    auto* registeror = root->AddComponent<AwakeeEventRegisteror>();
    registeror->m_Registers = {Record(handler, 1, publisher, 0)};

    // The references inside the template are redirected to the copy's own components, which is why
    // the line reads "Chunk(Clone)". The template's own publisher has no listener, so invoking it
    // with 1 leaves no trace.
    engine::SceneObject* copy = engine::Instantiate(root);
    copy->GetComponent<Publisher>()->OnValue.Invoke(9);
    publisher->OnValue.Invoke(1);

    EXPECT_EQ(Journal(), (Lines{"Chunk(Clone).Take 9"}));
}

// Events: 0 OnChange(int). Actions: 0 Ping().
class AssetBoth : public EventableAsset {
  public:
    CustomEvent<int> OnChange;
    // A position is the order of the Add calls, and the base goes first. It contributes none here,
    // so OnChange gets position 0; an event added ahead of it would shift the stored indexes.
    void AddEvents(EventList list) override {
        EventableAsset::AddEvents(list);
        list.Add(&OnChange);
    }
    // The same order rule applies to actions: Ping is at 0 as long as nothing is added before it.
    void AddActions(ActionList list) override {
        EventableAsset::AddActions(list);
        list.Add(engine::Bind<&AssetBoth::Ping>(this));
    }
    void Ping() { Journal().push_back(Name() + ".Ping"); }
};

TEST_F(WiringTest, DataAssetsPublishAndHandleLikeComponents) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<CountingHandler>("Lamp");
    auto* coins = engine::DataAsset::Create<AssetBoth>("Coins");
    auto* energy = engine::DataAsset::Create<AssetBoth>("Energy");
    // Crosses the two kinds: an asset handles a component's event, and a component handles an
    // asset's event.
    MakeRegisteror<AwakeeEventRegisteror>(
        {Record(coins, 0, publisher, 1), Record(handler, 1, energy, 0)});
    publisher->OnPing.Invoke();
    energy->OnChange.Invoke(5);
    EXPECT_EQ(Journal(), (Lines{"Coins.Ping", "Lamp.Take 5"}));

    // A handler asset's notice runs when it is disabled; a publisher asset's death is seen too.
    engine::Destroy(coins);
    engine::Destroy(energy);
    EndFrame();
    publisher->OnPing.Invoke();
    // The lamp dies after the asset whose event it was wired to, so its hook has to notice that
    // the event is gone and leave it alone. The journal stays at two lines and the log empty.
    engine::Destroy(handler);
    EndFrame();
    EXPECT_EQ(Journal().size(), 2u);
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(WiringTest, ARecordSkippedForAnAbsentObjectIsLookedAtAgainNextPass) {
    auto* publisher = Make<Publisher>("Door");
    auto* registeror = MakeRegisteror<EnableeEventRegisteror>({Record(nullptr, 0, publisher, 1)});
    registeror->SetEnabled(false);
    // The record is filled in while the registeror is disabled, so the next enable is the first
    // pass to see a handler. Skipping a record does not mark it as done; each enable reads it
    // afresh.
    registeror->m_Registers[0].m_Action = Make<Handler>("Lamp");
    registeror->SetEnabled(true);

    publisher->OnPing.Invoke();
    EXPECT_EQ(Journal(), (Lines{"Lamp.Ping"}));
}

// The hook on its own: a notice without a sender is reported and the hook stays subscribed.
TEST_F(WiringTest, AHookGivenNoSenderLogsAndStaysSubscribed) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<CountingHandler>("Lamp");
    MakeRegisteror<AwakeeEventRegisteror>({Record(handler, 0, publisher, 1)});
    ASSERT_EQ(handler->HookCount(), 1u);

    // A null sender leaves the hook nothing to unsubscribe from, so the hook count stays at 1. The
    // listener is still removed from the event, which is why the later ping journals nothing.
    handler->FireNotice(nullptr);

    ASSERT_EQ(m_Log.Entries().size(), 1u);
    const std::string& message = m_Log.Entries()[0].message;
    // rfind with position 0 can match only at the start, so this is a prefix test; whatever
    // follows the line break is not compared.
    EXPECT_EQ(message.rfind("The MultiAction's OnDestoryed send null for Registeror. "
                            "ActionReference: Ping.\n",
                            0),
              0u)
        << message;
    EXPECT_EQ(handler->HookCount(), 1u);
    publisher->OnPing.Invoke();
    EXPECT_TRUE(Journal().empty());
}

TEST_F(WiringTest, AHookSeesThatTheEventOwnerIsGone) {
    auto* publisher = Make<Publisher>("Door");
    auto* handler = Make<CountingHandler>("Lamp");
    CustomEvent<> loose;  // an event of no engine object: always taken as alive
    // Both hooks share this one action, so they differ only in the event and its owner.
    const engine::Rc<BaseAction> action =
        engine::MakeRc<CustomAction<>>(engine::Bind<&CountingHandler::Ping>(handler));
    // Whether the event is alive is judged by the owner passed last. The event pointer alone could
    // not tell, as it keeps its value after the publisher's memory is released.
    EventUnregisteror owned(&publisher->OnPing, action, publisher);
    EventUnregisteror unowned(&loose, action, nullptr);

    engine::Destroy(publisher->GetSceneObject());
    EXPECT_TRUE(owned.EventIsAlive());  // destruction waits for the end of the frame
    EndFrame();

    EXPECT_FALSE(owned.EventIsAlive());
    EXPECT_TRUE(unowned.EventIsAlive());
}

}  // namespace
}  // namespace wiring_test
