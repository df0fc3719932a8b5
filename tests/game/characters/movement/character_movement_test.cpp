// The movement part on a real navigation surface and physics world: two rooms joined by a
// narrow bridge, a character that walks, turns and is knocked back.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "game/characters/movement/character_movement.h"
#include "tests/game/characters/character_test_support.h"

namespace {

using namespace Kelm::Quillmarch::CharacterControlling;
using character_test::FakeAnimation;
using character_test::Note;
using engine_test::Journal;
using engine_test::Lines;
using foundation_test::ActionArgTypes;
using foundation_test::ActionNames;
using foundation_test::PublishedActions;
using Kelm::Framework::GenericEventSystem::BaseEvent;
using Kelm::Framework::GenericEventSystem::EventList;

// A layer is given as its number; a mask that accepts it needs the bit, 1 << 8.
constexpr int kGroundLayer = 8;
constexpr float kFrame = 0.05f;
const glm::vec3 kRoomA{0, 0, 0};
const glm::vec3 kRoomB{20, 0, 0};

// Builds a fresh world for each test. Tests that loop over cases call TearDown and SetUp
// themselves between cases, which makes the pointers from the case before invalid until MakeWalker
// sets them again.
class MovementTest : public engine_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Rooms 10 x 10 at x = 0 and x = 20, a bridge 2 wide between them; tops at y = 0.
        AddFloor("RoomA", {0, -0.5f, 0}, {10, 1, 10});
        // The bridge reaches from x = 4.75 to 15.25 and so overlaps each room by 0.25; without an
        // overlap the surface could break apart at the edges at 5 and 15.
        AddFloor("Bridge", {10, -0.5f, 0}, {10.5f, 1, 2});
        AddFloor("RoomB", {20, -0.5f, 0}, {10, 1, 10});
        m_Surface = engine::SceneObject::Create("Surface")->AddComponent<engine::NavMeshSurface>();
        ASSERT_TRUE(m_Surface->BuildNavMesh());
    }

    // The navigation source and the collider get the same size, so the surface the agent walks on
    // and the ground the physics finds lie at the same height. A centre at -0.5 with a height of 1
    // puts the top at 0.
    void AddFloor(const std::string& name, glm::vec3 center, glm::vec3 size) {
        engine::SceneObject* floor = engine::SceneObject::Create(name);
        floor->SetLayer(kGroundLayer);
        floor->GetTransform()->SetPosition(center);
        floor->AddComponent<engine::NavMeshSource>()->m_Size = size;
        floor->AddComponent<engine::BoxCollider>()->SetSize(size);
    }

    Character* MakeWalker(glm::vec3 position, const std::string& name = "Walker") {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        object->SetActive(false);
        object->GetTransform()->SetPosition(position);
        auto* body = object->AddComponent<engine::Rigidbody>();
        // While walking, the agent moves the character, so the body is kinematic and without
        // gravity. A knock-back reverses both and later has to bring back this state.
        body->m_IsKinematic = true;
        body->m_UseGravity = false;
        auto* capsule = object->AddComponent<engine::CapsuleCollider>();
        // Puts the bottom of the capsule at the object's origin, so a walker at height 0 stands on
        // the floor.
        capsule->SetCenter({0, 1, 0});
        auto* agent = object->AddComponent<engine::NavMeshAgent>();
        auto* character = object->AddComponent<Character>();
        auto* fighter = object->AddComponent<CharacterFighter>();
        m_Movement = object->AddComponent<CharacterMovement>();
        m_Movement->m_NavMesh = agent;
        m_Movement->m_RigidBody = body;
        m_Movement->m_Collider = capsule;
        m_Movement->m_Ground.m_GroundLayer = 1 << kGroundLayer;
        character->m_Fighter = fighter;
        character->m_Movement = m_Movement;
        character->m_CharacterAnimationController = object->AddComponent<FakeAnimation>();
        character->m_Vfx = object->AddComponent<CharacterVFX>();
        object->SetActive(true);
        m_Agent = agent;
        m_Body = body;
        // Added before the first frame and followed by a cleared journal, so whatever the start
        // writes is not mixed with the events of a test's own orders.
        ListenToEvents(m_Movement);
        Frames(1, kFrame);  // Start: the owner resets its parts
        Journal().clear();
        return character;
    }

    // All five events write into one shared journal, so its lines keep the order in which they
    // were raised. That order is what the tests compare.
    void ListenToEvents(CharacterMovement* movement) {
        movement->m_OnCloseTarget.AddListener(engine::Bind<&MovementTest::OnClose>(this));
        movement->m_OnStartMoving.AddListener(engine::Bind<&MovementTest::OnStart>(this));
        movement->m_OnEndMoving.AddListener(engine::Bind<&MovementTest::OnEnd>(this));
        movement->m_OnCancelMoving.AddListener(engine::Bind<&MovementTest::OnCancel>(this));
        movement->m_OnCompleteMoving.AddListener(engine::Bind<&MovementTest::OnComplete>(this));
    }
    void OnClose(Character* c) {
        Note("close " + c->Name());
        // Recorded inside the event, because by the time the walk ends the walker has moved on.
        m_ClosePosition = c->GetTransform()->Position();
    }
    void OnStart(Character* c) { Note("start " + c->Name()); }
    void OnEnd(Character* c) { Note("end " + c->Name()); }
    void OnCancel(Character* c) { Note("cancel " + c->Name()); }
    void OnComplete(Character* c) { Note("complete " + c->Name()); }

    // Steps until the walk ends; the number of frames it took, or -1.
    int WalkFrames(int limit) {
        for (int i = 1; i <= limit; ++i) {
            // Steps before it looks, so the result is at least 1 even when the first frame ends
            // the walk, and a check for more than 0 catches the -1 of a walk that did not end.
            Frames(1, kFrame);
            if (!m_Movement->IsMoving())
                return i;
        }
        return -1;
    }
    glm::vec3 Position() const { return m_Movement->GetTransform()->Position(); }
    // Distance in the floor plane. Height is left out, so a small gap between the walker and the
    // floor does not count as distance to the goal.
    static float Flat(glm::vec3 a, glm::vec3 b) {
        return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
    }
    int Errors() const {
        int count = 0;
        for (const auto& entry : m_Log.Entries())
            count += entry.level == engine::LogLevel::Error;
        return count;
    }

    engine::NavMeshSurface* m_Surface = nullptr;
    CharacterMovement* m_Movement = nullptr;
    engine::NavMeshAgent* m_Agent = nullptr;
    engine::Rigidbody* m_Body = nullptr;
    glm::vec3 m_ClosePosition{0.0f};
};

