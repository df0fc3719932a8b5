/*
 * Walks navigation agents over small built floors and checks where they are, how fast they move
 * and what gets logged. Tests lay out box sources, build a surface from them, add agents and step
 * the player loop in frames of fixed length, so a walk unfolds the same way in simulated time. The
 * order matters: a surface covers the sources present when it is built, and an agent accepts a
 * destination once it stands on a built surface. Beyond the plain walk, the tests rebuild, empty
 * or destroy the surface under a walking agent, feed in unusable settings, and check that a
 * refused call leaves the earlier state in place.
 */
#include "engine/navigation/navigation.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "tests/engine/engine_test_fixture.h"

namespace {

using engine::NavMeshAgent;
using engine::NavMeshSource;
using engine::NavMeshSurface;
using engine::SceneObject;

// At the walking speed of 3.5 m/s one frame covers about 0.12 m, which is the scale behind the
// distance tolerances below.
constexpr float kFrame = 1.0f / 30.0f;

class NavigationTest : public engine_test::EngineTest {
  protected:
    // A floor slab whose top face lies at y = topY.
    static SceneObject* Floor(const std::string& name, glm::vec3 center, glm::vec2 sizeXZ,
                              float topY = 0.0f) {
        SceneObject* object = SceneObject::Create(name);
        // The slab is 0.5 thick and placed by its centre, so the centre goes 0.25 below the wanted
        // top: topY = 0 gives a box from y = -0.5 to 0. The y of `center` is ignored.
        object->GetTransform()->SetPosition(glm::vec3(center.x, topY - 0.25f, center.z));
        auto* source = object->AddComponent<NavMeshSource>();
        source->m_Size = glm::vec3(sizeXZ.x, 0.5f, sizeXZ.y);
        return object;
    }
    // Room A spans x in [-5, 5], room B x in [13, 23], both z in [-5, 5]; the bridge between them
    // is 2 m wide (z in [-1, 1]), so an agent of radius 0.5 walks it within |z| <= 0.5.
    void TwoRooms() {
        Floor("RoomA", {0, 0, 0}, {10, 10});
        // Centred at x = 9 and 8 long, the bridge spans x from 5 to 13 and so touches the edges of
        // both rooms. A gap here would split the surface and leave room B unreachable.
        Floor("Bridge", {9, 0, 0}, {8, 2});
        Floor("RoomB", {18, 0, 0}, {10, 10});
        m_Surface = SceneObject::Create("Navigation")->AddComponent<NavMeshSurface>();
        // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
        ASSERT_TRUE(m_Surface->BuildNavMesh());
    }
    // The position is set before the component is added, so the agent starts out at that point.
    // Tests ask IsOnNavMesh() right after this returns, without stepping a frame first.
    static NavMeshAgent* Agent(glm::vec3 position, const std::string& name = "Walker") {
        SceneObject* object = SceneObject::Create(name);
        object->GetTransform()->SetPosition(position);
        return object->AddComponent<NavMeshAgent>();
    }
    static glm::vec3 Pos(const NavMeshAgent* agent) { return agent->GetTransform()->Position(); }
    // Leaves out y because the walkable surface need not lie exactly at the floor's height; where
    // height matters the tests check it separately, with a tolerance of 0.3.
    static float FlatDistance(glm::vec3 a, glm::vec3 b) {
        return engine::Distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
    }
    // Steps until the agent has arrived (velocity zero, path computed), at most `limit` frames.
    static int WalkUntilArrived(NavMeshAgent* agent, int limit = 600) {
        // Zero velocity alone would also hold for an agent that has not set off yet, so the
        // remaining distance must have shrunk to the stopping distance as well, with 0.011 m to
        // spare. Frames count from 1 and a timeout gives -1, so callers test for a result greater
        // than 0. The default of 600 frames is 20 s of walking, about 70 m at 3.5 m/s.
        for (int frame = 1; frame <= limit; ++frame) {
            engine::PlayerLoop::Step(kFrame);
            if (!agent->PathPending() && engine::Magnitude(agent->Velocity()) == 0.0f &&
                agent->RemainingDistance() <= agent->StoppingDistance() + 0.011f)
                return frame;
        }
        return -1;
    }
    // Counts log entries that contain the fragment, not occurrences within an entry. Entries add
    // up over the whole test, so a test that counts per case has to clear the log between cases.
    int CountLog(const std::string& fragment) const {
        int count = 0;
        for (const auto& entry : m_Log.Entries())
            if (entry.message.find(fragment) != std::string::npos)
                ++count;
        return count;
    }

