// The message bus: handlers per message type, immediate and queued delivery, and the per-frame
// budget counted in frame steps; the real-time clock is injected so that a slow delivery can be
// shown not to count.
#include "framework/wiring/messaging/global_message_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/data/resources.h"
#include "tests/engine/engine_test_fixture.h"

namespace messaging_a {
// Drives the message bus through immediate and queued messages and judges it by the journal its
// listeners write, the queue count and the logged errors. A test creates the bus with Bus(),
// attaches handlers by message type, then posts: TriggerMessage delivers inside the call,
// QueueMessage needs a frame step. The fixture's `now` is the loop's real-time clock, and a
// Listener holding a pointer to it can make a delivery look slow. This message carries a number so
// that order, loss and repeats show in the journal.
struct Ping : Kelm::Framework::GlobalMessagingSystem::BaseMessage {
    int number = 0;
};
}  // namespace messaging_a
namespace messaging_b {
// Shares only its simple name with the Ping above. The types are unrelated, so a dynamic_cast to
// messaging_a::Ping gives null and the journal line carries no number.
struct Ping : Kelm::Framework::GlobalMessagingSystem::BaseMessage {};
}  // namespace messaging_b

namespace messaging_test {
namespace {

using engine_test::Journal;
using engine_test::Lines;
using Kelm::Framework::GlobalMessagingSystem::BaseMessage;
using Kelm::Framework::GlobalMessagingSystem::GlobalMessageSystem;
using Kelm::Framework::GlobalMessagingSystem::MessageHandler;

struct Pong : BaseMessage {};

// A handler object: journals "<name> <message name> <number>" and answers `handled`; each call
// can advance the test clock and post a follow-up message.
class Listener : public engine::Behaviour {
  public:
    // The journal line is written before anything else, so a call that then posts or throws still
    // leaves its trace.
    bool Hear(BaseMessage* msg) {
        // The cast, not Name(), tells the two Ping types apart: "Listener Ping 3" is the numbered
        // one, "Listener Ping" the other.
        const auto* ping = dynamic_cast<messaging_a::Ping*>(msg);
        Journal().push_back(Name() + " " + msg->Name() +
                            (ping != nullptr ? " " + std::to_string(ping->number) : ""));
        if (clock != nullptr)
            *clock += cost;
        // Posts while the bus is still delivering, the case in which a queue drained until empty
        // would never finish.
        if (repost)
            GlobalMessageSystem::Instance()->QueueMessage(engine::MakeRc<Pong>());
        if (fail)
            throw engine::InvalidOperationException("the listener broke");
        return handled;
    }
    // Each call builds a new delegate on the same object and method. The duplicate test relies on
    // two such delegates comparing equal.
    MessageHandler Handler() { return engine::Bind<&Listener::Hear>(this); }

    // True ends the delivery of this message: handlers attached later do not hear it.
    bool handled = false;
    bool repost = false;
    bool fail = false;
    // Not owned; points at the fixture's `now`. Null leaves the clock alone.
    double* clock = nullptr;
    double cost = 0;
};

class MessageBusTest : public engine_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The lambda reads `now` on each call, so a listener that advances it in mid-frame is
        // noticed at once.
        engine::PlayerLoop::SetRealtimeClock([this] { return now; });
    }
    void TearDown() override {
        // The clock function captures this fixture, so it must be taken out before the fixture is
        // gone.
        engine::PlayerLoop::SetRealtimeClock(nullptr);
        EngineTest::TearDown();
    }
    // The bus from its authored template, with the given budget.
    GlobalMessageSystem* Bus(float budget = 0.16667f) {
        // The budget is set on the template and the template registered before Instance() is first
        // asked for, since the bus is built from it.
        engine::SceneObject* templ = engine::SceneObject::CreateTemplate("GlobalMessageSystem");
        templ->AddComponent<GlobalMessageSystem>()->maxQueueProcessingTime = budget;
        engine::Resources::RegisterTemplate("Prefabs/GlobalMessageSystem", templ);
        return GlobalMessageSystem::Instance();
    }
    Listener* MakeListener(const std::string& name) {
        return engine::SceneObject::Create(name)->AddComponent<Listener>();
    }
    static engine::Rc<messaging_a::Ping> Ping(int number) {
        auto ping = engine::MakeRc<messaging_a::Ping>();
        ping->number = number;
        return ping;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> lines;
        for (const auto& entry : m_Log.Entries())
            if (entry.level == engine::LogLevel::Error)
                lines.push_back(entry.message);
        return lines;
    }

    double now = 0;
};

TEST_F(MessageBusTest, AMessageWithoutHandlersIsDropped) {
    GlobalMessageSystem* bus = Bus();
    // With no handler for the type the message is refused, not stored: the listener attached below
    // hears neither message, even after two frames.
    EXPECT_FALSE(bus->QueueMessage(Ping(1)));
    bus->TriggerMessage(Ping(2));
    Listener* late = MakeListener("Late");
    EXPECT_TRUE(bus->AttachListener<messaging_a::Ping>(late->Handler()));
    Frames(2);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(bus->QueuedCount(), 0);
}

