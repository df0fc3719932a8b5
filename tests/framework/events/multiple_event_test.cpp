// The publishing views: positions in the lists are what authored wiring stores.
#include "framework/events/multiple_event.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "framework/events/custom_event.h"
#include "tests/framework/events/events_test_support.h"

namespace {
using namespace Kelm::Framework::GenericEventSystem;
using events_test::EventsTest;

// Publishes three events and three actions; a subclass adds one action after the base's.
class Publisher : public IMultipleEvent {
  public:
    CustomEvent<> OnStart;
    CustomEvent<int> OnCount;
    CustomEvent<int, float> OnMove;

    // The order of the Add calls fixes each event's index: OnStart 0, OnCount 1, OnMove 2. The
    // list receives addresses of members, so the pointers hold only while the publisher lives.
    void AddEvents(EventList list) override {
        list.Add(&OnStart, "OnStart");
        list.Add(&OnCount, "OnCount");
        list.Add(&OnMove, "OnMove");
    }
    // Positions follow the order of the calls, so an action put in front of these would shift the
    // index of every later one. Each call binds anew, which is why two collections hold different
    // wrappers.
    virtual void AddActions(ActionList list) {
        list.Add(engine::Bind<&Publisher::Start>(this));
        list.Add(engine::Bind<&Publisher::Count>(this));
        list.Add(engine::Bind<&Publisher::Six>(this));
    }
    virtual ~Publisher() = default;

    void Start() {}
    void Count(int) {}
    void Six(int, int, int, int, int, const std::string&) {}
};

class DerivedPublisher : public Publisher {
  public:
    // Calling the base first keeps Start, Count and Six at 0 to 2 and puts Extra at 3. Adding
    // Extra first would move the inherited actions.
    void AddActions(ActionList list) override {
        Publisher::AddActions(list);
        list.Add(engine::Bind<&DerivedPublisher::Extra>(this));
    }
    void Extra(float, bool) {}
};

TEST_F(EventsTest, EventsArePublishedAtFixedPositionsAsTheSameObjects) {
    Publisher publisher;
    std::vector<BaseEvent*> first, second;
    publisher.AddEvents(EventList(first));
    publisher.AddEvents(EventList(second));
    EXPECT_EQ(first,
              (std::vector<BaseEvent*>{&publisher.OnStart, &publisher.OnCount, &publisher.OnMove}));
    EXPECT_EQ(first, second);
}

TEST_F(EventsTest, EventListKeepsNamesOnlyWhenGivenANamesList) {
    std::vector<BaseEvent*> events;
    std::vector<std::optional<std::string>> names;
    CustomEvent<> event;
    EventList withNames(events, &names);
    // The copy writes to the same two vectors as the original, so entries added through either one
    // end up interleaved in call order.
    EventList copy = withNames;
    withNames.Add(&event, "first");
    // A null event still takes a position, and the missing name is recorded as nullopt, which
    // keeps both vectors the same length.
    copy.Add(nullptr);
    copy.Add(&event, "again");
    EXPECT_EQ(events, (std::vector<BaseEvent*>{&event, nullptr, &event}));
    EXPECT_EQ(names, (std::vector<std::optional<std::string>>{"first", std::nullopt, "again"}));

    std::vector<BaseEvent*> only;
    EventList(only).Add(&event, "ignored");
    EXPECT_EQ(only, (std::vector<BaseEvent*>{&event}));
}

TEST_F(EventsTest, ActionsArePublishedAsNewEqualWrappersInOrder) {
    DerivedPublisher publisher;
    std::vector<engine::Rc<BaseAction>> first, second;
    publisher.AddActions(ActionList(first));
    publisher.AddActions(ActionList(second));
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 4u);
    const std::vector<std::string> names{"Start", "Count", "Six", "Extra"};
    for (size_t i = 0; i < first.size(); ++i) {
        // The two collections hold distinct objects, yet Equals matches them because they are
        // bound to the same method of the same publisher.
        EXPECT_NE(first[i], second[i]) << i;
        EXPECT_TRUE(first[i]->Equals(*second[i])) << i;
        EXPECT_EQ(first[i]->ActionName(), names[i]);
    }
    // An action without parameters reports no type list at all, not an empty one, so callers must
    // test the optional before reading it.
    EXPECT_FALSE(first[0]->ArgTypes().has_value());
    EXPECT_EQ(first[2]->ArgTypes()->size(), 6u);
    EXPECT_EQ(first[3]->ArgTypes(),
              (engine::TypeList{&engine::TypeOf<float>(), &engine::TypeOf<bool>()}));
    EXPECT_NE(dynamic_cast<CustomAction<int>*>(first[1].Get()), nullptr);
}

TEST_F(EventsTest, ActionListAppendsAGivenActionItself) {
    std::vector<engine::Rc<BaseAction>> list;
    auto action = engine::MakeRc<CustomAction<>>(nullptr);
    ActionList view(list);
    view.Add(action);
    ActionList(view).Add(action);
    EXPECT_EQ(list, (std::vector<engine::Rc<BaseAction>>{action, action}));
}

TEST_F(EventsTest, PublishedActionSubscribesToAPublishedEvent) {
    struct Listener {
        int total = 0;
        void Add(int value) { total += value; }
    } listener;
    Publisher publisher;
    std::vector<BaseEvent*> events;
    publisher.AddEvents(EventList(events));
    std::vector<engine::Rc<BaseAction>> actions;
    ActionList(actions).Add(engine::Bind<&Listener::Add>(&listener));
    // OnMove carries an int and a float while the listener takes only an int; the leading
    // argument, 4, is the one it receives.
    events[2]->AddListener(*actions[0]);
    publisher.OnMove.Invoke(4, 0.0f);
    // A later collection's wrapper removes it.
    std::vector<engine::Rc<BaseAction>> again;
    ActionList(again).Add(engine::Bind<&Listener::Add>(&listener));
    // Removal matches by equality, not identity. Had the listener stayed, the second Invoke would
    // have brought the total to 8.
    events[2]->RemoveListener(*again[0]);
    publisher.OnMove.Invoke(4, 0.0f);
    EXPECT_EQ(listener.total, 4);
}

}  // namespace