TEST_F(MovementTest, WalksOverTheBridgeAndRaisesCloseThenCompleteThenEnd) {
    Character* walker = MakeWalker(kRoomA);
    walker->Move(kRoomB);
    EXPECT_EQ(Journal(), (Lines{"start Walker"}));
    EXPECT_TRUE(m_Movement->IsMoving());

    // 20 m at 3 m/s with acceleration and braking: well under 12 s.
    int frames = WalkFrames(240);
    ASSERT_GT(frames, 0);
    // At full speed the whole way, 20 m take 6.67 s, or 134 frames. Fewer would mean that the
    // walker was moved faster than its speed allows.
    EXPECT_GT(frames * kFrame, 20.0f / 3.0f);
    EXPECT_EQ(Journal(), (Lines{"start Walker", "close Walker", "complete Walker", "end Walker"}));
    EXPECT_LT(Flat(Position(), kRoomB), 0.2f + 0.05f);
    // The close event came once the path left was within the closing distance.
    EXPECT_LT(Flat(m_ClosePosition, kRoomB), 2.0f + 0.2f);
    // One frame at 3 m/s covers at most 0.15 m, so the event should come between about 1.85 and 2
    // m before the goal. The lower bound shows that it does not wait for the arrival.
    EXPECT_GT(Flat(m_ClosePosition, kRoomB), 1.0f);
    EXPECT_TRUE(m_Agent->IsStopped());
    EXPECT_EQ(Errors(), 0);
}

