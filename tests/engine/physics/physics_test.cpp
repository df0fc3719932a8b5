/*
 * Builds small scenes of colliders and rigid bodies, advances them in fixed frames and checks what
 * comes back through transforms, notices, spatial queries and the log. Notices behaviours append
 * lines to the shared Journal, so its contents record both which notices arrived and in what
 * order. A hook on such a behaviour lets a test throw, destroy or deactivate objects while notices
 * are still being delivered. Tests that loop over independent cases reset the engine before each
 * one, while the tables of steps build on the state the previous step left. Settings such as the
 * layer matrix and the trigger switch are global to Physics.
 */
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/static_state.h"
#include "tests/engine/engine_test_fixture.h"

using namespace engine;
using engine_test::Journal;
using engine_test::Lines;
using ::testing::ElementsAre;

namespace {

// Writes "<object>.<notice> <other object>" for each physics notice and keeps the last contact.
class Notices : public Behaviour {
  public:
    // Runs after the journal line is written, so a hook that throws or destroys its own object
    // still leaves that line behind. An empty hook is skipped.
    std::function<void(Notices&, const std::string&)> hook;
    // Enter, stay and exit all overwrite this, so after a long run it describes the latest notice
    // and not the impact. A test that needs an earlier record must copy it or stop further
    // notices.
    Collision last;
    int collisionNotices = 0;

  protected:
    // The other collider is dereferenced without a check, so it must still be alive when the
    // notice is delivered.
    void Note(const std::string& what, const Collider* other) {
        Journal().push_back(Name() + "." + what + " " + other->Name());
        if (hook)
            hook(*this, what);
    }
    // The record is stored before Note runs, so a hook already finds the current contact in last.
    void Keep(const std::string& what, const Collision& c) {
        last = c;
        ++collisionNotices;
        Note(what, c.collider.Get());
    }
    void OnTriggerEnter(Collider* other) override { Note("TriggerEnter", other); }
    void OnTriggerStay(Collider* other) override { Note("TriggerStay", other); }
    void OnTriggerExit(Collider* other) override { Note("TriggerExit", other); }
    void OnCollisionEnter(const Collision& c) override { Keep("CollisionEnter", c); }
    void OnCollisionStay(const Collision& c) override { Keep("CollisionStay", c); }
    void OnCollisionExit(const Collision& c) override { Keep("CollisionExit", c); }
};

// The helpers agree on one geometry: the floor's top is at y = 0, so a default ball resting on it
// has its centre at y = 0.5. Many start positions and expected heights below depend on that.
class PhysicsTest : public engine_test::EngineTest {
  protected:
    static constexpr float kStep = 0.02f;  // one physics step per frame

    // A box 1 high centred at y = -0.5 spans -1 to 0, which puts the walking surface at exactly 0.
    // It gets no Rigidbody and is therefore static.
    static SceneObject* Floor(const char* name = "Floor") {
        SceneObject* o = SceneObject::Create(name);
        o->GetTransform()->SetPosition({0, -0.5f, 0});
        o->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        return o;
    }
    // The body is dynamic, under gravity and of mass 1 until a test changes it. Tests that need it
    // to stay put switch gravity off or make it kinematic before the first step.
    static SceneObject* Ball(const char* name, const glm::vec3& at, float radius = 0.5f) {
        SceneObject* o = SceneObject::Create(name);
        o->GetTransform()->SetPosition(at);
        o->AddComponent<SphereCollider>()->SetRadius(radius);
        o->AddComponent<Rigidbody>();
        return o;
    }
    // With 0.02 s per frame, 50 steps are one simulated second, which is how the counts below turn
    // into times.
    static void Steps(int count) { Frames(count, kStep); }
    // Searching backwards from position 0 can match only at the start of the line. The prefix
    // "Floor.CollisionEnter" therefore selects what the floor heard, whoever the other object was,
    // and skips lines that merely mention Floor at the end.
    static Lines Only(const std::string& prefix) {
        Lines out;
        for (const std::string& line : Journal())
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }
    // Matches on a fragment of the message, and an entry counts once however often the fragment
    // occurs in it. Tests compare the result with an exact number to catch both missing and
    // repeated log lines.
    int ErrorsContaining(const std::string& text) const {
        int n = 0;
        for (const auto& e : m_Log.Entries())
            if (e.message.find(text) != std::string::npos)
                ++n;
        return n;
    }
};

// Keeps the order of the query result, so comparing with a fixed list also checks that order
// unless the caller sorts first.
std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> out;
    for (const Collider* c : colliders)
        out.push_back(c->Name());
    return out;
}

// ---- bodies ----

TEST_F(PhysicsTest, DynamicSphereFallsOntoStaticFloorAndRests) {
    Floor();
    SceneObject* ball = Ball("Ball", {0, 4, 0});
    // The ball drops 3.5 m, which takes about 0.85 s. The 150 steps cover 3 s, leaving some two
    // seconds for it to settle before position and speed are read.
    Steps(150);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 0.5f, 0.03f);
    EXPECT_NEAR(ball->GetTransform()->Position().x, 0.0f, 1e-3f);
    EXPECT_LT(glm::length(ball->GetComponent<Rigidbody>()->Velocity()), 0.05f);
}