TEST_F(MessageBusTest, HandlersRunInAttachOrderUntilOneHandlesTheMessage) {
    GlobalMessageSystem* bus = Bus();
    Listener* first = MakeListener("First");
    Listener* second = MakeListener("Second");
    Listener* third = MakeListener("Third");
    second->handled = true;
    bus->AttachListener<messaging_a::Ping>(first->Handler());
    bus->AttachListener<messaging_a::Ping>(second->Handler());
    bus->AttachListener<messaging_a::Ping>(third->Handler());

    bus->TriggerMessage(Ping(1));
    EXPECT_EQ(Journal(), (Lines{"First Ping 1", "Second Ping 1"}));
    first->handled = true;
    bus->TriggerMessage(Ping(2));
    // The journal was not cleared: two lines from the first message plus "First Ping 2", because
    // the first handler now stops the second message.
    EXPECT_EQ(Journal().size(), 3u);
}

TEST_F(MessageBusTest, AHandlerIsAttachedOncePerType) {
    GlobalMessageSystem* bus = Bus();
    Listener* listener = MakeListener("Listener");
    EXPECT_TRUE(bus->AttachListener<messaging_a::Ping>(listener->Handler()));
    EXPECT_FALSE(bus->AttachListener<messaging_a::Ping>(listener->Handler()));
    EXPECT_TRUE(bus->AttachListener<Pong>(listener->Handler()));
    EXPECT_FALSE(bus->AttachListener<Pong>(MessageHandler()));

    bus->TriggerMessage(Ping(7));
    bus->TriggerMessage(engine::MakeRc<Pong>());
    // Ping 7 appears once, so the refused duplicate left no second entry, while the same handler
    // serves Pong as well.
    EXPECT_EQ(Journal(), (Lines{"Listener Ping 7", "Listener Pong"}));
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(MessageBusTest, ClassesOfOneSimpleNameShareTheirHandlers) {
    GlobalMessageSystem* bus = Bus();
    Listener* listener = MakeListener("Listener");
    bus->AttachListener<messaging_b::Ping>(listener->Handler());
    EXPECT_TRUE(bus->QueueMessage(Ping(3)));
    // Triggered after Ping 3 was queued but journaled before it, because the queue waits for the
    // frame.
    bus->TriggerMessage(engine::MakeRc<messaging_b::Ping>());
    Frames(1);
    EXPECT_EQ(Journal(), (Lines{"Listener Ping", "Listener Ping 3"}));
}

struct BudgetCase {
    const char* name;
    // Zero and negative values both mean no limit.
    float budget;
    float frame;      // the length of each frame
    float timeScale;  // 1 unless the case freezes or slows game time
    double cost;      // real seconds each delivery takes on the test clock
    int queued;
    // Running totals, one per stepped frame; the length also sets how many frames run. {11, 15}
    // means 11 messages in the first frame and the remaining 4 in the second.
    std::vector<size_t> deliveredAfterFrame;
};

class MessageBudgetTest : public MessageBusTest,
                          public ::testing::WithParamInterface<BudgetCase> {};

// With a 0.2 s budget and 0.1 s steps the sums before each message are 0, 0.1 and 0.2, none over
// the budget, so three go and the fourth waits. With 0.25 s steps against 0.1 s the first still
// goes, as the sum starts at 0.
TEST_P(MessageBudgetTest, DeliversQueuedMessagesWithinTheFramesBudget) {
    const BudgetCase& c = GetParam();
    GlobalMessageSystem* bus = Bus(c.budget);
    Listener* listener = MakeListener("Listener");
    listener->clock = &now;
    // At 0.05 s each, eleven deliveries move the real clock by 0.55 s, far beyond a 0.16667 s
    // budget, yet all eleven are expected in one frame.
    listener->cost = c.cost;
    bus->AttachListener<messaging_a::Ping>(listener->Handler());
    for (int i = 0; i < c.queued; ++i)
        ASSERT_TRUE(bus->QueueMessage(Ping(i)));
    engine::Time::SetTimeScale(c.timeScale);

    for (size_t frame = 0; frame < c.deliveredAfterFrame.size(); ++frame) {
        engine::PlayerLoop::Step(c.frame);
        EXPECT_EQ(Journal().size(), c.deliveredAfterFrame[frame]) << "frame " << frame + 1;
    }
    engine::Time::SetTimeScale(1);
    // Oldest first, none twice.
    for (size_t i = 0; i < Journal().size(); ++i)
        EXPECT_EQ(Journal()[i], "Listener Ping " + std::to_string(i));
}

// Each delivered message counts one frame time step, checked before the next message: at 1/60 s
// and the default budget, ten steps are not yet over 0.16667 s, so the eleventh goes too. How
// long a delivery really takes does not count; game time that stands still costs nothing.
INSTANTIATE_TEST_SUITE_P(
    Budgets, MessageBudgetTest,
    ::testing::Values(
        BudgetCase{"DefaultBudgetAtSixtyFrames", 0.16667f, 1.0f / 60, 1, 0, 15, {11, 15}},
        BudgetCase{
            "SlowDeliveriesDoNotShortenTheFrame", 0.16667f, 1.0f / 60, 1, 0.05, 25, {11, 22, 25}},
        BudgetCase{"ASumEqualToTheBudgetIsNotOverIt", 0.2f, 0.1f, 1, 0, 7, {3, 6, 7}},
        BudgetCase{"OneMessagePerFrameWhenAStepExceedsTheBudget", 0.1f, 0.25f, 1, 0, 3, {1, 2, 3}},
        BudgetCase{"NoBudgetDeliversAll", 0, 1.0f / 60, 1, 0.05, 10, {10}},
        BudgetCase{"NegativeIsNoBudget", -1, 1.0f / 60, 1, 1, 6, {6}},
        BudgetCase{"FrozenTimeDeliversAll", 0.16667f, 1.0f / 60, 0, 0, 30, {30}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageBusTest, MessagesPostedDuringDeliveryWaitForTheNextFrame) {
    GlobalMessageSystem* bus = Bus(0);
    Listener* listener = MakeListener("Listener");
    listener->repost = true;
    bus->AttachListener<Pong>(listener->Handler());
    bus->QueueMessage(engine::MakeRc<Pong>());

    // Each delivery posts another: one per frame, never a frame that does not end.
    Frames(3);
    // Each frame delivers the one waiting message and gains its successor, so three frames give
    // three lines and leave one queued.
    EXPECT_EQ(Journal().size(), 3u);
    EXPECT_EQ(bus->QueuedCount(), 1);

    // Also when the budget would leave room for ten more.
    bus->maxQueueProcessingTime = 0.16667f;
    Frames(3, 1.0f / 60);
    EXPECT_EQ(Journal().size(), 6u);
    EXPECT_EQ(bus->QueuedCount(), 1);
}

TEST_F(MessageBusTest, AFailingHandlerIsLoggedAndTheNextStillHears) {
    GlobalMessageSystem* bus = Bus();
    Listener* broken = MakeListener("Broken");
    broken->fail = true;
    Listener* gone = MakeListener("Gone");
    Listener* next = MakeListener("Next");
    bus->AttachListener<messaging_a::Ping>(broken->Handler());
    bus->AttachListener<messaging_a::Ping>(gone->Handler());
    bus->AttachListener<messaging_a::Ping>(next->Handler());
    // The handler stays attached while its object goes; the frame below completes the destruction
    // before any message is sent.
    engine::Destroy(gone->GetSceneObject());
    Frames(1);

    bus->QueueMessage(Ping(1));
    bus->QueueMessage(Ping(2));
    Frames(1);
    bus->TriggerMessage(Ping(3));
    bus->TriggerMessage(engine::Rc<BaseMessage>());
    EXPECT_FALSE(bus->QueueMessage(engine::Rc<BaseMessage>()));
    EXPECT_EQ(Journal(), (Lines{"Broken Ping 1", "Next Ping 1", "Broken Ping 2", "Next Ping 2",
                                "Broken Ping 3", "Next Ping 3"}));
    const std::vector<std::string> errors = Errors();
    // Two errors for each of the three pings, the throw and then the dead object, make six; the
    // null trigger and the null post add one each, so errors[6] is the first of those.
    ASSERT_EQ(errors.size(), 8u);
    EXPECT_NE(errors[0].find("the listener broke"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("MissingReferenceException"), std::string::npos) << errors[1];
    EXPECT_NE(errors[6].find("absent message"), std::string::npos) << errors[6];
}

TEST_F(MessageBusTest, TheBusAndItsQueueSurviveASceneLoad) {
    engine::SceneManager::RegisterScene("Next", [] {});
    GlobalMessageSystem* bus = Bus(0);
    Listener* listener = MakeListener("Listener");
    // Without this the load would destroy the listener, and the delivery would fail on a dead
    // object instead of testing the bus.
    engine::KeepAcrossSceneLoads(listener->GetSceneObject());
    bus->AttachListener<messaging_a::Ping>(listener->Handler());
    engine::SceneManager::LoadScene("Next");
    bus->QueueMessage(Ping(1));
    Frames(2);
    // The same pointer shows that the load did not lead to a second bus.
    EXPECT_EQ(GlobalMessageSystem::Instance(), bus);
    EXPECT_EQ(Journal(), (Lines{"Listener Ping 1"}));
}

}  // namespace
}  // namespace messaging_test