    // Set by TwoRooms(); it stays null in tests that create their own surface.
    NavMeshSurface* m_Surface = nullptr;
};

// Both points lie at z = 4, outside the strip |z| <= 0.5 that is walkable on the bridge, so the
// route has to bend twice instead of running straight.
const glm::vec3 kStartA{-3, 0, 4};
const glm::vec3 kGoalB{20, 0, 4};

TEST_F(NavigationTest, WalksFromRoomToRoomOverTheBridge) {
    TwoRooms();
    NavMeshAgent* agent = Agent(kStartA);
    agent->SetStoppingDistance(0.5f);
    ASSERT_TRUE(agent->IsOnNavMesh());
    ASSERT_TRUE(agent->SetDestination(kGoalB));
    EXPECT_LT(FlatDistance(agent->Destination(), kGoalB), 0.01f);

    // A single step must be enough to have the path ready; the distance checks below rely on a
    // finished path.
    engine::PlayerLoop::Step(kFrame);
    ASSERT_FALSE(agent->PathPending());
    EXPECT_TRUE(agent->HasPath());
    // The straight line is 23 m; the path bends through the bridge's mouths.
    EXPECT_GT(agent->RemainingDistance(), 24.0f);
    // Through the corners (5, 0.5) and (13, 0.5) the way is about 8.7 + 8 + 7.8 = 24.5 m, which
    // falls between the two bounds. A path that cut across the gap would come out at 23.
    EXPECT_LT(agent->RemainingDistance(), 27.0f);

    bool turnedOnBridge = false;
    int frames = 0;
    for (; frames < 600; ++frames) {
        engine::PlayerLoop::Step(kFrame);
        glm::vec3 p = Pos(agent);
        EXPECT_NEAR(p.y, 0.0f, 0.3f) << "frame " << frames;
        // The range leaves out 0.2 m at either end of the bridge, where the agent is still
        // rounding the mouth. The limit of 0.75 is the walkable 0.5 plus 0.25 of slack.
        if (p.x > 5.2f && p.x < 12.8f) {
            ASSERT_LE(std::abs(p.z), 0.75f) << "off the bridge at " << engine::ToText(p);
            // Heading is judged over the middle 2 m, after the turn at the mouth is done. A dot
            // product above 0.9 means within about 26 degrees of +x, and the last frame in the
            // range decides.
            if (p.x > 8.0f && p.x < 10.0f)
                turnedOnBridge =
                    glm::dot(agent->GetTransform()->Forward(), glm::vec3(1, 0, 0)) > 0.9f;
        }
        // The frame count keeps a slow start from being taken for the arrival.
        if (engine::Magnitude(agent->Velocity()) == 0.0f && frames > 10)
            break;
    }
    EXPECT_TRUE(turnedOnBridge) << "the agent faces along its way";
    EXPECT_LT(frames, 600);
    EXPECT_LE(FlatDistance(Pos(agent), kGoalB), 0.5f + 0.01f);
    EXPECT_GT(FlatDistance(Pos(agent), kGoalB), 0.3f) << "stops at the stopping distance";
    EXPECT_EQ(agent->Velocity(), glm::vec3(0.0f));
    EXPECT_LE(agent->RemainingDistance(), 0.5f);
    EXPECT_TRUE(agent->HasPath());
    EXPECT_FALSE(agent->PathPending());

    // At rest it stays.
    glm::vec3 rest = Pos(agent);
    Frames(10, kFrame);
    EXPECT_LT(engine::Distance(Pos(agent), rest), 1e-4f);
    // An ordinary walk must not write a single log entry.
    EXPECT_EQ(m_Log.Entries().size(), 0u);
}

TEST_F(NavigationTest, StopsAtTheStoppingDistanceAlongTheWay) {
    TwoRooms();
    struct Case {
        float stopping;
    };
    for (Case c : {Case{0.0f}, Case{0.2f}, Case{2.0f}}) {
        SCOPED_TRACE(c.stopping);
        // Start and goal lie 8 m apart inside room A, at z = -4, half a metre within the edge left
        // by a radius of 0.5, so the path is straight and the speed profile is not disturbed by
        // corners.
        NavMeshAgent* agent = Agent({-4, 0, -4});
        agent->SetStoppingDistance(c.stopping);
        ASSERT_TRUE(agent->SetDestination({4, 0, -4}));
        float lastSpeed = 0.0f, speed = 0.0f;
        int frame = 0;
        // Cruising takes 8 / 3.5 = 2.3 s and speeding up and braking at 8 m/s2 add about 0.4 s, so
        // a full walk needs some 82 frames. The loop limit is far above that, which lets the
        // tighter check below tell creeping from a hang.
        for (; frame < 300; ++frame) {
            engine::PlayerLoop::Step(kFrame);
            // exchange() hands back the old speed while storing the new one, so when the loop
            // breaks `lastSpeed` holds the speed one frame before the stop. Speeds of 0.9 and then
            // 0 end as lastSpeed = 0.9 and speed = 0.
            lastSpeed = std::exchange(speed, engine::Magnitude(agent->Velocity()));
            if (frame > 0 && speed == 0.0f)
                break;
        }
        ASSERT_EQ(speed, 0.0f);
        // 8 m at 3.5 m/s with speeding up and braking: no creeping toward the end.
        EXPECT_LT(frame, 150);
        // It braked before it arrived: no dead stop from full speed (3.5).
        EXPECT_LT(lastSpeed, 1.5f);
        float left = FlatDistance(Pos(agent), {4, 0, -4});
        // With a stopping distance of 0 the agent may still rest up to 0.011 m away; with 2 the
        // limit is 2.001.
        EXPECT_LE(left, std::max(c.stopping, 0.01f) + 1e-3f);
        // Braking brings it to rest close to the stopping distance, not short of the goal by a
        // frame's worth of full speed.
        EXPECT_GE(left, c.stopping - 0.1f);
        // Destruction takes effect at the end of a frame, so one is run before the next case puts
        // its agent on the same spot.
        engine::Destroy(agent->GetSceneObject());
        Frames(1, kFrame);
    }
}

TEST_F(NavigationTest, DestinationOffTheSurfaceIsRefusedAndTheOldOneKept) {
    TwoRooms();
    NavMeshAgent* agent = Agent(kStartA);
    ASSERT_TRUE(agent->SetDestination({0, 0, -4}));
    const glm::vec3 kept = agent->Destination();
    const float nan = std::nanf("");
    // In turn: far outside both rooms, 10 m above the floor, in the gap 3 m beside the bridge, and
    // not a number. The third shows that lying within the overall bounds of the surface is not
    // enough.
    for (glm::vec3 bad :
         {glm::vec3(60, 0, 0), glm::vec3(0, 10, 0), glm::vec3(9, 0, 4), glm::vec3(nan, 0, 0)}) {
        SCOPED_TRACE(engine::ToText(bad));
        EXPECT_FALSE(agent->SetDestination(bad));
        EXPECT_EQ(agent->Destination(), kept);
    }
    // One warning for the run of refusals, not one per call.
    EXPECT_EQ(CountLog("SetDestination("), 1);
    // The refusals must not have disturbed the walk either: the agent still reaches the first
    // destination.
    ASSERT_GT(WalkUntilArrived(agent), 0);
    EXPECT_LT(FlatDistance(Pos(agent), {0, 0, -4}), 0.02f);
}

TEST_F(NavigationTest, RebuildKeepsTheAgentItsDestinationAndTheNewGround) {
    TwoRooms();
    NavMeshAgent* agent = Agent(kStartA);
    agent->SetSpeed(5.0f);
    ASSERT_TRUE(agent->SetDestination(kGoalB));
    const glm::vec3 destination = agent->Destination();
    // One second of walking, so the rebuild below meets an agent that is well under way.
    Frames(30, kFrame);
    const glm::vec3 before = Pos(agent);
    const glm::vec3 velocity = agent->Velocity();
    ASSERT_GT(engine::Magnitude(velocity), 1.0f);

    // A third room is placed beyond room B and the surface is built again mid-walk.
    Floor("RoomC", {18, 0, 14}, {10, 10});
    // Spans z from 5 to 9 and so joins the far edge of room B to the near edge of room C, with x
    // from 17 to 19.
    Floor("BridgeBC", {18, 0, 7}, {2, 4});
    ASSERT_TRUE(m_Surface->BuildNavMesh());
    // No frame is stepped between the build and these checks: BuildNavMesh() itself has to carry
    // the agents over, with position, destination and velocity intact.
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_LT(engine::Distance(Pos(agent), before), 1e-3f);
    EXPECT_EQ(agent->Destination(), destination);
    EXPECT_EQ(agent->Velocity(), velocity);

    Frames(1, kFrame);
    // 0.05 m in one frame means at least 1.5 m/s, so an agent that started again from rest would
    // fail here.
    EXPECT_GT(engine::Distance(Pos(agent), before), 0.05f) << "walks on without a pause";
    ASSERT_GT(WalkUntilArrived(agent), 0);
    EXPECT_LT(FlatDistance(Pos(agent), kGoalB), 0.02f);

    // The new room is reachable.
    ASSERT_TRUE(agent->SetDestination({18, 0, 15}));
    ASSERT_GT(WalkUntilArrived(agent), 0);
    EXPECT_LT(FlatDistance(Pos(agent), {18, 0, 15}), 0.02f);
    EXPECT_EQ(m_Log.Entries().size(), 0u);
}

TEST_F(NavigationTest, StopFlagBrakesKeepsThePathAndResumes) {
    TwoRooms();
    NavMeshAgent* agent = Agent({-4, 0, 0});
    ASSERT_TRUE(agent->SetDestination({20, 0, 0}));
    // At 8 m/s2 full speed is reached after 3.5 / 8 = 0.44 s, about 14 frames, so after 20 the
    // agent is cruising.
    Frames(20, kFrame);
    ASSERT_GT(engine::Magnitude(agent->Velocity()), 2.0f);

    agent->SetIsStopped(true);
    EXPECT_TRUE(agent->IsStopped());
    // One frame of braking takes off 8 / 30 = 0.27 m/s, which brings 3.5 down to about 3.2.
    Frames(1, kFrame);
    // Braking at the acceleration (8 m/s2), not a dead stop.
    EXPECT_GT(engine::Magnitude(agent->Velocity()), 0.5f);
    // Braking from full speed takes about 14 frames, so 30 more are enough to come to rest.
    Frames(30, kFrame);
    EXPECT_LT(engine::Magnitude(agent->Velocity()), 1e-3f);
    const glm::vec3 held = Pos(agent);
    Frames(30, kFrame);
    EXPECT_LT(engine::Distance(Pos(agent), held), 1e-3f);
    // Being stopped is a pause, not an arrival: of the 24 m to the goal, well over 10 are left and
    // the path is still there.
    EXPECT_TRUE(agent->HasPath());
    EXPECT_GT(agent->RemainingDistance(), 10.0f);

    agent->SetIsStopped(false);
    ASSERT_GT(WalkUntilArrived(agent), 0);
    EXPECT_LT(FlatDistance(Pos(agent), {20, 0, 0}), 0.02f);
}

TEST_F(NavigationTest, DisabledAgentStaysKeepsItsStateAndResumesFromWhereItIs) {
    TwoRooms();
    NavMeshAgent* agent = Agent({-4, 0, 0});
    agent->SetStoppingDistance(0.3f);
    ASSERT_TRUE(agent->SetDestination({20, 0, 0}));
    Frames(15, kFrame);
    agent->SetEnabled(false);
    const glm::vec3 held = Pos(agent);
    Frames(30, kFrame);
    EXPECT_EQ(Pos(agent), held);
    // A disabled agent reports no velocity and no surface, and it turns down new destinations with
    // a warning, yet it keeps the destination it had; the end of the test walks to it.
    EXPECT_EQ(agent->Velocity(), glm::vec3(0.0f));
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({0, 0, 4}));
    EXPECT_EQ(CountLog("disabled"), 1);

