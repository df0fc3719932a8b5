// The usual publishing bases and their destruction notice.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_asset.h"
#include "framework/events/eventable_behaviour.h"

namespace {
using namespace Kelm::Framework::GenericEventSystem;

// A handler that notes each notice it receives and may act on the sender meanwhile.
struct Hook {
    Hook(std::string name, std::vector<std::string>* journal,
         std::function<void(IMultipleEventHandler*)> onNotice = {})
        : name(std::move(name)), journal(journal), onNotice(std::move(onNotice)) {}

    // The call is recorded before onNotice runs, so a handler that throws still appears in the
    // journal.
    void OnDestroyed(IMultipleEventHandler* sender) {
        journal->push_back(name);
        senders.push_back(sender);
        if (onNotice)
            onNotice(sender);
    }
    // Binds to this object's address, so the hook must not move while subscribed. Each call gives
    // an equal delegate, which lets a later call unsubscribe what an earlier one subscribed.
    IMultipleEventHandler::DestroyHandler Handler() {
        return engine::Bind<&Hook::OnDestroyed>(this);
    }

    std::string name;
    std::vector<std::string>* journal;
    // May be empty, in which case the notice is only recorded. Tests also set or clear it after
    // the hook is made.
    std::function<void(IMultipleEventHandler*)> onNotice;
    std::vector<IMultipleEventHandler*> senders;
};

class EventableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::StaticState::ResetAll();
        engine::ResetEngine();
    }
    void TearDown() override { engine::ResetEngine(); }
    // Objects passed to engine::Destroy are destroyed during this step, so tests call it before
    // they look at the journal.
    static void Frame() { engine::PlayerLoop::Step(0.02f); }

    // Hooks outlive the engine reset in TearDown, which disables the assets that still hold
    // their handlers.
    Hook& MakeHook(std::string name, std::function<void(IMultipleEventHandler*)> onNotice = {}) {
        return m_Hooks.emplace_back(std::move(name), &m_Journal, std::move(onNotice));
    }

    engine::CapturingLogSink m_Log;
    std::vector<std::string> m_Journal;
    // A deque keeps its elements in place as it grows, which the references returned by MakeHook
    // and the bound handlers rely on.
    std::deque<Hook> m_Hooks;
};

class Publisher : public EventableBehaviour {
  public:
    CustomEvent<> OnOpen;
    CustomEvent<int> OnCount;

    // The base goes first so that its entries keep their positions and this class appends after
    // them. The list receives addresses of member events, which are valid only as long as this
    // component exists.
    void AddEvents(EventList list) override {
        EventableBehaviour::AddEvents(list);
        list.Add(&OnOpen);
        list.Add(&OnCount);
    }
    void AddActions(ActionList list) override {
        EventableBehaviour::AddActions(list);
        list.Add(engine::Bind<&Publisher::Open>(this));
    }
    void Open() {}

    // Does its own work after the base notice.
    std::vector<std::string>* journal = nullptr;

  protected:
    // The base call delivers the destruction notice, so subscribers hear of it before this class
    // does its own work. If that call throws, the lines after it are skipped.
    void OnDestroy() override {
        EventableBehaviour::OnDestroy();
        if (journal)
            journal->push_back("own work");
    }
};

class DerivedPublisher : public Publisher {
  public:
    // Extends a class that already extends the base: the call up the chain puts Open at position 0
    // and Close lands at 1.
    void AddActions(ActionList list) override {
        Publisher::AddActions(list);
        list.Add(engine::Bind<&DerivedPublisher::Close>(this));
    }
    void Close(bool) {}
};

class Store : public EventableAsset {
  public:
    // Disables as the engine does, for assets disabled more than once.
    void Disable() { OnDisable(); }
};

TEST_F(EventableTest, BasesPublishNothing) {
    auto* store = engine::DataAsset::Create<Store>("Store");
    std::vector<BaseEvent*> events;
    std::vector<engine::Rc<BaseAction>> actions;
    store->AddEvents(EventList(events));
    store->AddActions(ActionList(actions));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(actions.empty());
}

TEST_F(EventableTest, OverridesCallingTheBaseFirstKeepItsPositions) {
    auto* publisher = engine::SceneObject::Create("P")->AddComponent<DerivedPublisher>();
    std::vector<BaseEvent*> events, again;
    publisher->AddEvents(EventList(events));
    publisher->AddEvents(EventList(again));
    EXPECT_EQ(events, (std::vector<BaseEvent*>{&publisher->OnOpen, &publisher->OnCount}));
    // A second call fills a new list with the same addresses in the same order, so a position
    // names the same event each time.
    EXPECT_EQ(events, again);
    std::vector<engine::Rc<BaseAction>> actions;
    publisher->AddActions(ActionList(actions));
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0]->ActionName(), "Open");
    EXPECT_EQ(actions[1]->ActionName(), "Close");
}