TEST_F(MovementTest, AZeroVelocityThresholdAtOrBelowZeroStillLetsAWalkComplete) {
    // Once arrived the agent keeps its path at zero velocity: only a positive threshold reads that
    // as stopped, so the threshold is raised to its minimum.
    const float thresholds[] = {0.0f, -1.0f, std::nanf("")};
    // NaN fails every ordered comparison, so the rule for the minimum has to catch it as well as 0
    // and negative values. The field keeps what was set, and the accessor gives the value in use.
    for (float threshold : thresholds) {
        SCOPED_TRACE(threshold);
        TearDown();
        SetUp();
        Character* walker = MakeWalker(kRoomA);
        m_Movement->m_ZeroVelocitySquare = threshold;
        EXPECT_EQ(m_Movement->ZeroVelocitySquare(), CharacterMovement::MinZeroVelocitySquare);
        walker->Move(kRoomA + glm::vec3(3, 0, 0));
        EXPECT_GT(WalkFrames(200), 0);
        EXPECT_EQ(Journal(),
                  (Lines{"start Walker", "close Walker", "complete Walker", "end Walker"}));
    }
}

TEST_F(MovementTest, ArrivesWhenThePathLeftIsExactlyTheStoppingDistance) {
    // "At most": a path left equal to the stopping distance is an arrival, 0 included.
    const Lines walk{"start Walker", "close Walker", "complete Walker", "end Walker"};
    {
        SCOPED_TRACE("stopping distance 0, ordered to where it stands");
        Character* walker = MakeWalker(kRoomA);
        // The path left is 0 from the start and so is the stopping distance. With "less than" as
        // the rule, this walk would not end.
        walker->Move(Position(), 0.0f);
        EXPECT_GT(WalkFrames(20), 0);
        EXPECT_EQ(m_Agent->RemainingDistance(), 0.0f);
        EXPECT_EQ(Journal(), walk);
    }
    {
        SCOPED_TRACE("the stopping distance is the path left at rest");
        TearDown();
        SetUp();
        Character* walker = MakeWalker(kRoomA);
        const glm::vec3 destination = kRoomA + glm::vec3(4, 0, 0);
        walker->Move(destination, 1.0f);
        ASSERT_GT(WalkFrames(200), 0);
        const float left = m_Agent->RemainingDistance();
        ASSERT_GT(left, 0.0f);
        Journal().clear();
        // The walker stands exactly the given distance from the goal, so it has to arrive without
        // a step. The goal has not changed, so the close event is not raised a second time.
        walker->Move(destination, left);  // the same point: only the stopping distance changes
        EXPECT_GT(WalkFrames(20), 0);
        // Compared exactly: the smallest movement would change the path left, so equality shows
        // that the walker stayed where it was.
        EXPECT_EQ(m_Agent->RemainingDistance(), left);
        EXPECT_EQ(Journal(), (Lines{"start Walker", "complete Walker", "end Walker"}));
    }
}

TEST_F(MovementTest, TheBridgeIsTheOnlyWayAcross) {
    // The straight line from a corner of room A to a corner of room B leaves the floor: the
    // walker must pass the bridge, so it takes longer than the straight distance needs.
    Character* walker = MakeWalker({2, 0, 4});
    // The straight line leaves room A at x = 5 with z = 2.5, well outside the bridge, whose half
    // width is 1.
    walker->Move(glm::vec3(18, 0, -4));
    bool crossedOnBridge = true;
    for (int i = 0; i < 300 && m_Movement->IsMoving(); ++i) {
        Frames(1, kFrame);
        glm::vec3 p = Position();
        // The range stays half a metre inside both ends of the gap, where rounding a room's corner
        // could confuse the result. At x = 6 the straight line would have z = 2 and fail here.
        if (p.x > 5.5f && p.x < 14.5f && std::abs(p.z) > 1.0f)
            crossedOnBridge = false;
    }
    EXPECT_FALSE(m_Movement->IsMoving());
    EXPECT_TRUE(crossedOnBridge);
    EXPECT_LT(Flat(Position(), {18, 0, -4}), 0.25f);
}