// Switching a body to kinematic and back must not lose or invent the gravity setting. One second
// of free fall gives 0.5 * 9.81 * 1 = 4.9 m, while a body without gravity must stay where it is.
TEST_F(PhysicsTest, GravitySwitchSurvivesKinematicSwitches) {
    struct Case {
        const char* name;
        bool gravity;
        bool startKinematic;  // made kinematic first, then dynamic again
        float expectedDrop;   // after one second
    };
    const Case cases[] = {
        {"gravity", true, false, 4.9f},
        {"no gravity", false, false, 0.0f},
        {"no gravity through a kinematic switch", false, true, 0.0f},
        {"gravity through a kinematic switch", true, true, 4.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEngine();
        SceneObject* ball = Ball("Ball", {0, 10, 0});
        auto* body = ball->GetComponent<Rigidbody>();
        // Set before the kinematic switch on purpose: the flag has to be remembered across both
        // changes of mode.
        body->SetUseGravity(c.gravity);
        if (c.startKinematic) {
            body->SetIsKinematic(true);
            Steps(5);
            // While kinematic the ball must not fall, even in the case where gravity is on. This
            // also makes the drop measured below start from y = 10 in every case.
            EXPECT_NEAR(ball->GetTransform()->Position().y, 10.0f, 1e-4f);
            body->SetIsKinematic(false);
        }
        Steps(50);
        // The tolerance leaves room for integration in steps: adding velocity first and then
        // moving, 50 steps give about 5.0 m instead of the exact 4.9 m.
        EXPECT_NEAR(10.0f - ball->GetTransform()->Position().y, c.expectedDrop, 0.15f);
        EXPECT_EQ(body->UseGravity(), c.gravity);
    }
}

// Force and Impulse divide by the mass, while Acceleration and VelocityChange ignore it. Force and
// Acceleration are also scaled by the step length, the other two act at once.
TEST_F(PhysicsTest, ForceModesChangeVelocityByMassAndStep) {
    struct Case {
        ForceMode mode;
        float expected;  // velocity after one step from a push of 10 on a body of mass 2
    };
    // With a push of 10, mass 2 and a step of 0.02 s the four results are 0.1, 0.2, 5 and 10, so
    // mixing up two modes cannot pass.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * kStep},
        {ForceMode::Acceleration, 10.0f * kStep},
        {ForceMode::Impulse, 5.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    // A push given before the first step has to be kept until the body takes part in the
    // simulation, and must then have the same effect as one given later.
    for (bool beforeFirstStep : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode)
                                            << (beforeFirstStep ? " before" : " after")
                                            << " the body entered the world");
            ResetEngine();
            SceneObject* ball = Ball("Ball", {0, 0, 0});
            auto* body = ball->GetComponent<Rigidbody>();
            body->SetUseGravity(false);
            body->SetMass(2);
            if (!beforeFirstStep)
                Steps(1);
            body->AddForce({10, 0, 0}, c.mode);
            // The velocity is read after a step because a continuous force takes effect only when
            // time advances.
            Steps(1);
            EXPECT_NEAR(body->Velocity().x, c.expected, 1e-3f);
            // Continuous forces last one step only.
            Steps(1);
            EXPECT_NEAR(body->Velocity().x, c.expected, 1e-3f);
        }
    }
}

// Sleep is forced by hand, so the test does not depend on when the engine would let a resting body
// sleep. The body must report itself awake right after the push, before any step.
TEST_F(PhysicsTest, ImpulseWakesASleepingBodyAndMovesIt) {
    Floor();
    SceneObject* ball = Ball("Ball", {0, 0.5f, 0});
    auto* body = ball->GetComponent<Rigidbody>();
    Steps(10);
    body->Sleep();
    EXPECT_TRUE(body->IsSleeping());
    body->AddForce({0, 0, 3}, ForceMode::Impulse);
    EXPECT_FALSE(body->IsSleeping());
    Steps(25);
    // An impulse of 3 on mass 1 gives 3 m/s, so 25 steps could carry the ball 1.5 m at most. The
    // limit of 0.5 m leaves room for friction with the floor.
    EXPECT_GT(ball->GetTransform()->Position().z, 0.5f);
}

// A position written to the transform of a dynamic body must be taken over by the simulation and
// not be overwritten with the old simulated pose. Without gravity or velocity the ball has to stay
// at the new place, hence the tight tolerance.
TEST_F(PhysicsTest, MovedDynamicBodyStartsFromItsNewTransform) {
    SceneObject* ball = Ball("Ball", {0, 0, 0});
    ball->GetComponent<Rigidbody>()->SetUseGravity(false);
    Steps(2);
    ball->GetTransform()->SetPosition({5, 1, 0});
    Steps(2);
    EXPECT_NEAR(ball->GetTransform()->Position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 1.0f, 1e-4f);
}

// Follows the full round trip of a character: kinematic, handed to the simulation, thrown, and
// taken back. The final height check fails if gravity or leftover speed still acts on the body.
TEST_F(PhysicsTest, KnockBackHandsAKinematicBodyToPhysicsAndBack) {
    Floor();
    SceneObject* walker = Ball("Walker", {0, 0.5f, 0});
    auto* body = walker->GetComponent<Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    Steps(3);
    body->SetIsKinematic(false);
    body->SetUseGravity(true);
    Steps(1);
    // At mass 1 this is 2 m/s upward and 4 m/s sideways. The flight lasts about 2 * 2 / 9.81 =
    // 0.41 s and covers about 1.6 m, so the check for more than 1 m needs a real throw and not a
    // nudge.
    body->AddForce({4, 2, 0}, ForceMode::Impulse);
    Steps(100);
    glm::vec3 landed = walker->GetTransform()->Position();
    EXPECT_GT(landed.x, 1.0f);
    EXPECT_NEAR(landed.y, 0.5f, 0.05f);
    // Both velocities are cleared while the body is still dynamic, before it is made kinematic
    // again.
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
    body->SetUseGravity(false);
    body->SetIsKinematic(true);
    // Placed in mid-air, where a body that was still dynamic with gravity would visibly fall
    // during the next ten steps.
    walker->GetTransform()->SetPosition({landed.x, 3, 0});
    Steps(10);
    EXPECT_NEAR(walker->GetTransform()->Position().y, 3.0f, 1e-4f);
}

// ---- notices ----