    // Moved meanwhile (knocked back, say): it walks on from there to the kept destination.
    agent->GetTransform()->SetPosition({0, 0, 3});
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_LT(FlatDistance(Pos(agent), {0, 0, 3}), 1e-3f);
    EXPECT_EQ(agent->StoppingDistance(), 0.3f);
    ASSERT_GT(WalkUntilArrived(agent), 0);
    // The stopping distance of 0.3 set before disabling still applies, with 0.01 of tolerance.
    EXPECT_LE(FlatDistance(Pos(agent), {20, 0, 0}), 0.31f);
}

TEST_F(NavigationTest, AgentMovedByOtherCodeContinuesFromThere) {
    TwoRooms();
    NavMeshAgent* agent = Agent({-4, 0, 0});
    ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
    Frames(5, kFrame);
    agent->GetTransform()->SetPosition({-4, 0, -4});
    // The step must take over the moved transform rather than write the agent's former position
    // back. One frame of walking is at most about 0.12 m, well inside the 0.5 checked next.
    Frames(1, kFrame);
    EXPECT_LT(FlatDistance(Pos(agent), {-4, 0, -4}), 0.5f);
    ASSERT_GT(WalkUntilArrived(agent), 0);
    EXPECT_LT(FlatDistance(Pos(agent), {4, 0, 0}), 0.02f);
}