TEST_F(MovementTest, ASecondOrderToTheSamePointOnlyChangesTheStoppingDistance) {
    Character* walker = MakeWalker(kRoomA);
    walker->Move(glm::vec3(4, 0, 0));
    ASSERT_GT(WalkFrames(200), 0);
    EXPECT_TRUE(m_Movement->HasClosedTarget());
    Journal().clear();

    // The walker rests about 0.2 m from the goal, already within 1.5 m, so the order completes
    // without walking. The start, complete and end events still come, so listeners see a full
    // walk.
    walker->Move(glm::vec3(4, 0, 0), 1.5f);
    EXPECT_FLOAT_EQ(m_Agent->StoppingDistance(), 1.5f);
    ASSERT_GT(WalkFrames(20), 0);
    // Not re-armed: no second close event for the same destination.
    EXPECT_EQ(Journal(), (Lines{"start Walker", "complete Walker", "end Walker"}));
}

TEST_F(MovementTest, RetargetingAWalkReArmsTheCloseEventWithoutAnotherStart) {
    Character* walker = MakeWalker(kRoomA);
    walker->Move(glm::vec3(4, 0, 0));
    // Two entries mean start and close, so the new order falls after the close event and before
    // the arrival, where re-arming matters.
    for (int i = 0; i < 100 && Journal().size() < 2; ++i)
        Frames(1, kFrame);
    ASSERT_EQ(Journal(), (Lines{"start Walker", "close Walker"}));
    // The new goal is about 4 m away, farther than the closing distance of 2 m, so a re-armed
    // event has to be raised a second time. The walk itself goes on, which is why no second start
    // is logged.
    walker->Move(glm::vec3(4, 0, 4));
    EXPECT_FALSE(m_Movement->HasClosedTarget());
    ASSERT_GT(WalkFrames(100), 0);
    EXPECT_EQ(Journal(), (Lines{"start Walker", "close Walker", "close Walker", "complete Walker",
                                "end Walker"}));
    EXPECT_LT(Flat(Position(), {4, 0, 4}), 0.25f);
}

TEST_F(MovementTest, StopMoveCancelsOnceAndThenDoesNothing) {
    Character* walker = MakeWalker(kRoomA);
    walker->Move(kRoomB);
    Frames(10, kFrame);
    walker->StopMove();
    // With no walk left to cancel, the second call must not raise cancel and end again.
    walker->StopMove();
    EXPECT_EQ(Journal(), (Lines{"start Walker", "cancel Walker", "end Walker"}));
    EXPECT_FALSE(m_Movement->IsMoving());
    glm::vec3 stopped = Position();
    Frames(20, kFrame);
    EXPECT_LT(Flat(Position(), stopped), 1.0f);  // braking only
}

TEST_F(MovementTest, ContinueResumesTheLastOrderWithTheAgentsStoppingDistance) {
    Character* walker = MakeWalker(kRoomA);
    walker->Move(glm::vec3(4, 0, 4), 1.0f);
    // A quarter of a second at up to 3 m/s is at most 0.75 m of a path of 5.66 m, so the walk is
    // stopped far from its goal and before the close event.
    Frames(5, kFrame);
    walker->StopMove();
    m_Movement->Continue();
    m_Movement->Continue();  // already walking: nothing
    EXPECT_TRUE(m_Movement->IsMoving());
    ASSERT_GT(WalkFrames(100), 0);
    // Resuming keeps the 1 m given with the first order. Falling back to the usual 0.2 m would
    // bring the walker about 0.8 m too near.
    EXPECT_NEAR(Flat(Position(), {4, 0, 4}), 1.0f, 0.1f);
    EXPECT_EQ(Journal(), (Lines{"start Walker", "cancel Walker", "end Walker", "start Walker",
                                "close Walker", "complete Walker", "end Walker"}));
}