TEST_F(PhysicsTest, KinematicBodyMovedByItsTransformMeetsStaticTrigger) {
    SceneObject* zone = SceneObject::Create("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetSize({2, 2, 2});
    box->SetIsTrigger(true);
    zone->AddComponent<Notices>();
    SceneObject* mover = Ball("Mover", {-4, 0, 0});
    mover->GetComponent<Rigidbody>()->SetIsKinematic(true);
    mover->AddComponent<Notices>();
    for (int i = 0; i < 16; ++i) {
        // The box reaches x = 1 and the ball adds its radius of 0.5, so they overlap while |x| <
        // 1.5. The offset of 0.25 keeps the positions off that border: -1.75 is clearly outside
        // and the next one, -1.25, clearly inside.
        mover->GetTransform()->SetPosition({-4.25f + 0.5f * static_cast<float>(i), 0, 0});
        Steps(1);
    }
    // Inside at x = -1.25 through 1.25: six steps, an enter and five stays, then the exit.
    Lines expected = {"Zone.TriggerEnter Mover", "Mover.TriggerEnter Zone"};
    for (int i = 0; i < 5; ++i) {
        // The zone hears each event before the mover does, and the comparison with the whole
        // journal checks this order too.
        expected.push_back("Zone.TriggerStay Mover");
        expected.push_back("Mover.TriggerStay Zone");
    }
    expected.push_back("Zone.TriggerExit Mover");
    expected.push_back("Mover.TriggerExit Zone");
    EXPECT_EQ(Journal(), expected);
}

// A trigger that starts to cover a body without either of them moving must still send an enter
// notice. The body spans x from 0.5 to 1.5: a box of size 0.2 reaches only 0.1, one of size 4
// reaches 2.
TEST_F(PhysicsTest, TriggerSwitchedOnOrEnlargedOverABodyInsideReportsEnter) {
    for (bool enlarge : {false, true}) {
        SCOPED_TRACE(enlarge ? "enlarged" : "switched on");
        ResetEngine();
        Journal().clear();
        SceneObject* zone = SceneObject::Create("Zone");
        auto* box = zone->AddComponent<BoxCollider>();
        box->SetSize(enlarge ? glm::vec3(0.2f) : glm::vec3(4.0f));
        box->SetIsTrigger(enlarge);
        zone->AddComponent<Notices>();
        SceneObject* body = Ball("Body", {1, 0, 0});
        body->GetComponent<Rigidbody>()->SetIsKinematic(true);
        Steps(3);
        // In the "switched on" case the box already surrounds the body here, but as a solid. A
        // static solid and a kinematic body must not produce collision notices either.
        EXPECT_TRUE(Journal().empty());
        if (enlarge)
            box->SetSize(glm::vec3(4.0f));
        else
            box->SetIsTrigger(true);
        Steps(1);
        // Only the zone carries a Notices behaviour, so a single enter leaves exactly one line.
        EXPECT_THAT(Journal(), ElementsAre("Zone.TriggerEnter Body"));
    }
}

// Part has the collider and Root the rigid body, so both objects must hear the same event, the
// collider's object first. The zone has no listener and adds no lines.
TEST_F(PhysicsTest, NoticesReachTheColliderObjectAndItsBodyObject) {
    SceneObject* zone = SceneObject::Create("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetSize({2, 2, 2});
    box->SetIsTrigger(true);
    SceneObject* root = SceneObject::Create("Root");
    root->AddComponent<Rigidbody>()->SetIsKinematic(true);
    root->AddComponent<Notices>();
    SceneObject* part = SceneObject::Create("Part");
    part->GetTransform()->SetParent(root->GetTransform());
    auto* sphere = part->AddComponent<SphereCollider>();
    part->AddComponent<Notices>();
    EXPECT_EQ(sphere->AttachedRigidbody(), root->GetComponent<Rigidbody>());
    // The first step runs well outside the zone, so the enter in the second step comes from moving
    // the root, with the child's collider following its parent.
    root->GetTransform()->SetPosition({5, 0, 0});
    Steps(1);
    root->GetTransform()->SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_THAT(Journal(), ElementsAre("Part.TriggerEnter Zone", "Root.TriggerEnter Zone"));
}

// The zone is notified first, so its exception would cut off the mover's notice if it escaped the
// dispatch. Its own line is in the journal because Note writes before calling the hook.
TEST_F(PhysicsTest, ThrowingNoticeIsLoggedAndTheOtherSideStillHearsIt) {
    SceneObject* zone = SceneObject::Create("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    zone->AddComponent<Notices>()->hook = [](Notices&, const std::string&) {
        throw std::runtime_error("zone broke");
    };
    SceneObject* mover = Ball("Mover", {0, 0, 0});
    mover->GetComponent<Rigidbody>()->SetIsKinematic(true);
    mover->AddComponent<Notices>();
    Steps(1);
    EXPECT_THAT(Journal(), ElementsAre("Zone.TriggerEnter Mover", "Mover.TriggerEnter Zone"));
    EXPECT_EQ(ErrorsContaining("zone broke"), 1);
}

TEST_F(PhysicsTest, AKeptCollisionRecordReadsAbsentOnceTheOtherSideIsDestroyed) {
    SceneObject* floor = Floor();
    auto* floorNotices = floor->AddComponent<Notices>();
    SceneObject* ball = Ball("Ball", {0, 2, 0});
    Steps(60);
    // Without a real contact the record would be empty and the three checks at the end would pass
    // for the wrong reason.
    ASSERT_TRUE(floorNotices->last.collider);
    // A copy is needed because a further notice to the floor, such as the exit, would replace the
    // contents of last.
    Collision kept = floorNotices->last;
    Destroy(ball);
    Steps(1);
    EXPECT_FALSE(kept.collider);
    EXPECT_FALSE(kept.rigidbody);
    EXPECT_FALSE(kept.transform);
}

// Each side's record names the opposite object, and its normal points from that object towards the
// receiver. The same contact therefore reads -1 in y for the floor and +1 for the ball.
TEST_F(PhysicsTest, CollisionRecordDescribesTheOtherSide) {
    SceneObject* floor = Floor();
    auto* floorNotices = floor->AddComponent<Notices>();
    SceneObject* ball = Ball("Ball", {0, 2, 0});
    auto* ballNotices = ball->AddComponent<Notices>();
    Steps(60);
    ASSERT_FALSE(Only("Floor.CollisionEnter Ball").empty());
    // The prefix leaves out the other object's name, so a bounce that ended the contact and began
    // it again would show up as a second enter.
    EXPECT_EQ(Only("Floor.CollisionEnter").size(), 1u);
    EXPECT_EQ(Journal().front(), "Floor.CollisionEnter Ball");
    EXPECT_EQ(Journal()[1], "Ball.CollisionEnter Floor");

    // The ball lands after about 0.55 s, or 28 steps, so after 60 steps this comes from a notice
    // well after the impact. It must still be filled in completely.
    const Collision& aboutBall = floorNotices->last;
    EXPECT_EQ(aboutBall.collider.Get(), ball->GetComponent<SphereCollider>());
    EXPECT_EQ(aboutBall.rigidbody.Get(), ball->GetComponent<Rigidbody>());
    EXPECT_EQ(aboutBall.transform.Get(), ball->GetTransform());
    ASSERT_FALSE(aboutBall.contacts.empty());
    EXPECT_NEAR(aboutBall.contacts[0].normal.y, -1.0f, 1e-3f);  // from the ball towards the floor
    // The contact lies on the floor's top face at y = 0, with the ball's centre half a metre
    // above.
    EXPECT_NEAR(aboutBall.contacts[0].point.y, 0.0f, 0.05f);

    const Collision& aboutFloor = ballNotices->last;
    EXPECT_EQ(aboutFloor.collider.Get(), floor->GetComponent<BoxCollider>());
    // The floor has no rigid body, so this field stays null while the transform still leads to the
    // collider's object.
    EXPECT_EQ(aboutFloor.rigidbody.Get(), nullptr);
    EXPECT_EQ(aboutFloor.transform.Get(), floor->GetTransform());
    ASSERT_FALSE(aboutFloor.contacts.empty());
    EXPECT_NEAR(aboutFloor.contacts[0].normal.y, 1.0f, 1e-3f);
}

// The floor's record holds the ball's velocity minus its own: -5.4 - 0 = -5.4. The value comes
// from sqrt(2 * 9.81 * 1.5) = 5.42.
TEST_F(PhysicsTest, ImpactRelativeVelocityIsTheOthersMinusOwn) {
    SceneObject* floor = Floor();
    auto* floorNotices = floor->AddComponent<Notices>();
    // A later stay notice would replace last with the small velocity of a resting ball. Disabling
    // the behaviour from within its first enter prevents that.
    floorNotices->hook = [](Notices& self, const std::string& what) {
        if (what == "CollisionEnter")
            self.SetEnabled(false);  // keep the record of the impact
    };
    Ball("Ball", {0, 2, 0});
    Steps(60);
    // Falling 1.5 m: about 5.4 m/s downward at the impact.
    EXPECT_NEAR(floorNotices->last.relativeVelocity.y, -5.4f, 0.4f);
}

// Ignoring a pair of layers has to work for objects that already touch, which must separate with
// one exit notice, and for objects created afterwards.
TEST_F(PhysicsTest, LayerMatrixPreventsContactAndEndsTouchingPairs) {
    SceneObject* floor = Floor();
    floor->SetLayer(9);
    floor->AddComponent<Notices>();
    SceneObject* ball = Ball("Ball", {0, 0.5f, 0});
    ball->SetLayer(8);
    Steps(20);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 0.5f, 0.03f);
    // Drops the enter and stay lines of the first 20 steps, so that the exit must be the only line
    // left.
    Journal().clear();

    Physics::IgnoreLayerCollision(8, 9);
    // Read with the layers swapped to show that the setting is symmetric.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    // In 30 steps, or 0.6 s, the ball falls about 1.77 m from 0.5 to roughly -1.27. Passing -1
    // means it went through the whole thickness of the floor.
    Steps(30);
    EXPECT_LT(ball->GetTransform()->Position().y, -1.0f);
    EXPECT_THAT(Journal(), ElementsAre("Floor.CollisionExit Ball"));

    // A new object on the ignored layer never touches either.
    SceneObject* second = Ball("Second", {3, 0.5f, 0});
    second->SetLayer(8);
    Steps(30);
    EXPECT_LT(second->GetTransform()->Position().y, -1.0f);
}

// Taking one side of a touching pair out of the world must end the contact for the other side, and
// putting it back must begin a new one. Both ways of doing so run through the same steps.
TEST_F(PhysicsTest, DeactivatedOrDisabledColliderSendsExitToTheOtherSide) {
    struct Case {
        const char* name;
        std::function<void(SceneObject*, bool)> set;
    };
    const Case cases[] = {
        {"object", [](SceneObject* o, bool on) { o->SetActive(on); }},
        {"collider", [](SceneObject* o, bool on) { o->GetComponent<Collider>()->SetEnabled(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEngine();
        Floor()->AddComponent<Notices>();
        // Starts exactly at its resting height, so contact exists after a few steps without
        // waiting for a fall.
        SceneObject* ball = Ball("Ball", {0, 0.5f, 0});
        ball->AddComponent<Notices>();
        Steps(5);
        Journal().clear();
        c.set(ball, false);
        Steps(2);
        // With the collider only disabled, the ball's own behaviour still hears its exit.
        if (std::string(c.name) == "object")
            EXPECT_THAT(Journal(), ElementsAre("Floor.CollisionExit Ball"));
        else
            EXPECT_THAT(Journal(),
                        ElementsAre("Floor.CollisionExit Ball", "Ball.CollisionExit Floor"));
        Journal().clear();
        c.set(ball, true);
        // With only its collider disabled the body keeps falling during the two steps, so it is
        // put back to its resting height before contact is expected again.
        ball->GetTransform()->SetPosition({0, 0.5f, 0});
        Steps(1);
        // An enter here, instead of a stay, shows that the earlier exit really closed the pair.
        EXPECT_THAT(Journal(),
                    ElementsAre("Floor.CollisionEnter Ball", "Ball.CollisionEnter Floor"));
    }
}

// Both sides of a touching pair are destroyed: A by its own hook during the dispatch, the zone by
// the test between two steps. No notice may follow for the pairs they leave behind.
TEST_F(PhysicsTest, DestroyedObjectDuringContactLeavesNoDanglingNotice) {
    SceneObject* zone = SceneObject::Create("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetSize({4, 4, 4});
    box->SetIsTrigger(true);
    zone->AddComponent<Notices>();
    // A destroys itself from inside its enter notice.
    SceneObject* a = Ball("A", {0, 0, 0});
    a->GetComponent<Rigidbody>()->SetIsKinematic(true);
    a->AddComponent<Notices>()->hook = [](Notices& self, const std::string& what) {
        if (what == "TriggerEnter")
            Destroy(self.GetSceneObject());
    };
    SceneObject* b = Ball("B", {1, 0, 0});
    b->GetComponent<Rigidbody>()->SetIsKinematic(true);
    Steps(1);
    Destroy(zone);  // the other side of B's pair goes too
    Steps(5);
    // The zone is gone before the next step, so it cannot hear an exit from A or B. B carries no
    // listener, which leaves the three enter lines of the first step.
    EXPECT_THAT(Journal(),
                ElementsAre("Zone.TriggerEnter A", "A.TriggerEnter Zone", "Zone.TriggerEnter B"));
    // The radius of 3 would also reach the zone and A, so a collider left behind by either would
    // raise the count.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 3).size() == 1u);  // only B is left
}

// Three balls touch the floor in the same step, so more notices are pending when the first one
// switches the floor off. Those must be dropped for the inactive floor.
TEST_F(PhysicsTest, NoticeListenerThatDeactivatesAndQueriesMidDispatchIsSafe) {
    SceneObject* floor = Floor();
    auto* notices = floor->AddComponent<Notices>();
    // The query's result does not matter. What is tested is that a query and a change of activity
    // can happen while notices are being delivered.
    notices->hook = [](Notices& self, const std::string&) {
        (void)Physics::OverlapSphere({0, 0, 0}, 2);
        self.GetSceneObject()->SetActive(false);
    };
    for (int i = 0; i < 3; ++i)
        Ball(i == 0 ? "B0" : i == 1 ? "B1" : "B2", {static_cast<float>(i) * 2, 0.5f, 0});
    Steps(5);
    // The floor heard the first notice only; then it was gone and the balls got exits.
    EXPECT_EQ(Only("Floor.").size(), 1u);
}

// ---- queries ----

// The world keeps what it read of an object's activity until something that can change it
// happens anywhere above: each step here must be seen by the very next query.
TEST_F(PhysicsTest, QueriesFollowActivityChangedAnywhereAboveTheCollider) {
    SceneObject* top = SceneObject::Create("Top");
    SceneObject* middle = SceneObject::Create("Middle");
    // Keeping the local pose leaves every object at the origin through all changes of parent, so
    // the same query applies throughout and only activity can change its result.
    middle->GetTransform()->SetParent(top->GetTransform(), false);
    SceneObject* shape = SceneObject::Create("Shape");
    shape->GetTransform()->SetParent(middle->GetTransform(), false);
    shape->AddComponent<SphereCollider>();
    SceneObject* hidden = SceneObject::Create("Hidden");
    hidden->SetActive(false);
    auto found = [] { return Physics::OverlapSphere({0, 0, 0}, 1.0f).size(); };

    struct Step {
        const char* name;
        std::function<void()> act;
        size_t expected;
    };
    // The steps are cumulative and their order matters. For example, "middle off, own on" expects
    // 0 because Shape is active itself but its parent is not, and the last step then needs only
    // the parent.
    const Step steps[] = {
        {"all active", [] {}, 1},
        {"top off", [&] { top->SetActive(false); }, 0},
        {"top on", [&] { top->SetActive(true); }, 1},
        {"moved under an inactive object",
         [&] { middle->GetTransform()->SetParent(hidden->GetTransform(), false); }, 0},
        {"that object on", [&] { hidden->SetActive(true); }, 1},
        {"that object off again", [&] { hidden->SetActive(false); }, 0},
        {"moved out to the root", [&] { middle->GetTransform()->SetParent(nullptr, false); }, 1},
        {"own object off", [&] { shape->SetActive(false); }, 0},
        {"middle off, own on",
         [&] {
             middle->SetActive(false);
             shape->SetActive(true);
         },
         0},
        {"middle on", [&] { middle->SetActive(true); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(found(), step.expected);
        // The same query is repeated after a step, so the step must neither bring back an outdated
        // state nor drop the new one.
        Steps(1);
        EXPECT_EQ(found(), step.expected);
    }
}

// The spheres one unit away start 0.5 from the origin, well within the query radius of 1.2, while
// Far at 10 is out of reach. The expected lists follow the order in which the objects were made.
TEST_F(PhysicsTest, OverlapSphereFiltersByLayerAndTriggersAndHonoursTheCap) {
    auto place = [](const char* name, const glm::vec3& at, int layer, bool trigger) {
        SceneObject* o = SceneObject::Create(name);
        o->GetTransform()->SetPosition(at);
        o->SetLayer(layer);
        o->AddComponent<SphereCollider>()->SetIsTrigger(trigger);
        return o;
    };
    place("A", {1, 0, 0}, 0, false);
    place("B", {0, 1, 0}, 3, false);
    place("T", {0, 0, 1}, 0, true);
    place("Far", {10, 0, 0}, 0, false);
    SceneObject* body = SceneObject::Create("Body");  // one body, two colliders: two hits
    body->GetTransform()->SetPosition({-1, 0, 0});
    body->AddComponent<Rigidbody>()->SetIsKinematic(true);
    body->AddComponent<BoxCollider>();
    SceneObject* child = SceneObject::Create("Child");
    child->GetTransform()->SetParent(body->GetTransform(), false);
    child->AddComponent<SphereCollider>()->SetCenter({0, 0.2f, 0});

    struct Case {
        const char* name;
        // Bit n of the mask stands for layer n. The value 1 selects layer 0 only, which leaves out
        // B, and 1 << 3 selects B alone.
        int mask;
        QueryTriggerInteraction triggers;
        bool globalHitsTriggers;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"everything",
         Physics::AllLayers,
         QueryTriggerInteraction::UseGlobal,
         true,
         {"A", "B", "T", "Body", "Child"}},
        {"layer 3 only", 1 << 3, QueryTriggerInteraction::Collide, true, {"B"}},
        {"triggers ignored",
         Physics::AllLayers,
         QueryTriggerInteraction::Ignore,
         true,
         {"A", "B", "Body", "Child"}},
        {"global switch off",
         Physics::AllLayers,
         QueryTriggerInteraction::UseGlobal,
         false,
         {"A", "B", "Body", "Child"}},
        {"collide overrides the switch",
         1,
         QueryTriggerInteraction::Collide,
         false,
         {"A", "T", "Body", "Child"}},
        {"no layers", 0, QueryTriggerInteraction::Collide, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
        EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.2f, c.mask, c.triggers)), c.expected);
    }
    // The last case may leave any value behind, and the counts below include the trigger T, so the
    // switch has to be on again.
    Physics::SetQueriesHitTriggers(true);

    std::vector<Collider*> buffer(2, nullptr);
    // Five colliders match but only two fit. The return value is the number written, not the
    // number found.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 1.2f, buffer), 2);
    EXPECT_EQ(Names(buffer), (std::vector<std::string>{"A", "B"}));
    std::vector<Collider*> roomy(8, nullptr);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 1.2f, roomy), 5);
    // Slot 5 is the first one after the five hits and must still be null.
    EXPECT_EQ(roomy[5], nullptr);
}

// Each query runs without a step in between, so changes to pose, new colliders and disabled ones
// must be picked up by the query itself.
TEST_F(PhysicsTest, QueriesSeePosesSetEarlierInTheFrame) {
    SceneObject* target = SceneObject::Create("Target");
    target->AddComponent<SphereCollider>();
    Steps(1);
    EXPECT_EQ(Physics::OverlapSphere({5, 0, 0}, 1).size(), 0u);
    target->GetTransform()->SetPosition({5, 0, 0});
    EXPECT_EQ(Names(Physics::OverlapSphere({5, 0, 0}, 1)), (std::vector<std::string>{"Target"}));
    // A new collider, and one switched off, count at once too.
    SceneObject* other = SceneObject::Create("Other");
    other->GetTransform()->SetPosition({5, 0.5f, 0});
    other->AddComponent<BoxCollider>();
    target->GetComponent<SphereCollider>()->SetEnabled(false);
    EXPECT_EQ(Names(Physics::OverlapSphere({5, 0, 0}, 1)), (std::vector<std::string>{"Other"}));
}

// A query after transforms moved brings only those shapes up to date, unless something beyond a
// plain move happened; either way every shape must be found where it is now, at once.
TEST_F(PhysicsTest, QueryAfterMovesFindsEveryShapeWhereItIsNow) {
    SceneObject* walker = SceneObject::Create("Walker");
    walker->AddComponent<Rigidbody>()->SetIsKinematic(true);
    walker->AddComponent<SphereCollider>()->SetRadius(0.5f);
    // Hand has no rigid body of its own, so its sphere is a second shape of Walker's body and must
    // follow both the body and its own local position.
    SceneObject* hand = SceneObject::Create("Hand");
    hand->GetTransform()->SetParent(walker->GetTransform(), false);
    hand->GetTransform()->SetLocalPosition({2, 0, 0});
    hand->AddComponent<SphereCollider>()->SetRadius(0.25f);
    // Has neither a collider nor a body, so moving it can reach Member's shape only through the
    // hierarchy.
    SceneObject* group = SceneObject::Create("Group");
    group->GetTransform()->SetPosition({0, 0, 20});
    SceneObject* member = SceneObject::Create("Member");
    member->GetTransform()->SetParent(group->GetTransform(), false);
    member->AddComponent<SphereCollider>()->SetRadius(0.5f);
    SceneObject* prop = SceneObject::Create("Prop");
    prop->GetTransform()->SetPosition({0, 0, -20});
    prop->AddComponent<SphereCollider>()->SetRadius(0.5f);
    std::vector<SceneObject*> crowd;
    // Neighbours are 3 apart with a radius of 0.5, so a query of radius 0.3 touches one of them at
    // most. Moving all of them at once tests a large batch of changes.
    for (int i = 0; i < 40; ++i) {
        crowd.push_back(SceneObject::Create("Crowd"));
        crowd.back()->GetTransform()->SetPosition({100, 0, static_cast<float>(3 * i)});
        crowd.back()->AddComponent<SphereCollider>()->SetRadius(0.5f);
    }
    // Sorted because this test is about which shapes are found and not about their order.
    auto at = [](const glm::vec3& p, float r = 0.3f) {
        std::vector<std::string> names = Names(Physics::OverlapSphere(p, r));
        std::sort(names.begin(), names.end());
        return names;
    };
    using Names_ = std::vector<std::string>;
    struct Step {
        const char* name;
        std::function<void()> move;
        glm::vec3 where;
        Names_ expected;
    };
    // Later steps start from the poses left by earlier ones. After the walker moves to x = 10, for
    // instance, the hand is at 12, and its new local offset then puts it at (10, 0, 3).
    const Step steps[] = {
        {"as made", [] {}, {2, 0, 0}, {"Hand"}},
        {"a body and its child solid",
         [&] {
             walker->GetTransform()->SetPosition({10, 0, 0});
         },
         {12, 0, 0},
         {"Hand"}},
        {"the body itself", [] {}, {10, 0, 0}, {"Walker"}},
        {"the old place is empty", [] {}, {2, 0, 0}, {}},
        {"a solid moved within its body",
         [&] {
             hand->GetTransform()->SetLocalPosition({0, 0, 3});
         },
         {10, 0, 3},
         {"Hand"}},
        {"a parent without a shape",
         [&] {
             group->GetTransform()->SetPosition({5, 0, 20});
         },
         {5, 0, 20},
         {"Member"}},
        {"a plain shape",
         [&] {
             prop->GetTransform()->SetPosition({-5, 0, -20});
         },
         {-5, 0, -20},
         {"Prop"}},
        {"a shape grown by its scale",
         [&] {
             // The radius grows from 0.5 to 2, so the sphere now reaches z = -18. Before, it ended
             // at -19.5, out of reach of the query, which extends only to -18.8.
             prop->GetTransform()->SetLocalScale({4, 4, 4});
         },
         {-5, 0, -18.5f},
         {"Prop"}},
        {"more moved than are listed",
         [&] {
             // The last of the 40 moves from z = 117 to 118. At its old place it ended at 117.5
             // and the query begins at 117.7, so an outdated pose would not be found.
             for (SceneObject* o : crowd)
                 o->GetTransform()->SetPosition(o->GetTransform()->Position() + glm::vec3(0, 0, 1));
         },
         {100, 0, 118},
         {"Crowd"}},
        {"the first of them too", [] {}, {100, 0, 1}, {"Crowd"}},
        {"a body and a plain shape in one frame",
         [&] {
             walker->GetTransform()->SetPosition({-10, 0, 0});
             prop->GetTransform()->SetPosition({-10, 0, 0.5f});
         },
         {-10, 0, 0.25f},
         {"Prop", "Walker"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.move();
        EXPECT_EQ(at(step.where), step.expected);
    }
    // A pose that is no longer finite takes the shape out (logged once); a finite one again
    // brings it back.
    prop->GetTransform()->SetPosition({NAN, 0, 0});
    // Walker is 0.5 from this point and within reach of the query, which shows that only the shape
    // with the bad pose was removed.
    EXPECT_EQ(at({-10, 0, 0.5f}), (Names_{"Walker"}));
    EXPECT_EQ(ErrorsContaining("non-finite pose"), 1);
    prop->GetTransform()->SetPosition({30, 0, 0});
    EXPECT_EQ(at({30, 0, 0}), (Names_{"Prop"}));
}

// Queries between the moves leave the step's notices as they are without them.
TEST_F(PhysicsTest, QueriesBetweenMovesLeaveTheNoticesAsTheyWere) {
    // Plays the same movement with or without queries and returns the journal. It resets the
    // engine and the journal first, so the two runs start alike.
    auto run = [](bool query) {
        ResetEngine();
        Journal().clear();
        SceneObject* zone = SceneObject::Create("Zone");
        auto* box = zone->AddComponent<BoxCollider>();
        box->SetSize({2, 2, 2});
        box->SetIsTrigger(true);
        zone->AddComponent<Notices>();
        std::vector<SceneObject*> movers;
        for (int i = 0; i < 3; ++i) {
            movers.push_back(Ball(("Mover" + std::to_string(i)).c_str(), {-4, 0, 3.0f * i}));
            movers.back()->GetComponent<Rigidbody>()->SetIsKinematic(true);
            movers.back()->AddComponent<Notices>();
        }
        for (int i = 0; i < 16; ++i) {
            for (size_t m = 0; m < movers.size(); ++m) {
                // Each mover runs one unit ahead of the one before, so they enter the zone in
                // different steps: the third at i = 2, the second at i = 4 and the first at i = 6.
                const float x = -4.25f + 0.5f * static_cast<float>(i) + static_cast<float>(m);
                movers[m]->GetTransform()->SetPosition({x, 0, 0.2f * static_cast<float>(m)});
                // Queried after every single move, while the movers later in the list still have
                // their old poses.
                if (query)
                    Physics::OverlapSphere({x, 0, 0}, 0.6f);
            }
            Steps(1);
        }
        return Journal();
    };
    const Lines plain = run(false);
    // Two empty journals would also be equal, so the plain run must have produced notices.
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(run(true), plain);
}

// Each shape is probed with a tiny sphere of radius 0.01, just inside and just outside its
// expected surface. No step runs first, so the queries must take the extents directly from the
// components.
TEST_F(PhysicsTest, ShapesTakeTheirAuthoredExtentsScaleAndCenter) {
    struct Case {
        const char* name;
        std::function<void(SceneObject*)> build;
        glm::vec3 inside, outside;
    };
    const Case cases[] = {
        // The capsule height counts its caps: the tip is at height / 2 along its axis.
        {"capsule along x",
         [](SceneObject* o) {
             // The default height of 2 puts the tip at x = 1, between the probes at 0.95 and 1.05.
             // Counting the height without the caps would put it at 1.25.
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetRadius(0.25f);
             c->SetDirection(0);
         },
         {0.95f, 0, 0},
         {1.05f, 0, 0}},
        {"capsule along y",
         [](SceneObject* o) { o->AddComponent<CapsuleCollider>()->SetRadius(0.25f); },
         {0, 0.95f, 0},
         {0.3f, 0, 0}},
        {"capsule along z",
         [](SceneObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetRadius(0.25f);
             c->SetDirection(2);
         },
         {0, 0, -0.95f},
         {0, 0, 1.05f}},
        {"short capsule is a sphere",
         [](SceneObject* o) { o->AddComponent<CapsuleCollider>()->SetHeight(0.2f); },
         {0, 0.45f, 0},
         {0, 0.55f, 0}},
        {"scaled sphere",
         [](SceneObject* o) {
             // The largest scale applies to the whole radius: 0.5 * 2 = 1, along y as well,
             // although y itself is not scaled.
             o->GetTransform()->SetLocalScale({2, 1, 1});
             o->AddComponent<SphereCollider>();
         },
         {0, 0.95f, 0},
         {0, 1.05f, 0}},
        {"box off centre, rotated",
         [](SceneObject* o) {
             // Unrotated, the box spans x from -1 to 3. A quarter turn about y carries +x to -z,
             // so its far end lies at z = -3 and the point at x = 2.9 is outside.
             o->GetTransform()->SetRotation(
                 glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
             auto* box = o->AddComponent<BoxCollider>();
             box->SetSize({4, 1, 1});
             box->SetCenter({1, 0, 0});
         },
         {0, 0, -2.9f},
         {2.9f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEngine();
        c.build(SceneObject::Create("Shape"));
        EXPECT_EQ(Physics::OverlapSphere(c.inside, 0.01f).size(), 1u);
        EXPECT_EQ(Physics::OverlapSphere(c.outside, 0.01f).size(), 0u);
    }
}

// Direction 2 lays the capsule along z, so it rests with its axis one radius above the floor.
// Standing upright with the default height of 2, its centre would stop at y = 1.
TEST_F(PhysicsTest, LyingCapsuleRestsOnItsRadius) {
    Floor();
    SceneObject* log = SceneObject::Create("Log");
    log->GetTransform()->SetPosition({0, 2, 0});
    auto* capsule = log->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetDirection(2);
    log->AddComponent<Rigidbody>();
    Steps(150);
    EXPECT_NEAR(log->GetTransform()->Position().y, 0.3f, 0.03f);
}

TEST_F(PhysicsTest, TemplatesStayOutAndCopiesKeepLayerAndAuthoredFields) {
    SceneObject* original = SceneObject::CreateTemplate("Enemy");
    original->SetLayer(7);
    original->AddComponent<SphereCollider>()->SetRadius(0.25f);
    auto* body = original->AddComponent<Rigidbody>();
    body->SetMass(3);
    body->SetUseGravity(false);
    // Gives the template a chance to enter the world, so the empty query shows it was left out and
    // not merely late.
    Steps(1);
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1).empty());

    // glm takes w first, so this quaternion means no rotation.
    SceneObject* copy = Instantiate(original, glm::vec3(2, 0, 0), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(copy->Layer(), 7);
    auto* copyBody = copy->GetComponent<Rigidbody>();
    EXPECT_EQ(copyBody->Mass(), 3.0f);
    EXPECT_FALSE(copyBody->UseGravity());
    EXPECT_EQ(copy->GetComponent<SphereCollider>()->Radius(), 0.25f);
    EXPECT_EQ(Names(Physics::OverlapSphere({2, 0, 0}, 0.5f, 1 << 7)),
              (std::vector<std::string>{"Enemy(Clone)"}));
    copyBody->AddForce({0, 0, 3}, ForceMode::Impulse);
    Steps(50);
    // An impulse of 3 on mass 3 gives 1 m/s, which is 1 m after 50 steps. A copy simulated with
    // the default mass of 1 would travel 3 m, so this checks more than the value read back above.
    EXPECT_NEAR(copy->GetTransform()->Position().z, 1.0f, 0.02f);
    EXPECT_EQ(original->GetTransform()->Position(), glm::vec3(0.0f));
}

// ---- bad input and resets ----

TEST_F(PhysicsTest, BadShapesAndPosesAreLoggedOnceAndKeptOut) {
    struct Case {
        const char* name;
        std::function<void(SceneObject*)> spoil;
        const char* logged;
    };
    const Case cases[] = {
        {"zero radius", [](SceneObject* o) { o->AddComponent<SphereCollider>()->SetRadius(0); },
         "radius 0"},
        {"negative box",
         [](SceneObject* o) {
             o->AddComponent<BoxCollider>()->SetSize({1, -1, 1});
         },
         "size"},
        {"capsule direction",
         [](SceneObject* o) { o->AddComponent<CapsuleCollider>()->SetDirection(5); },
         "direction 5"},
        {"NaN pose",
         [](SceneObject* o) {
             o->AddComponent<SphereCollider>();
             o->GetTransform()->SetPosition({NAN, 0, 0});
         },
         "non-finite pose"},
        // Finite but past what the solver handles: the body froze without a word.
        {"enormous radius",
         [](SceneObject* o) { o->AddComponent<SphereCollider>()->SetRadius(1e30f); }, "at most"},
        {"enormous box",
         [](SceneObject* o) {
             o->AddComponent<BoxCollider>()->SetSize({1, 1e30f, 1});
         },
         "at most"},
        {"enormous scale",
         [](SceneObject* o) {
             o->AddComponent<SphereCollider>();
             o->GetTransform()->SetLocalScale({1e30f, 1, 1});
         },
         "at most"},
        {"tiny authored mass",
         [](SceneObject* o) {
             o->AddComponent<SphereCollider>();
             // Writing the field directly bypasses SetMass and its check, so the bad mass has to
             // be noticed when the body is brought into the world.
             o->AddComponent<Rigidbody>()->m_Mass = 1e-30f;
         },
         "has mass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEngine();
        m_Log.Clear();
        SceneObject* o = SceneObject::Create("Bad");
        c.spoil(o);
        Steps(5);
        // The bad object persists through five steps, so a message repeated in every step would be
        // counted five times.
        EXPECT_EQ(ErrorsContaining(c.logged), 1);
        // The whole object is kept out, including the collider of the last case, whose shape is
        // fine and only its body's mass is bad.
        EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 100).empty());
    }
}

TEST_F(PhysicsTest, BadArgumentsAreRefusedWithALogLine) {
    SceneObject* ball = Ball("Ball", {0, 0, 0});
    auto* body = ball->GetComponent<Rigidbody>();
    body->SetMass(-1);
    body->SetMass(NAN);
    body->SetMass(1e-30f);
    body->SetMass(1e30f);
    // None of the four refused values may replace the default mass of 1.
    EXPECT_EQ(body->Mass(), 1.0f);
    body->AddForce({NAN, 0, 0}, ForceMode::Impulse);
    body->SetVelocity({INFINITY, 0, 0});
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1).empty());
    EXPECT_TRUE(Physics::OverlapSphere({0, NAN, 0}, 1).empty());
    ball->SetLayer(32);
    EXPECT_EQ(ball->Layer(), 0);
    Physics::IgnoreLayerCollision(-1, 3);
    Steps(2);
    // The NaN force and the infinite velocity must not have reached the simulation, where they
    // would spread into the position.
    EXPECT_TRUE(std::isfinite(ball->GetTransform()->Position().x));
    // Four masses, one force and one velocity make six.
    EXPECT_EQ(ErrorsContaining("refused"), 6);
    EXPECT_EQ(ErrorsContaining("OverlapSphere"), 2);
    // One line for layer 32 on the object and one for layer -1 in the matrix.
    EXPECT_EQ(ErrorsContaining("0 to 31"), 2);
}

TEST_F(PhysicsTest, StaticStateResetRestoresSettingsAndTearsTheWorldDown) {
    Physics::IgnoreLayerCollision(1, 2);
    Physics::SetGravity({0, -1, 0});
    Physics::SetQueriesHitTriggers(false);
    // A Ref is used because it reads as empty once its object is gone, whereas a plain pointer
    // could not be tested after the reset.
    Ref<SceneObject> ball = Ball("Ball", {0, 0, 0});
    Steps(1);
    StaticState::ResetAll();
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(1, 2));
    EXPECT_EQ(Physics::Gravity(), glm::vec3(0, -9.81f, 0));
    EXPECT_TRUE(Physics::QueriesHitTriggers());
    // ResetAll also reset the engine, so the ball is gone and a new world is empty.
    EXPECT_FALSE(ball);
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 5).empty());
    SceneObject* next = Ball("Next", {0, 0, 0});
    Steps(50);
    // Falling 4.9 m in one second shows that the new world uses the restored gravity. With the
    // earlier value of -1 the drop would be only about 0.5 m.
    EXPECT_NEAR(next->GetTransform()->Position().y, -4.9f, 0.15f);
}

}  // namespace