TEST_F(NavigationTest, AgentWithoutSurfaceWaitsWithOneWarningUntilABuild) {
    NavMeshAgent* agent = Agent({0, 0, 0});
    EXPECT_FALSE(agent->IsOnNavMesh());
    Frames(5, kFrame);
    // Five frames without a surface give one warning, not five.
    EXPECT_EQ(CountLog("no built navigation surface"), 1);
    EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
    // Without a surface the queries answer with neutral values, and Warp() reports failure and
    // leaves the transform alone.
    EXPECT_EQ(agent->RemainingDistance(), 0.0f);
    EXPECT_FALSE(agent->HasPath());
    EXPECT_FALSE(agent->Warp({1, 0, 1}));
    EXPECT_EQ(Pos(agent), glm::vec3(0.0f));

    // A surface enabled but never built places nobody either.
    auto* surface = SceneObject::Create("Navigation")->AddComponent<NavMeshSurface>();
    Frames(2, kFrame);
    EXPECT_FALSE(agent->IsOnNavMesh());

    Floor("Room", {0, 0, 0}, {10, 10});
    // The floor was added after the surface component, so sources are gathered when the build
    // runs. The build also places the waiting agent, since IsOnNavMesh() must hold before another
    // frame is stepped.
    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_TRUE(agent->IsOnNavMesh());
    ASSERT_TRUE(agent->SetDestination({3, 0, 3}));
    ASSERT_GT(WalkUntilArrived(agent), 0);
    EXPECT_LT(FlatDistance(Pos(agent), {3, 0, 3}), 0.02f);
}