TEST_F(MovementTest, FollowsAMovingTarget) {
    Character* walker = MakeWalker(kRoomA);
    engine::Transform* target = engine::SceneObject::Create("Target")->GetTransform();
    target->SetPosition({3, 0, 3});
    walker->Move(target);
    // In half a second the walker covers at most 1.5 m of 4.24 m, so it is still outside the
    // closing distance when the target jumps away. The journal therefore holds one close event.
    Frames(10, kFrame);
    target->SetPosition({20, 0, 2});
    Frames(2, kFrame);
    // The goal is followed while walking, without a new order: two frames after the jump the agent
    // is already bound for the new position.
    EXPECT_LT(glm::length(m_Agent->Destination() - glm::vec3(20, 0, 2)), 0.1f);
    EXPECT_TRUE(m_Movement->IsMoving());
    ASSERT_GT(WalkFrames(300), 0);
    EXPECT_LT(Flat(Position(), {20, 0, 2}), 0.25f);
    EXPECT_EQ(Journal(), (Lines{"start Walker", "close Walker", "complete Walker", "end Walker"}));
}

// Whether the goal or the walker lies off the surface, the order is first announced and then
// cancelled. Each start is thus matched by an end, and nobody is left waiting for a walk that
// cannot happen.
TEST_F(MovementTest, RefusedDestinationsAreLoggedAndCancelTheWalk) {
    struct Case {
        const char* name;
        glm::vec3 start;
        glm::vec3 destination;
    };
    const Case cases[] = {
        {"off the surface", kRoomA, {50, 0, 50}},
        {"walker off the surface", {60, 0, 60}, kRoomB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Character* walker = MakeWalker(c.start);
        // Drops whatever placing a walker off the surface may have logged, so the error found
        // below belongs to the order.
        m_Log.Clear();
        walker->Move(c.destination);
        Frames(3, kFrame);
        EXPECT_FALSE(m_Movement->IsMoving());
        EXPECT_EQ(Journal(), (Lines{"start Walker", "cancel Walker", "end Walker"}));
        bool logged = false;
        for (const auto& entry : m_Log.Entries())
            logged |= entry.level == engine::LogLevel::Error &&
                      entry.message.find("not on a navigation surface") != std::string::npos;
        EXPECT_TRUE(logged);
    }
}

// An order is remembered while the agent is off and handed to it once it is on again. Until then
// the walk counts as moving, and the standing walker must not be taken for one that has arrived.
TEST_F(MovementTest, AWalkOrderedWithTheAgentOffWaitsForIt) {
    Character* walker = MakeWalker(kRoomA);
    m_Movement->EnableNavMesh(false);
    walker->Move(glm::vec3(3, 0, 0));
    Frames(10, kFrame);
    EXPECT_TRUE(m_Movement->IsMoving());
    EXPECT_FALSE(m_Movement->LastMove().isDestinationSynced);
    EXPECT_LT(Flat(Position(), kRoomA), 0.01f);
    m_Movement->EnableNavMesh(true);
    ASSERT_GT(WalkFrames(100), 0);
    EXPECT_LT(Flat(Position(), {3, 0, 0}), 0.25f);
}

TEST_F(MovementTest, TurnsAtItsAngularSpeedAndCallsTheFirstCallbackOnly) {
    MakeWalker(kRoomA);
    int firstDone = 0;
    int secondDone = 0;
    auto first = engine::Delegate<void()>::Callable([&] { ++firstDone; });
    auto second = engine::Delegate<void()>::Callable([&] { ++secondDone; });
    // 90 degrees at 130 degrees per second: 0.69 s, 14 frames of 0.05 s.
    m_Movement->RotateTo(glm::vec3(1, 0, 0), first);
    Frames(7, kFrame);
    float turned = engine::Angle(glm::quat(1, 0, 0, 0), m_Movement->GetTransform()->Rotation());
    // The first step ran inside the call, by the last frame's time.
    EXPECT_NEAR(turned, 130.0f * kFrame * 8, 1.0f);
    // Retarget to 180 degrees: the second callback is dropped.
    m_Movement->RotateToward(glm::vec3(0, 5, -5), second);
    Frames(30, kFrame);
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 0);
    EXPECT_TRUE(engine::Approximately(m_Movement->GetTransform()->Rotation(),
                                      engine::LookRotation({0, 0, -1})));

    // Already facing: the callback runs inside the call.
    m_Movement->RotateTo(glm::vec3(0, 0, -1), second);
    // No frame is stepped in between, so a caller has to expect its callback before RotateTo
    // returns.
    EXPECT_EQ(secondDone, 1);
}