TEST_F(EventableTest, DestroyedComponentNotifiesEachSubscriptionOnceBeforeItsOwnWork) {
    Hook& first = MakeHook("first");
    Hook& second = MakeHook("second");
    auto* publisher = engine::SceneObject::Create("P")->AddComponent<Publisher>();
    publisher->journal = &m_Journal;
    publisher->AddOnDestroy(first.Handler());
    publisher->AddOnDestroy(second.Handler());
    publisher->AddOnDestroy(first.Handler());
    // Subscriptions are first, second, first. Taking out the later one leaves first, second;
    // taking out the earlier would give second, first, which the expected journal rules out.
    publisher->RemoveOnDestroy(first.Handler());  // the later of the two
    // Removing a handler that was never subscribed changes nothing and logs nothing.
    publisher->RemoveOnDestroy(MakeHook("never").Handler());
    engine::Destroy(publisher);
    EXPECT_TRUE(m_Journal.empty());  // deferred to the end of the frame
    Frame();
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"first", "second", "own work"}));
    EXPECT_EQ(first.senders, (std::vector<IMultipleEventHandler*>{publisher}));
    EXPECT_TRUE(m_Log.Entries().empty());
}

// Handlers are called in the order of subscription, over the list as it stood when the notice
// began. In the first notice self removes itself, and adder adds late and removes last, yet last
// is still called and late is not. What remains is adder, late, as the second notice shows.
TEST_F(EventableTest, NoticeCallsTheHandlersSubscribedWhenItStarts) {
    Hook& late = MakeHook("late");
    Hook& self = MakeHook("self");
    Hook& adder = MakeHook("adder");
    Hook& last = MakeHook("last");
    self.onNotice = [&self](IMultipleEventHandler* sender) {
        sender->RemoveOnDestroy(self.Handler());
    };
    adder.onNotice = [&late, &last](IMultipleEventHandler* sender) {
        sender->AddOnDestroy(late.Handler());
        sender->RemoveOnDestroy(last.Handler());
    };
    auto* store = engine::DataAsset::Create<Store>("Store");
    store->AddOnDestroy(self.Handler());
    store->AddOnDestroy(adder.Handler());
    store->AddOnDestroy(last.Handler());
    store->Disable();
    // Changes made during the notice count from the next one on.
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"self", "adder", "last"}));
    m_Journal.clear();
    // Without this the second notice would subscribe late once more and leave an extra entry
    // behind for the disable at teardown.
    adder.onNotice = nullptr;
    store->Disable();
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"adder", "late"}));
}

TEST_F(EventableTest, AssetNoticeRunsAtTheEnginesDisable) {
    Hook& hook = MakeHook("hook");
    auto* store = engine::DataAsset::Create<Store>("Store");
    store->AddOnDestroy(hook.Handler());
    // Destroying the asset leads the engine to disable it, and that delivers the notice; the test
    // does not call Disable itself.
    engine::Destroy(store);
    Frame();
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"hook"}));
    EXPECT_EQ(hook.senders, (std::vector<IMultipleEventHandler*>{store}));
}

TEST_F(EventableTest, ThrowingHandlerEndsTheNoticeAndTheEngineLogsIt) {
    Hook& thrower = MakeHook("thrower", [](IMultipleEventHandler*) {
        throw engine::InvalidOperationException("handler failed");
    });
    Hook& after = MakeHook("after");
    auto* publisher = engine::SceneObject::Create("P")->AddComponent<Publisher>();
    publisher->AddOnDestroy(thrower.Handler());
    publisher->AddOnDestroy(after.Handler());
    engine::Destroy(publisher);
    Frame();
    // The second handler is not reached: the exception leaves the notice at the first one. It does
    // not escape from Frame but turns up as a single error in the log.
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"thrower"}));
    const auto errors = m_Log.Messages(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("handler failed"), std::string::npos) << errors[0];
}

TEST_F(EventableTest, CopyOfAComponentStartsWithoutHandlers) {
    Hook& hook = MakeHook("hook");
    auto* original = engine::SceneObject::Create("P")->AddComponent<Publisher>();
    original->AddOnDestroy(hook.Handler());
    // Clones the whole scene object and then looks up the cloned component. Its destruction must
    // not reach the hook, which subscribed to the original only.
    auto* copy = engine::Instantiate(original->GetSceneObject())->GetComponent<Publisher>();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, original);
    engine::Destroy(copy);
    Frame();
    EXPECT_TRUE(m_Journal.empty());
    engine::Destroy(original);
    Frame();
    // The single entry comes from the original, so cloning did not take the handler away from it
    // either.
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"hook"}));
}

TEST_F(EventableTest, ComponentWithoutHandlersIsDestroyedQuietly) {
    auto* publisher = engine::SceneObject::Create("P")->AddComponent<Publisher>();
    publisher->journal = &m_Journal;
    // Destroys the scene object and not the component itself; the component's OnDestroy runs all
    // the same.
    engine::Destroy(publisher->GetSceneObject());
    Frame();
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"own work"}));
    EXPECT_TRUE(m_Log.Entries().empty());
}

}  // namespace