TEST_F(NavigationTest, WarpPlacesOnTheSurfaceAndDropsThePath) {
    TwoRooms();
    NavMeshAgent* agent = Agent({-4, 0, 0});
    ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
    Frames(3, kFrame);
    // The target hangs 0.5 above the floor: a point near the surface is accepted and the agent is
    // put down on the surface itself.
    ASSERT_TRUE(agent->Warp({18, 0.5f, 2}));
    EXPECT_LT(FlatDistance(Pos(agent), {18, 0, 2}), 1e-3f);
    EXPECT_NEAR(Pos(agent).y, 0.0f, 0.3f);
    EXPECT_FALSE(agent->HasPath());
    EXPECT_EQ(agent->Velocity(), glm::vec3(0.0f));
    // If the old destination had survived the warp, the agent would set off toward x = 4 during
    // these frames.
    Frames(10, kFrame);
    EXPECT_LT(FlatDistance(Pos(agent), {18, 0, 2}), 1e-3f);

    // Off the surface: refused, the agent stays where it is.
    const glm::vec3 here = Pos(agent);
    EXPECT_FALSE(agent->Warp({100, 0, 0}));
    EXPECT_EQ(Pos(agent), here);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_EQ(CountLog("Warp("), 1);
}

TEST_F(NavigationTest, ResetPathBrakesAndStays) {
    TwoRooms();
    NavMeshAgent* agent = Agent({-4, 0, 0});
    ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
    Frames(15, kFrame);
    agent->ResetPath();
    // The path is gone at once while the agent still has speed, so the frames below let it brake
    // instead of freezing it.
    EXPECT_FALSE(agent->HasPath());
    EXPECT_EQ(agent->RemainingDistance(), 0.0f);
    Frames(30, kFrame);
    EXPECT_LT(engine::Magnitude(agent->Velocity()), 1e-3f);
    // After 15 frames it has covered about 1 m and braking adds less than 1 m more, so it rests
    // near x = -2, far short of the dropped goal at x = 4.
    EXPECT_LT(Pos(agent).x, 2.0f);
}