TEST_F(MovementTest, ACallbackMayStartTheNextTurn) {
    MakeWalker(kRoomA);
    int done = 0;
    auto last = engine::Delegate<void()>::Callable([&] { ++done; });
    // The finished turn has to be closed before its callback runs. Were it still open, the new
    // turn would count as a retarget, its callback would be dropped and the counter would stay at
    // 0.
    auto next = engine::Delegate<void()>::Callable(
        [&] { m_Movement->RotateTo(glm::vec3(-1, 0, 0), last); });
    m_Movement->RotateTo(glm::vec3(1, 0, 0), next);
    // 90 then 180 degrees: 2.1 s.
    Frames(60, kFrame);
    // The turn started from the callback is a turn of its own, not a retarget of the ending one.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(engine::Approximately(m_Movement->GetTransform()->Rotation(),
                                      engine::LookRotation({-1, 0, 0})));
}

TEST_F(MovementTest, KnockBackHandsTheBodyToPhysicsAndBackOnceGrounded) {
    Character* walker = MakeWalker(kRoomA);
    walker->Move(glm::vec3(-4, 0, 0));
    Frames(2, kFrame);
    // The three switches belong together: the agent must let go while physics moves the body, or
    // both would set its position. The push points away from the walk, so a move to positive x can
    // come from physics alone.
    walker->Push({2, 1, 0});
    EXPECT_FALSE(m_Agent->Enabled());
    EXPECT_FALSE(m_Body->IsKinematic());
    EXPECT_TRUE(m_Body->UseGravity());

    Frames(3, kFrame);
    EXPECT_GT(Position().x, 0.2f);  // thrown away from where it walked
    EXPECT_FALSE(m_Agent->Enabled());
    // A second push during the knock-back applies at once.
    glm::vec3 before = m_Body->Velocity();
    m_Movement->Push({0, 0, 0.5f});
    // The push acts as an impulse, so the speed changes by the push divided by the mass, 0.5 /
    // mass along z, without waiting for a physics step.
    EXPECT_NEAR(m_Body->Velocity().z - before.z, 0.5f / m_Body->Mass(), 0.01f);

    for (int i = 0; i < 200 && !m_Agent->Enabled(); ++i)
        Frames(1, kFrame);
    ASSERT_TRUE(m_Agent->Enabled());
    EXPECT_TRUE(m_Body->IsKinematic());
    EXPECT_FALSE(m_Body->UseGravity());
    // The speed of the throw is cleared with the return to the agent, so none of it is carried
    // into the next knock-back.
    EXPECT_EQ(m_Body->Velocity(), glm::vec3(0.0f));
    EXPECT_TRUE(m_Movement->IsGrounded());
    // The walk it was on goes on to the end.
    EXPECT_TRUE(m_Movement->IsMoving());
    // The order outlives the knock-back: the agent takes up the same goal again, and the journal
    // shows one start and no cancel for the whole way.
    ASSERT_GT(WalkFrames(200), 0);
    EXPECT_LT(Flat(Position(), {-4, 0, 0}), 0.25f);
    EXPECT_EQ(Journal(), (Lines{"start Walker", "close Walker", "complete Walker", "end Walker"}));
}

