// The animation event forwarder: one named event per distinct tag, raised by ForwardEvent; and a
// clip event reaching a wired action through it, once per swing at any frame rate.
#include "framework/world/animation/animation_event_forwarder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/animation/animator.h"
#include "engine/core/data_asset.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "framework/wiring/registration/event_registeror.h"
#include "tests/framework/wiring/wiring_test_support.h"

namespace animation_event_forwarder_test {
namespace {

using namespace Kelm::Framework::AnimationManaging;
using namespace Kelm::Framework::GenericEventSystem;
using engine_test::Journal;
using engine_test::Lines;

// Both vectors are filled by one AddEvents call, so names[i] belongs to events[i]. A name is
// optional because an event list also takes events without one.
struct Published {
    std::vector<BaseEvent*> events;
    std::vector<std::optional<std::string>> names;
};

class ForwarderTest : public wiring_test::WiringTest {
  protected:
    static AnimationEventTag* Tag(const std::string& name) {
        return engine::DataAsset::Create<AnimationEventTag>(name);
    }
    static AnimationEventForwarder* Forwarder(std::vector<engine::Ref<AnimationEventTag>> tags) {
        auto* forwarder = Make<AnimationEventForwarder>("Knight");
        forwarder->m_EventTags = std::move(tags);
        return forwarder;
    }
    static Published Publish(AnimationEventForwarder* forwarder) {
        Published published;
        forwarder->AddEvents(EventList(published.events, &published.names));
        return published;
    }
};

TEST_F(ForwarderTest, PublishesOneNamedEventPerDistinctPresentTagInFirstOrder) {
    AnimationEventTag* a = Tag("Swing");
    AnimationEventTag* b = Tag("Step");
    // The null entry and the second a are there to be skipped: {a, null, b, a} has to come out as
    // Swing, Step.
    AnimationEventForwarder* forwarder = Forwarder({a, nullptr, b, a});

    const Published first = Publish(forwarder);
    EXPECT_EQ(first.names, (std::vector<std::optional<std::string>>{"Swing", "Step"}));
    ASSERT_EQ(first.events.size(), 2u);
    EXPECT_NE(first.events[0], first.events[1]);

    // Made once: later tags are not picked up and the same events come back.
    forwarder->m_EventTags.push_back(Tag("Late"));
    // Compares pointers, not names: getting the same objects back is what keeps listeners attached
    // to them connected across a second publish.
    EXPECT_EQ(Publish(forwarder).events, first.events);
}

TEST_F(ForwarderTest, ForwardEventRaisesOnlyAPublishedTagsEvent) {
    AnimationEventTag* swing = Tag("Swing");
    AnimationEventTag* step = Tag("Step");
    AnimationEventForwarder* forwarder = Forwarder({swing, step});
    auto* first = Make<wiring_test::Handler>("First");
    auto* second = Make<wiring_test::Handler>("Second");

    forwarder->ForwardEvent(swing);  // never published: nothing to raise
    const Published published = Publish(forwarder);
    // Events come in tag order, so events[0] is Swing's. The Rc made here is gone after the
    // statement, so the event must keep what it needs to call the handler later.
    published.events[0]->AddListener(
        *engine::MakeRc<CustomAction<>>(engine::Bind<&wiring_test::Handler::Ping>(first)));
    published.events[0]->AddListener(
        *engine::MakeRc<CustomAction<>>(engine::Bind<&wiring_test::Handler::Ping>(second)));

    forwarder->ForwardEvent(swing);
    forwarder->ForwardEvent(Tag("Unknown"));
    forwarder->ForwardEvent(nullptr);
    // Second was added last and is called first. Two lines in total also prove that the early
    // forward, the unknown tag and the null raised nothing.
    EXPECT_EQ(Journal(), (Lines{"Second.Ping", "First.Ping"}));
    // A tag without an event is ignored silently, not logged as an error.
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(ForwarderTest, EditingMakesNewEventsAndDropsTheirListeners) {
    AnimationEventTag* swing = Tag("Swing");
    AnimationEventForwarder* forwarder = Forwarder({swing});
    auto* handler = Make<wiring_test::Handler>("Lamp");
    // Wiring the handler makes the forwarder publish, so Swing's event exists and has a listener
    // before the tags are edited.
    MakeRegisteror<DestroyeeEventRegisteror>({Record(handler, 0, forwarder, 0)});

    forwarder->m_EventTags.push_back(Tag("Step"));
    // Changing the tags is not enough, as the first test shows; validation is what discards the
    // events already made.
    forwarder->OnValidate();
    forwarder->ForwardEvent(swing);
    EXPECT_TRUE(Journal().empty());
    // The next publish builds from the edited list, so Step now appears beside Swing.
    EXPECT_EQ(Publish(forwarder).names, (std::vector<std::optional<std::string>>{"Swing", "Step"}));

    // The registration's hook still refers to the replaced event: destroying the handler is safe.
    engine::Destroy(handler->GetSceneObject());
    EndFrame();
}

// A clip event at 0.5 of a one-second attack reaches the wired action through the forwarder
// exactly once per swing, at every frame rate and at three times the speed.
TEST_F(ForwarderTest, ClipEventReachesTheWiredActionOncePerSwing) {
    struct Case {
        float fps;
        float attackSpeed;
    };
    // The clip advances by speed / fps per step. At 10 fps and speed 3 it goes 0.3, 0.6 and jumps
    // over the event at 0.5; at 10 fps and speed 1 a step lands about on it, where a miss or a
    // double call would show.
    for (const Case c : {Case{10, 1}, Case{30, 1}, Case{60, 1}, Case{240, 1}, Case{10, 3},
                         Case{30, 3}, Case{60, 3}, Case{240, 3}}) {
        SCOPED_TRACE(fmt::format("{} fps, attack speed {}", c.fps, c.attackSpeed));
        // The cases share one test body, so the objects and journal lines of the previous case
        // must go before the next one counts its pings.
        engine::ResetEngine();
        Journal().clear();

        AnimationEventTag* hit = Tag("Hit");
        auto* attackClip = engine::DataAsset::Create<engine::AnimationClip>("Attack");
        attackClip->m_Length = 1;
        // The clip names the method as text and passes the tag as its argument; the animator is
        // put on the forwarder's own object below so that the call finds it.
        attackClip->AddEvent(0.5f, "ForwardEvent", hit);
        auto* idleClip = engine::DataAsset::Create<engine::AnimationClip>("Idle");
        idleClip->m_Loop = true;
        auto* controller = engine::DataAsset::Create<engine::AnimatorController>("Knight");
        controller->AddParameter("Attack", engine::AnimatorParameterType::Trigger);
        controller->AddParameter("Attack Speed", engine::AnimatorParameterType::Float);
        controller->AddState("Idle", idleClip);
        controller->AddState("Attack", attackClip).m_SpeedParameter = "Attack Speed";
        controller->AddTransition("", "Attack", {{engine::AnimatorConditionMode::If, "Attack", 0}});
        // The way back needs no trigger, only the end of the clip, so the animator is in Idle
        // again before the next swing is triggered.
        controller->AddTransition("Attack", "Idle").m_AtEnd = true;

        AnimationEventForwarder* forwarder = Forwarder({hit});
        auto* animator = forwarder->GetSceneObject()->AddComponent<engine::Animator>();
        animator->m_Controller = controller;
        animator->SetFloat("Attack Speed", c.attackSpeed);
        auto* target = Make<wiring_test::Handler>("Target");
        MakeRegisteror<AwakeeEventRegisteror>({Record(target, 0, forwarder, 0)});

        const float dt = 1 / c.fps;
        for (int swing = 1; swing <= 3; ++swing) {
            animator->SetTrigger("Attack");
            // One step has to take up the trigger. Asserting the state here keeps the loop below
            // from ending at once without a swing.
            engine::PlayerLoop::Step(dt);
            ASSERT_EQ(animator->CurrentStateName(), "Attack");
            // The slowest case, 240 fps at speed 1, needs about 240 steps, so the cap of 1000 is
            // reached only if the state never ends.
            for (int frame = 0; frame < 1000 && animator->CurrentStateName() == "Attack"; ++frame)
                engine::PlayerLoop::Step(dt);
            // Counting after each swing keeps a double call in one swing from hiding a missed call
            // in another.
            EXPECT_EQ(Journal().size(), static_cast<size_t>(swing));
        }
        // The parentheses pick the vector constructor that makes three copies of the line.
        EXPECT_EQ(Journal(), (Lines(3, "Target.Ping")));
        EXPECT_TRUE(m_Log.Entries().empty());
    }
}

}  // namespace
}  // namespace animation_event_forwarder_test