TEST_F(NavigationTest, BoxesCountWhateverTheirTransformAndBadBoxesAreSkipped) {
    // Each box's top must come out walkable: mirrored transforms flip the winding of its faces.
    struct Case {
        const char* name;
        glm::vec3 scale;
        glm::quat rotation;
    };
    const Case cases[] = {
        {"plain", {1, 1, 1}, glm::quat(1, 0, 0, 0)},
        {"mirrored x", {-1, 1, 1}, glm::quat(1, 0, 0, 0)},
        {"mirrored z", {1, 1, -2}, glm::quat(1, 0, 0, 0)},
        {"turned", {1, 1, 1}, engine::Euler(0, 90, 0)},
        {"upside down", {1, 1, 1}, engine::Euler(180, 0, 0)},
    };
    int index = 0;
    for (const Case& c : cases) {
        SceneObject* box = SceneObject::Create(c.name);
        // The boxes stand 20 apart so that a sample at one cannot hit its neighbour. With the
        // centre at y = 1 and a height of 2, the top lies at y = 2 in all five cases, since no
        // case changes the height.
        box->GetTransform()->SetPosition({index * 20.0f, 1.0f, 0});
        box->GetTransform()->SetRotation(c.rotation);
        box->GetTransform()->SetLocalScale(c.scale);
        auto* source = box->AddComponent<NavMeshSource>();
        source->m_Size = {6, 2, 6};
        ++index;
    }
    for (glm::vec3 bad : {glm::vec3(0, 1, 4), glm::vec3(4, -1, 4), glm::vec3(4, 1, NAN)}) {
        SceneObject* box = SceneObject::Create("bad");
        box->GetTransform()->SetPosition({0, 0, 40});
        box->AddComponent<NavMeshSource>()->m_Size = bad;
    }
    // The size is valid here and the scale is what takes the volume away, so the check has to look
    // at the box after its transform is applied.
    SceneObject* flattened = SceneObject::Create("flattened");
    flattened->GetTransform()->SetPosition({0, 0, 60});
    flattened->GetTransform()->SetLocalScale({1, 0, 1});
    flattened->AddComponent<NavMeshSource>()->m_Size = {4, 4, 4};

    auto* surface = SceneObject::Create("Navigation")->AddComponent<NavMeshSurface>();
    ASSERT_TRUE(surface->BuildNavMesh());
    // Three bad sizes and one flattened box, with one warning for each; the build itself still
    // succeeds on the good boxes.
    EXPECT_EQ(CountLog("not a solid box"), 4);
    index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glm::vec3 hit;
        ASSERT_TRUE(surface->SamplePosition({index * 20.0f, 2.0f, 0}, {0.5f, 0.5f, 0.5f}, &hit));
        EXPECT_NEAR(hit.y, 2.0f, 0.2f) << "on the top face";
        ++index;
    }
    glm::vec3 hit;
    // The good boxes reach no further than z = 6, the mirrored one with its depth doubled, so a
    // hit near z = 40 or 60 could come only from a skipped box.
    EXPECT_FALSE(surface->SamplePosition({0, 0, 40}, {2, 2, 2}, &hit));
    EXPECT_FALSE(surface->SamplePosition({0, 0, 60}, {2, 2, 2}, &hit));
}