TEST_F(MovementTest, AKnockBackWithoutAWalkLeavesTheCharacterWhereItLands) {
    MakeWalker({3, 0, 3});
    m_Movement->Push({1, 0.5f, 0});
    for (int i = 0; i < 200 && !m_Agent->Enabled(); ++i)
        Frames(1, kFrame);
    ASSERT_TRUE(m_Agent->Enabled());
    glm::vec3 landed = Position();
    EXPECT_GT(landed.x, 3.1f);
    // Two seconds at 3 m/s would take the walker the 4.2 m or so to the origin, so a goal wrongly
    // sent on landing would show clearly.
    Frames(40, kFrame);
    // Not sent to the cleared order's point (the origin).
    EXPECT_LT(Flat(Position(), landed), 0.05f);
    EXPECT_EQ(Errors(), 0);
}

// Landing alone does not give the body back to the agent. The owner must also be alive, so a dead
// character stays under physics though it is on the ground.
TEST_F(MovementTest, ADeadCharacterStaysAPhysicalBody) {
    Character* walker = MakeWalker(kRoomA);
    walker->Fighter()->Die();
    m_Movement->Push({2, 1, 0});
    Frames(100, kFrame);
    EXPECT_FALSE(m_Agent->Enabled());
    EXPECT_FALSE(m_Body->IsKinematic());
    EXPECT_TRUE(m_Movement->IsGrounded());
}

TEST_F(MovementTest, GroundCheckerLooksBelowTheScaledCapsule) {
    MakeWalker(kRoomA);
    EXPECT_TRUE(m_Movement->IsGrounded());
    // The bottom of the capsule is now 0.6 above the floor, just beyond the reach of the 0.5
    // sphere.
    m_Movement->GetTransform()->SetPosition({0, 0.6f, 0});
    EXPECT_FALSE(m_Movement->IsGrounded());
    // With the capsule raised by 0.5 its bottom is 0.7 above the floor here: airborne; scaled
    // to half height, the bottom comes down to 0.45 and the sphere of radius 0.5 meets the floor.
    m_Movement->Collider()->SetCenter({0, 1.5f, 0});
    m_Movement->GetTransform()->SetPosition({0, 0.2f, 0});
    EXPECT_FALSE(m_Movement->IsGrounded());
    m_Movement->GetTransform()->SetLocalScale({1, 0.5f, 1});
    EXPECT_TRUE(m_Movement->IsGrounded());
    // The radius is not scaled.
    m_Movement->GetTransform()->SetLocalScale({0.1f, 0.5f, 0.1f});
    EXPECT_TRUE(m_Movement->IsGrounded());
}

TEST_F(MovementTest, PublishesItsEventsAndActionsInOrder) {
    MakeWalker(kRoomA);
    std::vector<BaseEvent*> events;
    m_Movement->AddEvents(EventList(events));
    // The events are compared by address, so each entry must be the movement's own member and
    // stand in exactly this place.
    EXPECT_EQ(events,
              (std::vector<BaseEvent*>{&m_Movement->m_OnCloseTarget, &m_Movement->m_OnStartMoving,
                                       &m_Movement->m_OnEndMoving, &m_Movement->m_OnCancelMoving,
                                       &m_Movement->m_OnCompleteMoving}));
    auto actions = PublishedActions(*m_Movement);
    // Four actions share the name Move and are told apart by their argument types alone, so both
    // lists have to be kept in the same order.
    EXPECT_EQ(ActionNames(actions), (Lines{"Move", "Move", "Move", "Move", "Continue", "StopMove",
                                           "Push", "ResetValues"}));
    EXPECT_EQ(ActionArgTypes(actions), (Lines{"Vector3", "Vector3, float", "Transform",
                                              "Transform, float", "", "", "Vector3", ""}));
}