TEST_F(NavigationTest, BadSettingsKeepThePreviousSurface) {
    TwoRooms();
    struct Case {
        float radius, height, step, slope;
    };
    // Each case spoils one value and keeps the rest valid: radius zero, radius negative, height
    // zero, step negative, slope at 90 degrees, radius not a number.
    for (Case c : {Case{0.0f, 2, 0.4f, 45}, Case{-1, 2, 0.4f, 45}, Case{0.5f, 0, 0.4f, 45},
                   Case{0.5f, 2, -1, 45}, Case{0.5f, 2, 0.4f, 90}, Case{NAN, 2, 0.4f, 45}}) {
        m_Surface->m_AgentRadius = c.radius;
        m_Surface->m_AgentHeight = c.height;
        m_Surface->m_MaxStep = c.step;
        m_Surface->m_MaxSlope = c.slope;
        EXPECT_FALSE(m_Surface->BuildNavMesh());
        // A refused build returns false and leaves the surface from TwoRooms() in use.
        EXPECT_TRUE(m_Surface->HasNavMesh());
    }
    EXPECT_EQ(CountLog("settings out of range"), 6);
    // Finite but beyond what the build counts in cells (the height and step once overflowed a
    // conversion to int and built an empty surface).
    for (Case c : {Case{0.5f, 1e30f, 0.4f, 45}, Case{0.5f, 2, 1e30f, 45}, Case{0.5f, 30, 0.4f, 45},
                   Case{1e20f, 2, 0.4f, 45}}) {
        m_Surface->m_AgentRadius = c.radius;
        m_Surface->m_AgentHeight = c.height;
        m_Surface->m_MaxStep = c.step;
        m_Surface->m_MaxSlope = c.slope;
        EXPECT_FALSE(m_Surface->BuildNavMesh());
        EXPECT_TRUE(m_Surface->HasNavMesh());
    }
    // These four are logged with a different message from the six above. Even a height of 30 is
    // refused here, so the limit is not just about absurdly large numbers.
    EXPECT_EQ(CountLog("beyond what the build can represent"), 4);

    // Sources too far apart for one surface are refused too, before any memory is spent on them.
    m_Surface->m_AgentRadius = 0.5f;
    m_Surface->m_AgentHeight = 2.0f;
    m_Surface->m_MaxStep = 0.4f;
    m_Surface->m_MaxSlope = 45.0f;
    // With valid settings restored, extent is the one thing left to refuse: this slab stretches
    // the bounds to about a million metres along both x and z.
    Floor("Far", {1e6f, 0, 1e6f}, {10, 10});
    EXPECT_FALSE(m_Surface->BuildNavMesh());
    EXPECT_EQ(CountLog("too large for one surface"), 1);
    glm::vec3 hit;
    EXPECT_TRUE(m_Surface->SamplePosition({0, 0, 0}, {1, 1, 1}, &hit));
}

TEST_F(NavigationTest, AgentsWalkInScaledTime) {
    TwoRooms();
    NavMeshAgent* agent = Agent({-4, 0, 0});
    ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
    Frames(10, kFrame);
    // Frames keep running at time scale 0 but no scaled time passes, so the position must stay
    // exactly equal. The scale has to go back to 1 before the walk below, which would otherwise
    // time out.
    engine::Time::SetTimeScale(0.0f);
    const glm::vec3 held = Pos(agent);
    Frames(10, kFrame);
    EXPECT_EQ(Pos(agent), held);
    engine::Time::SetTimeScale(1.0f);
    ASSERT_GT(WalkUntilArrived(agent), 0);
    EXPECT_LT(FlatDistance(Pos(agent), {4, 0, 0}), 0.02f);
}

// Authored speeds and accelerations skip the setters' checks: one the crowd cannot steer with
// is said once, and the agent stays where it is.
TEST_F(NavigationTest, AnAgentWithAnUnusableSpeedSaysSoOnceAndStays) {
    TwoRooms();
    struct Case {
        float speed, acceleration;
    };
    for (Case c : {Case{NAN, 8}, Case{1e30f, 8}, Case{3.5f, NAN}, Case{3.5f, 1e30f}}) {
        // The count of one further down is meant per case, so earlier entries have to go.
        m_Log.Clear();
        NavMeshAgent* agent = Agent({-4, 0, 0}, "Odd");
        agent->m_Speed = c.speed;
        agent->m_Acceleration = c.acceleration;
        // The destination is still accepted; the unusable value shows when the agent is stepped,
        // and 20 frames of that give one message.
        ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
        Frames(20, kFrame);
        EXPECT_EQ(CountLog("does not move"), 1);
        EXPECT_LT(FlatDistance(Pos(agent), {-4, 0, 0}), 0.01f);
        EXPECT_TRUE(std::isfinite(Pos(agent).x));
        engine::Destroy(agent->GetSceneObject());
        Frames(1, kFrame);
    }
}

TEST_F(NavigationTest, SurfaceWithoutGroundIsEmptyAndAgentsWaitOnIt) {
    TwoRooms();
    NavMeshAgent* agent = Agent({-4, 0, 0});
    ASSERT_TRUE(agent->SetDestination({20, 0, 0}));
    Frames(5, kFrame);
    for (NavMeshSource* source : engine::FindObjectsOfType<NavMeshSource>())
        source->GetSceneObject()->SetActive(false);
    // A build that finds no ground counts as a success and leaves an empty surface, unlike refused
    // settings, which return false and keep the old one.
    ASSERT_TRUE(m_Surface->BuildNavMesh());
    EXPECT_FALSE(m_Surface->HasNavMesh());
    EXPECT_EQ(CountLog("no walkable ground"), 1);
    EXPECT_FALSE(agent->IsOnNavMesh());
    const glm::vec3 held = Pos(agent);
    Frames(5, kFrame);
    EXPECT_EQ(Pos(agent), held);

    // The ground comes back: the agent walks on to the same destination.
    for (NavMeshSource* source : engine::FindObjectsOfType<NavMeshSource>(true))
        source->GetSceneObject()->SetActive(true);
    // The search above passes true to include inactive objects; without it the sources switched
    // off earlier would not be found and the ground would stay away.
    ASSERT_TRUE(m_Surface->BuildNavMesh());
    EXPECT_TRUE(agent->IsOnNavMesh());
    ASSERT_GT(WalkUntilArrived(agent), 0);
    EXPECT_LT(FlatDistance(Pos(agent), {20, 0, 0}), 0.02f);
}

TEST_F(NavigationTest, ManyAgentsAllWalkAndCopiesStartFresh) {
    TwoRooms();
    // More agents than the first crowd holds.
    std::vector<NavMeshAgent*> agents;
    std::vector<glm::vec3> starts;
    for (int i = 0; i < 40; ++i) {
        // Fills eight columns from x = -4 to 3 and five rows from z = -4 to 4. Agent 17, for
        // example, gets column 1 and row 2 and stands at (-3, 0, 0).
        starts.push_back({-4.0f + (i % 8), 0, -4.0f + (i / 8) * 2.0f});
        agents.push_back(Agent(starts.back()));
    }
    for (NavMeshAgent* agent : agents) {
        EXPECT_TRUE(agent->IsOnNavMesh());
        EXPECT_TRUE(agent->SetDestination({18, 0, 0}));
    }
    Frames(60, kFrame);
    // They queue for the bridge, but every one of them got closer to the goal.
    for (size_t i = 0; i < agents.size(); ++i)
        EXPECT_LT(FlatDistance(Pos(agents[i]), {18, 0, 0}),
                  FlatDistance(starts[i], {18, 0, 0}) - 0.5f)
            << i;

    // A copy has the authored settings and none of the original's walk.
    agents[0]->SetSpeed(2.0f);
    // The speed is changed on the original first, so the copy shows that settings carry over while
    // path and destination do not.
    NavMeshAgent* copy = engine::Instantiate(agents[0], glm::vec3(-4, 0, 4), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(copy->Speed(), 2.0f);
    EXPECT_FALSE(copy->HasPath());
    EXPECT_TRUE(copy->IsOnNavMesh());
    Frames(5, kFrame);
    EXPECT_LT(FlatDistance(Pos(copy), {-4, 0, 4}), 0.3f);
}

TEST_F(NavigationTest, DestroyedSurfaceAndEngineResetLeaveNoDanglingState) {
    TwoRooms();
    NavMeshAgent* agent = Agent({-4, 0, 0});
    ASSERT_TRUE(agent->SetDestination({20, 0, 0}));
    Frames(5, kFrame);
    engine::Destroy(m_Surface->GetSceneObject());
    // Destruction waits for the end of the frame, so the agent loses its surface during these
    // steps.
    Frames(2, kFrame);
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_EQ(agent->Velocity(), glm::vec3(0.0f));

    // m_Surface points at a destroyed component from here on, so the new surface is held in a
    // local.
    auto* surface = SceneObject::Create("Navigation")->AddComponent<NavMeshSurface>();
    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_TRUE(agent->IsOnNavMesh());
    Frames(2, kFrame);

    // Nothing is asserted from here on: agent and surface still exist when the static state is
    // reset, and the frames after either reset must simply run through without touching something
    // already torn down.
    engine::StaticState::ResetAll();
    Frames(3, kFrame);
    engine::ResetEngine();
    Frames(3, kFrame);
}

}  // namespace