TEST_F(MovementTest, MoveTargetsWalksTheListAndReportsTheEnd) {
    Character* walker = MakeWalker(kRoomA);
    auto* link = engine::SceneObject::Create("Link")->AddComponent<CharacterLink>();
    auto* asset = engine::DataAsset::Create<CharacterAsset>("Walker asset");
    link->m_Character = walker;
    link->m_CharacterAsset = asset;
    // The link was added to an active object and enabled while its fields were still empty.
    // Switching it off and on runs the enable again with both set, and that makes the asset lead
    // to the walker.
    link->SetEnabled(false);
    link->SetEnabled(true);
    ASSERT_EQ(asset->GetCharacter(), walker);

    auto* walk = engine::SceneObject::Create("Walk")->AddComponent<CharacterMoveTargets>();
    walk->m_Character = asset;
    // The middle point lies on the bridge and the last in the other room, so the list takes the
    // walker across the gap in three separate walks.
    const glm::vec3 points[] = {{3, 0, 0}, {10, 0, 0}, {20, 0, 3}};
    for (glm::vec3 p : points) {
        engine::Transform* t = engine::SceneObject::Create("Point")->GetTransform();
        t->SetPosition(p);
        walk->m_Targets.push_back(t);
    }
    int ends = 0;
    walk->AddOnReachEndTarget(engine::Delegate<void()>::Callable([&] { ++ends; }));
    walk->MoveToTargets();
    // Were the second call accepted, the list could be started twice; three completed walks and a
    // single end call show that it was not.
    walk->MoveToTargets();  // already walking: ignored
    EXPECT_TRUE(walk->IsMoving());
    for (int i = 0; i < 400 && walk->IsMoving(); ++i)
        Frames(1, kFrame);
    EXPECT_FALSE(walk->IsMoving());
    EXPECT_EQ(ends, 1);
    EXPECT_LT(Flat(Position(), points[2]), 0.25f);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "complete Walker"), 3);
    // Unsubscribed at the end: a later walk does not move the index.
    walker->Move(glm::vec3(18, 0, 0));
    ASSERT_GT(WalkFrames(100), 0);
    // The index stays at 3, the number of targets and so one past the last. Were the walker still
    // listening, this completed walk would have raised it to 4.
    EXPECT_EQ(walk->TargetIndex(), 3);
}

}  // namespace

namespace {

// Uses the setup of MovementTest unchanged and gives this test a suite name of its own.
class MoveTargetsCancelTest : public MovementTest {};

TEST_F(MoveTargetsCancelTest, ACancelledWalkLeavesTheWalkerWaiting) {
    Character* walker = MakeWalker(kRoomA);
    auto* link = engine::SceneObject::Create("Link")->AddComponent<CharacterLink>();
    auto* asset = engine::DataAsset::Create<CharacterAsset>("Walker asset");
    link->m_Character = walker;
    link->m_CharacterAsset = asset;
    link->SetEnabled(false);
    link->SetEnabled(true);
    auto* walk = engine::SceneObject::Create("Walk")->AddComponent<CharacterMoveTargets>();
    walk->m_Character = asset;
    engine::Transform* point = engine::SceneObject::Create("Point")->GetTransform();
    point->SetPosition({4, 0, 0});
    walk->m_Targets.push_back(point);
    walk->MoveToTargets();
    Frames(5, kFrame);
    walker->StopMove();
    // Three seconds pass without progress: a cancelled walk raises an end event too, so the list
    // has to advance on completion and not on the end of a walk.
    Frames(60, kFrame);
    EXPECT_TRUE(walk->IsMoving());
    EXPECT_EQ(walk->TargetIndex(), 0);
    // A later completed walk of the same character moves it on.
    walker->Move(glm::vec3(2, 0, 0));
    ASSERT_GT(WalkFrames(100), 0);
    EXPECT_FALSE(walk->IsMoving());
}

}  // namespace
