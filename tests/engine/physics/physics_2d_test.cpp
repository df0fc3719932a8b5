/*
 * Runs the 2D physics through whole frames and checks where bodies come to rest, which notices
 * reach which objects and what gets logged for bad input. A recorder behaviour turns the notices
 * it receives into lines of a shared journal, and tests compare those lines with an expected list.
 * The journal and the engine state outlive a single case, so loops over cases reset the engine and
 * clear the journal or log where they count on it. Many checks depend on one frame running exactly
 * one physics step, which the fixture arranges through the frame length.
 */
#include "engine/physics/physics_2d.h"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/rigidbody_2d.h"
#include "tests/engine/engine_test_fixture.h"

namespace {

using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::Collider2D;
using engine::Collision2D;
using engine::Rigidbody2D;
using engine::RigidbodyType2D;
using engine::SceneObject;
using engine_test::Journal;
using engine_test::Lines;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Writes "<object>.<notice>(<other object>)" for every 2D notice; keeps the last contact record.
class NoticeRecorder : public engine::Behaviour {
  public:
    // Overwritten by every recorded collision notice, stays and exits included. A test that needs
    // the record of an enter has to copy it from the hook at that moment.
    std::optional<Collision2D> lastCollision;
    // Runs last, after the record is stored and the journal line is written, so a hook may read
    // lastCollision, destroy its own object or throw without losing the line.
    std::function<void(NoticeRecorder&, const std::string&)> hook;
    // When false, stays are dropped altogether: no journal line, no hook call and no update of
    // lastCollision.
    bool recordStays = true;

  protected:
    void OnTriggerEnter2D(Collider2D* other) override { Note("TriggerEnter", other); }
    void OnTriggerStay2D(Collider2D* other) override {
        if (recordStays)
            Note("TriggerStay", other);
    }
    void OnTriggerExit2D(Collider2D* other) override { Note("TriggerExit", other); }
    void OnCollisionEnter2D(const Collision2D& c) override { NoteCollision("CollisionEnter", c); }
    void OnCollisionStay2D(const Collision2D& c) override {
        if (recordStays)
            NoteCollision("CollisionStay", c);
    }
    void OnCollisionExit2D(const Collision2D& c) override { NoteCollision("CollisionExit", c); }

  private:
    void NoteCollision(const std::string& what, const Collision2D& c) {
        // Stored before Note() runs because the hook called from there reads it.
        lastCollision = c;
        Note(what, c.Collider());
    }
    void Note(const std::string& what, Collider2D* other) {
        // The argument must be a live object: reading its name would trip the sanitizer if not.
        ASSERT_TRUE(engine::IsAlive(other)) << Name() << "." << what;
        // Gives lines such as "Zone.TriggerEnter(Mover)". The name in brackets belongs to the
        // object that holds the collider, which can be a child of the object that holds the body.
        Journal().push_back(Name() + "." + what + "(" + other->Name() + ")");
        if (hook)
            hook(*this, what);
    }
};

// Consecutive repeats collapsed: "enter, stay, stay, exit" reads "enter, stay, exit".
Lines Collapsed(const Lines& lines) {
    // Compares with the last line kept, so only neighbours merge: a, b, b, a becomes a, b, a. A
    // second enter after an exit therefore still shows up.
    Lines out;
    for (const std::string& line : lines)
        if (out.empty() || out.back() != line)
            out.push_back(line);
    return out;
}

// The dot is part of the prefix, so "Ball" does not pick up lines of "Ball2". rfind() with
// position 0 can match at the start only, which makes it a starts-with test.
Lines For(const std::string& prefix) {
    Lines out;
    for (const std::string& line : Journal())
        if (line.rfind(prefix + ".", 0) == 0)
            out.push_back(line);
    return out;
}

class Physics2DTest : public engine_test::EngineTest {
  protected:
    // Frames as long as the fixed step make one frame run one physics step. The tests below expect
    // 50 steps at 1 unit/s to cover 1 unit, which puts the step at 0.02 s.
    static void Steps(int count) { Frames(count, engine::Time::FixedDeltaTime()); }

    // A static box whose top face is at y = 0.
    static SceneObject* Ground(const std::string& name = "Ground") {
        auto* ground = SceneObject::Create(name);
        ground->GetTransform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider2D>()->SetSize({20, 1});
        return ground;
    }
    // Returns the body rather than the object; tests reach the collider through
    // body->GetSceneObject().
    static Rigidbody2D* Ball(const std::string& name, glm::vec2 position, float radius = 0.5f) {
        auto* ball = SceneObject::Create(name);
        ball->GetTransform()->SetPosition({position, 0});
        auto* body = ball->AddComponent<Rigidbody2D>();
        ball->AddComponent<CircleCollider2D>()->SetRadius(radius);
        return body;
    }
};

// ---- simulation ----

struct LandingCase {
    const char* name;
    // A function rather than a finished body, because the engine is reset at the start of each
    // case and the body has to be built after that.
    std::function<Rigidbody2D*()> make;
    float restingY;  // of the body's transform
};

TEST_F(Physics2DTest, AFallingBodyLandsOnAStaticBox) {
    const std::vector<LandingCase> cases = {
        {"circle",
         [] {
             return Ball("Ball", {0, 4});
         },
         0.5f},
        {"box",
         [] {
             auto* crate = SceneObject::Create("Crate");
             crate->GetTransform()->SetPosition({1, 3, 0});
             crate->AddComponent<BoxCollider2D>()->SetSize({2, 1});
             // The collider was added before the body here, the reverse of Ball(), so both orders
             // have to end in a working pair.
             return crate->AddComponent<Rigidbody2D>();
         },
         0.5f},
        {"offset collider on a child, scaled",
         [] {
             auto* body = SceneObject::Create("Holder");
             body->GetTransform()->SetPosition({-2, 5, 0});
             auto* child = SceneObject::Create("Shape");
             child->GetTransform()->SetParent(body->GetTransform(), false);
             child->GetTransform()->SetLocalPosition({0, 1, 0});
             child->GetTransform()->SetLocalScale({2, 2, 1});
             child->AddComponent<CircleCollider2D>()->m_Offset = {0, 0.25f};
             // Centre at body + 1 + 0.25 * 2 = body + 1.5, radius 1: rests with the body at -0.5.
             return body->AddComponent<Rigidbody2D>();
         },
         -0.5f},
    };
    for (const LandingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps bodies and ground of the previous case from taking part in the next.
        engine::ResetEngine();
        Ground();
        Rigidbody2D* body = c.make();
        const float startY = body->GetTransform()->Position().y;
        // Ten steps of free fall drop the body by about 9.81 * 0.02 * 0.02 * 55 = 0.2 units,
        // clearly more than the 0.05 asked for.
        Steps(10);
        EXPECT_LT(body->GetTransform()->Position().y, startY - 0.05f) << "falls";
        // With the first ten this makes 200 steps, or 4 s, enough to fall, land and settle.
        Steps(190);
        EXPECT_NEAR(body->GetTransform()->Position().y, c.restingY, 0.03f);
        // After a step the body and the transform must tell the same position.
        EXPECT_NEAR(body->Position().y, body->GetTransform()->Position().y, 1e-5f);
        EXPECT_NEAR(glm::length(body->Velocity()), 0.0f, 0.05f);
    }
    EXPECT_TRUE(m_Log.Entries().empty());
}

// Adds a force in every FixedUpdate, as a continuous force is meant to be used.
class Pusher : public engine::Behaviour {
  public:
    glm::vec2 force{0.0f};

  protected:
    // A force is used up by the step it acts in, so it has to be added again before each one;
    // FixedUpdate runs once per step.
    void FixedUpdate() override { GetComponent<Rigidbody2D>()->AddForce(force); }
};

TEST_F(Physics2DTest, AContinuousForceAcceleratesTheBodyAsExpected) {
    Rigidbody2D* body = Ball("Rocket", {0, 0});
    body->SetGravityScale(0);
    body->SetMass(2);
    body->GetSceneObject()->AddComponent<Pusher>()->force = {4, 0};
    const int steps = 50;
    const float dt = engine::Time::FixedDeltaTime();
    Steps(steps);
    // a = F / m = 2; velocity first, then position, per step.
    EXPECT_NEAR(body->Velocity().x, 2.0f * dt * steps, 1e-3f);
    // Position gains velocity * dt per step, and the velocity after step k is 2 * dt * k, so the
    // sum is 2 * dt * dt * n(n + 1) / 2. For dt = 0.02 and 50 steps that is 1.02, while the exact
    // integral would give 1.0; the tolerance of 1e-3 tells the two apart.
    EXPECT_NEAR(body->GetTransform()->Position().x, 2.0f * dt * dt * steps * (steps + 1) / 2,
                1e-3f);
    EXPECT_NEAR(body->Velocity().y, 0.0f, 1e-6f);
}

TEST_F(Physics2DTest, AForceActsForOneStepAndAnImpulseAtOnce) {
    Rigidbody2D* body = Ball("Ball", {0, 0});
    body->SetGravityScale(0);
    body->SetMass(4);
    body->AddForce({8, 0});
    body->AddForce({0, 4});  // forces add up until the step
    // A plain force waits for the step, so the velocity has not changed yet.
    EXPECT_EQ(body->Velocity(), glm::vec2(0.0f));
    const float dt = engine::Time::FixedDeltaTime();
    Steps(1);
    // 8 / 4 = 2 units/s2 along x and 4 / 4 = 1 along y, so one step of 0.02 s gives 0.04 and 0.02.
    EXPECT_NEAR(body->Velocity().x, 2.0f * dt, 1e-6f);
    EXPECT_NEAR(body->Velocity().y, 1.0f * dt, 1e-6f);
    Steps(3);  // cleared by the step: no further acceleration
    EXPECT_NEAR(body->Velocity().x, 2.0f * dt, 1e-6f);

    body->AddForce({-8, 0}, engine::ForceMode2D::Impulse);
    // No step in between: an impulse changes the velocity by impulse / mass = -8 / 4 = -2 at once.
    EXPECT_NEAR(body->Velocity().x, 2.0f * dt - 2.0f, 1e-6f);

    body->SetBodyType(RigidbodyType2D::Kinematic);
    // Read after the switch to kinematic, so the check below covers the force and the impulse and
    // not the change of type.
    const glm::vec2 before = body->Velocity();
    body->AddForce({100, 0}, engine::ForceMode2D::Impulse);
    body->AddForce({100, 0});
    Steps(1);
    EXPECT_NEAR(body->Velocity().x, before.x, 1e-6f) << "only dynamic bodies respond";
}

TEST_F(Physics2DTest, BodiesFollowTheirTransformsAndWriteTheirPoseBack) {
    Rigidbody2D* body = Ball("Ball", {0, 10});
    body->SetGravityScale(0);
    body->SetVelocity({1, 0});
    body->SetAngularVelocity(90);
    // 50 steps are 1 s: the body moves 1 unit and turns 90 degrees, after which its right
    // direction points along +y.
    Steps(50);
    EXPECT_NEAR(body->GetTransform()->Position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(body->Rotation(), 90.0f, 0.01f);
    EXPECT_NEAR(body->GetTransform()->Right().y, 1.0f, 1e-4f);
    EXPECT_NEAR(body->AngularVelocity(), 90.0f, 1e-3f);

    // Moved in code: teleported there, keeping its velocity.
    body->GetTransform()->SetPosition({-5, 3, 7});
    Steps(1);
    // The new place is taken over before the step and the kept velocity then moves the body on by
    // 1 * 0.02, to x = -4.98.
    EXPECT_NEAR(body->GetTransform()->Position().x, -5.0f + engine::Time::FixedDeltaTime(), 1e-4f);
    EXPECT_NEAR(body->GetTransform()->Position().y, 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(body->GetTransform()->Position().z, 7.0f) << "depth is left alone";

    // Out of the simulation while inactive; it resumes with the velocity it had.
    body->GetSceneObject()->SetActive(false);
    const glm::vec3 parked = body->GetTransform()->Position();
    Steps(10);
    EXPECT_EQ(body->GetTransform()->Position(), parked);
    body->GetSceneObject()->SetActive(true);
    Steps(10);
    // Ten steps at the old velocity of 1 unit/s cover 0.2 units. The ten steps spent inactive add
    // nothing.
    EXPECT_NEAR(body->GetTransform()->Position().x, parked.x + 0.2f, 1e-3f);

    // MovePosition sweeps a kinematic body to the point without changing its velocity.
    body->SetBodyType(RigidbodyType2D::Kinematic);
    // Both velocities are set to zero so that any movement seen next can come only from
    // MovePosition().
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
    body->MovePosition({4, 4});
    Steps(1);
    EXPECT_NEAR(body->GetTransform()->Position().x, 4.0f, 1e-3f);
    EXPECT_NEAR(body->GetTransform()->Position().y, 4.0f, 1e-3f);
    EXPECT_EQ(body->Velocity(), glm::vec2(0.0f));
    // The target is used up by one step; the body must not carry on past it in the following ones.
    Steps(5);
    EXPECT_NEAR(body->GetTransform()->Position().x, 4.0f, 1e-3f);

    // Static bodies stay put.
    body->SetBodyType(RigidbodyType2D::Static);
    // A static body ignores a velocity that is set on it.
    body->SetVelocity({3, 3});
    Steps(5);
    EXPECT_NEAR(body->GetTransform()->Position().x, 4.0f, 1e-3f);
}

TEST_F(Physics2DTest, ACopyHasTheAuthoredSettingsAndAFreshBody) {
    Rigidbody2D* body = Ball("Ball", {0, 0});
    body->SetMass(3);
    body->SetGravityScale(0);
    body->SetVelocity({2, 0});
    // As triggers the two circles do not push each other, so an exact standstill can be expected
    // of the copy below.
    body->GetSceneObject()->GetComponent<CircleCollider2D>()->SetIsTrigger(true);
    Steps(5);
    Rigidbody2D* copy = engine::Instantiate(body);
    EXPECT_FLOAT_EQ(copy->Mass(), 3);
    EXPECT_FLOAT_EQ(copy->GravityScale(), 0);
    // Mass, gravity scale and the trigger flag are authored settings and are copied; velocity is
    // running state and starts at zero.
    EXPECT_EQ(copy->Velocity(), glm::vec2(0.0f));
    EXPECT_TRUE(copy->GetSceneObject()->GetComponent<CircleCollider2D>()->IsTrigger());
    // The copied collider must belong to the copied body and not point back at the original.
    EXPECT_EQ(copy->GetSceneObject()->GetComponent<CircleCollider2D>()->AttachedRigidbody(), copy);
    const glm::vec3 start = copy->GetTransform()->Position();
    Steps(5);
    EXPECT_EQ(copy->GetTransform()->Position(), start);
    EXPECT_GT(body->GetTransform()->Position().x, start.x);
}

// ---- notices ----

struct PassCase {
    const char* name;
    // Moves the kinematic body one frame along +x at 5 units per second.
    std::function<void(Rigidbody2D*)> start, eachFrame;
};

TEST_F(Physics2DTest, AKinematicBodyThroughATriggerSendsEnterStayExitToBoth) {
    const float speed = 5;
    const std::vector<PassCase> cases = {
        {"by velocity",
         [&](Rigidbody2D* b) {
             b->SetVelocity({speed, 0});
         },
         [](Rigidbody2D*) {}},
        {"by MovePosition", [](Rigidbody2D*) {},
         [&](Rigidbody2D* b) {
             // Asks for 5 * 0.02 = 0.1 units beyond the current position in each step, the same
             // pace as the velocity case.
             b->MovePosition(b->Position() + glm::vec2(speed * engine::Time::FixedDeltaTime(), 0));
         }},
        {"by its transform", [](Rigidbody2D*) {},
         [&](Rigidbody2D* b) {
             b->GetTransform()->SetPosition(
                 b->GetTransform()->Position() +
                 glm::vec3(speed * engine::Time::FixedDeltaTime(), 0, 0));
         }},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetEngine();
        // For() reads the whole journal, so lines of the previous case would show up in this one.
        Journal().clear();
        auto* zone = SceneObject::Create("Zone");
        zone->AddComponent<BoxCollider2D>()->m_IsTrigger = true;
        zone->AddComponent<NoticeRecorder>();
        Rigidbody2D* mover = Ball("Mover", {-3, 0}, 0.25f);
        mover->SetBodyType(RigidbodyType2D::Kinematic);
        mover->GetSceneObject()->AddComponent<NoticeRecorder>();
        c.start(mover);
        // 80 steps of 0.1 units carry the body from x = -3 to about 5, all the way through the
        // zone and out on the far side.
        for (int i = 0; i < 80; ++i) {
            c.eachFrame(mover);
            Steps(1);
        }
        EXPECT_GT(mover->GetTransform()->Position().x, 3.0f);
        // Collapsing removes the repeated stays, so the list is exact about order and shows that
        // there was one enter and one exit.
        EXPECT_EQ(Collapsed(For("Zone")),
                  (Lines{"Zone.TriggerEnter(Mover)", "Zone.TriggerStay(Mover)",
                         "Zone.TriggerExit(Mover)"}));
        EXPECT_EQ(Collapsed(For("Mover")),
                  (Lines{"Mover.TriggerEnter(Zone)", "Mover.TriggerStay(Zone)",
                         "Mover.TriggerExit(Zone)"}));
        // Inside for about (1 + 0.5) / 5 seconds.
        const auto stays = For("Zone").size() - 2;
        // The two lines taken off are the enter and the exit. 1.5 units at 5 units/s last 0.3 s,
        // or 15 steps, and two either way are allowed because the edges need not fall on a step.
        EXPECT_NEAR(static_cast<float>(stays), 1.5f / speed / engine::Time::FixedDeltaTime(), 2.0f);
    }
}

TEST_F(Physics2DTest, NoticesGoToTheBodysObjectAndFollowTheDocumentedOrder) {
    // Body on a parent, trigger collider on a child: both objects hear; in one step, exits come
    // before enters, and sides go by collider instance id.
    auto* zoneA = SceneObject::Create("ZoneA");
    zoneA->AddComponent<BoxCollider2D>()->m_IsTrigger = true;
    zoneA->AddComponent<NoticeRecorder>()->recordStays = false;
    auto* zoneB = SceneObject::Create("ZoneB");
    zoneB->GetTransform()->SetPosition({5, 0, 0});
    zoneB->AddComponent<BoxCollider2D>()->m_IsTrigger = true;
    zoneB->AddComponent<NoticeRecorder>()->recordStays = false;
    auto* holder = SceneObject::Create("Holder");
    auto* body = holder->AddComponent<Rigidbody2D>();
    body->SetGravityScale(0);
    // The holder has a body but no collider of its own; it hears of the pair because the probe's
    // collider below it belongs to that body.
    holder->AddComponent<NoticeRecorder>()->recordStays = false;
    auto* probe = SceneObject::Create("Probe");
    probe->GetTransform()->SetParent(holder->GetTransform(), false);
    probe->AddComponent<CircleCollider2D>()->SetRadius(0.1f);
    probe->AddComponent<NoticeRecorder>()->recordStays = false;
    Steps(2);
    // ZoneA's collider was created before the probe's, so its side comes first. On the probe's
    // side the collider's object hears before the body's object. The zone is told of the probe,
    // not of the holder.
    EXPECT_EQ(Journal(), (Lines{"ZoneA.TriggerEnter(Probe)", "Probe.TriggerEnter(ZoneA)",
                                "Holder.TriggerEnter(ZoneA)"}));
    Journal().clear();
    // A jump of 5 units leaves ZoneA and lands in ZoneB within a single step, which puts an exit
    // and an enter side by side.
    holder->GetTransform()->SetPosition({5, 0, 0});
    Steps(1);
    EXPECT_EQ(Journal(), (Lines{"ZoneA.TriggerExit(Probe)", "Probe.TriggerExit(ZoneA)",
                                "Holder.TriggerExit(ZoneA)", "ZoneB.TriggerEnter(Probe)",
                                "Probe.TriggerEnter(ZoneB)", "Holder.TriggerEnter(ZoneB)"}));

    // Disabled and inactive behaviours hear nothing; a disabled collider ends its pairs.
    Journal().clear();
    probe->GetComponent<NoticeRecorder>()->SetEnabled(false);
    probe->GetComponent<CircleCollider2D>()->SetEnabled(false);
    Steps(1);
    // The probe's line is missing because its recorder is disabled, while the zone and the holder
    // still hear the exit caused by the disabled collider.
    EXPECT_EQ(Journal(), (Lines{"ZoneB.TriggerExit(Probe)", "Holder.TriggerExit(ZoneB)"}));
    Journal().clear();
    // Both changes happen before the step, so the collider comes back when ZoneB is already gone
    // and no pair forms.
    probe->GetComponent<CircleCollider2D>()->SetEnabled(true);
    zoneB->SetActive(false);
    Steps(2);
    EXPECT_TRUE(Journal().empty());
    // The return of the zone starts a new pair with an enter. The probe's recorder is still
    // disabled and stays silent.
    zoneB->SetActive(true);
    Steps(1);
    EXPECT_EQ(Journal(), (Lines{"ZoneB.TriggerEnter(Probe)", "Holder.TriggerEnter(ZoneB)"}));
}

TEST_F(Physics2DTest, AKinematicTriggerMeetsStaticColliders) {
    auto* wall = SceneObject::Create("Wall");
    // Without a body of its own the wall is static, so neither side of this pair is dynamic, yet
    // the trigger notices must still arrive.
    wall->AddComponent<BoxCollider2D>();
    wall->AddComponent<NoticeRecorder>()->recordStays = false;
    Rigidbody2D* detector = Ball("Detector", {-3, 0});
    detector->SetBodyType(RigidbodyType2D::Kinematic);
    detector->GetSceneObject()->GetComponent<CircleCollider2D>()->SetIsTrigger(true);
    detector->GetSceneObject()->AddComponent<NoticeRecorder>()->recordStays = false;
    detector->SetVelocity({5, 0});
    // 80 steps of 0.1 units take the detector from x = -3 through the wall at the origin to about
    // 5.
    Steps(80);
    EXPECT_EQ(Journal(), (Lines{"Wall.TriggerEnter(Detector)", "Detector.TriggerEnter(Wall)",
                                "Wall.TriggerExit(Detector)", "Detector.TriggerExit(Wall)"}));
}

TEST_F(Physics2DTest, SwitchingToATriggerEndsTheContactAndEntersTheTrigger) {
    SceneObject* ground = Ground();
    // A radius of 0.5 at y = 0.5 starts the ball just touching the ground, so the contact begins
    // without a fall.
    Rigidbody2D* ball = Ball("Ball", {0, 0.5f});
    ball->GetSceneObject()->AddComponent<NoticeRecorder>()->recordStays = false;
    Steps(5);
    EXPECT_EQ(Journal(), (Lines{"Ball.CollisionEnter(Ground)"}));
    Journal().clear();
    ground->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    Steps(1);
    // One step sends both lines, the end of the contact before the trigger's enter. The ground has
    // no recorder, so its side does not appear.
    EXPECT_EQ(Journal(), (Lines{"Ball.CollisionExit(Ground)", "Ball.TriggerEnter(Ground)"}));
}

TEST_F(Physics2DTest, ContactNoticesCarryTheContactRecord) {
    SceneObject* ground = Ground();
    auto* groundRecorder = ground->AddComponent<NoticeRecorder>();
    Rigidbody2D* ball = Ball("Ball", {0, 2});
    auto* ballRecorder = ball->GetSceneObject()->AddComponent<NoticeRecorder>();
    Collider2D* ballCollider = ball->GetSceneObject()->GetComponent<Collider2D>();
    Collider2D* groundCollider = ground->GetComponent<Collider2D>();

    // Copies taken at the enter, because each stay that follows replaces lastCollision.
    std::optional<Collision2D> ballEnter, groundEnter;
    ballRecorder->hook = [&](NoticeRecorder& r, const std::string& what) {
        if (what == "CollisionEnter")
            ballEnter = r.lastCollision;
    };
    groundRecorder->hook = [&](NoticeRecorder& r, const std::string& what) {
        if (what == "CollisionEnter")
            groundEnter = r.lastCollision;
    };
    Steps(100);
    EXPECT_EQ(Collapsed(For("Ball")),
              (Lines{"Ball.CollisionEnter(Ground)", "Ball.CollisionStay(Ground)"}));
    EXPECT_EQ(Collapsed(For("Ground")),
              (Lines{"Ground.CollisionEnter(Ball)", "Ground.CollisionStay(Ball)"}));

    ASSERT_TRUE(ballEnter && groundEnter);
    // Collider() and its companions describe the object that was met; the functions with Other in
    // their name describe the receiver's own side.
    EXPECT_EQ(ballEnter->Collider(), groundCollider);
    // The ground has no body, so the record gives null for it, and the transform and object come
    // from the collider instead.
    EXPECT_EQ(ballEnter->Rigidbody(), nullptr);
    EXPECT_EQ(ballEnter->GetTransform(), ground->GetTransform());
    EXPECT_EQ(ballEnter->GetSceneObject(), ground);
    EXPECT_EQ(ballEnter->OtherCollider(), ballCollider);
    EXPECT_EQ(ballEnter->OtherRigidbody(), ball);
    // It fell about 1.5 units: about 5.4 units per second when it met the ground.
    EXPECT_NEAR(ballEnter->RelativeVelocity().y, 5.4f, 0.4f);
    EXPECT_NEAR(ballEnter->RelativeVelocity().x, 0.0f, 1e-4f);
    ASSERT_GE(ballEnter->ContactCount(), 1);
    EXPECT_NEAR(ballEnter->GetContact(0).point.y, 0.0f, 0.05f);
    // The normal points toward the receiver: up for the ball, and down in the ground's own record.
    EXPECT_NEAR(ballEnter->GetContact(0).normal.y, 1.0f, 1e-4f) << "toward the ball";
    // Valid indices run from 0 to ContactCount() - 1; one past the end and -1 both throw.
    EXPECT_THROW(ballEnter->GetContact(ballEnter->ContactCount()),
                 engine::IndexOutOfRangeException);
    EXPECT_THROW(ballEnter->GetContact(-1), engine::IndexOutOfRangeException);

    EXPECT_EQ(groundEnter->Collider(), ballCollider);
    EXPECT_EQ(groundEnter->Rigidbody(), ball);
    EXPECT_EQ(groundEnter->GetTransform(), ball->GetTransform());
    EXPECT_EQ(groundEnter->OtherRigidbody(), nullptr);
    // Relative velocity is the velocity of the side that was met minus the receiver's own: 0 -
    // (-5.4) = 5.4 for the ball and -5.4 for the ground.
    EXPECT_NEAR(groundEnter->RelativeVelocity().y, -ballEnter->RelativeVelocity().y, 1e-5f);
    EXPECT_NEAR(groundEnter->GetContact(0).normal.y, -1.0f, 1e-4f);

    // Taken away: an exit without contact points.
    Journal().clear();
    ground->SetActive(false);
    Steps(1);
    EXPECT_EQ(For("Ball"), (Lines{"Ball.CollisionExit(Ground)"}));
    // An exit still names the pair but has no points left to report, so code that handles exits
    // must not read contact 0.
    EXPECT_EQ(ballRecorder->lastCollision->ContactCount(), 0);
}

TEST_F(Physics2DTest, DestroyingAnObjectMidContactLeavesNoDanglingNotice) {
    SceneObject* ground = Ground();
    ground->AddComponent<NoticeRecorder>();
    Rigidbody2D* ball = Ball("Ball", {0, 1});
    // A Ref reads false once its object is destroyed, which the check after the steps depends on;
    // a raw pointer could not tell.
    const engine::Ref<Rigidbody2D> other = Ball("Other", {3, 1});
    other->GetSceneObject()->AddComponent<NoticeRecorder>()->hook = [](NoticeRecorder& r,
                                                                       const std::string& what) {
        // Destroyed from inside its own enter notice: it hears nothing more.
        if (what == "CollisionEnter")
            engine::Destroy(r.GetSceneObject());
    };
    // The balls have 0.5 units to fall, which takes about 0.32 s or 16 steps, so 30 cover the
    // landing and the destruction that follows it.
    Steps(30);
    ASSERT_FALSE(other);
    ASSERT_TRUE(engine::IsAlive(ball));
    // Nothing after the enter, not even an exit, is sent to the object that destroyed itself.
    EXPECT_EQ(For("Other"), (Lines{"Other.CollisionEnter(Ground)"}));
    // The other ball is gone by now and this one rests on the ground, so the last record is about
    // this ball.
    std::optional<Collision2D> kept = ground->GetComponent<NoticeRecorder>()->lastCollision;

    // Until the end of the frame it is alive (the ground still hears of it); then it is gone.
    engine::Destroy(ball->GetSceneObject());
    Steps(1);
    // Cleared after the step in which the object goes away, since notices in that last frame are
    // allowed. From here on there must be none.
    Journal().clear();
    Steps(5);
    EXPECT_TRUE(Journal().empty()) << Journal().front();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Collider(), nullptr) << "a kept record reads absent";
    EXPECT_EQ(kept->GetTransform(), nullptr);

    // A new ball in the same place starts afresh with an enter.
    Ball("Ball2", {0, 1});
    // 20 steps are 0.4 s, a little more than the 0.32 s the fall takes.
    Steps(20);
    EXPECT_EQ(Collapsed(For("Ground")),
              (Lines{"Ground.CollisionEnter(Ball2)", "Ground.CollisionStay(Ball2)"}));
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(Physics2DTest, ANoticeThatThrowsIsLoggedAndTheOthersStillRun) {
    auto* zone = SceneObject::Create("Zone");
    zone->AddComponent<BoxCollider2D>()->m_IsTrigger = true;
    zone->AddComponent<NoticeRecorder>()->hook = [](NoticeRecorder&, const std::string&) {
        // Thrown on every notice the zone receives, after the recorder has written its line.
        throw engine::InvalidOperationException("zone failed");
    };
    Rigidbody2D* ball = Ball("Ball", {0, 0});
    ball->SetGravityScale(0);
    ball->GetSceneObject()->AddComponent<NoticeRecorder>()->recordStays = false;
    Steps(1);
    // The exception must not cut off the other side of the pair, which is notified after the zone.
    EXPECT_EQ(For("Ball"), (Lines{"Ball.TriggerEnter(Zone)"}));
    // The hook throws each time, so a single entry also shows that the step with the enter does
    // not send the zone a stay as well.
    ASSERT_EQ(m_Log.Entries().size(), 1u);
    EXPECT_EQ(m_Log.Entries()[0].level, engine::LogLevel::Error);
}

// ---- bad input ----

struct BadColliderCase {
    const char* name;
    // Gets the finished ground object and ruins one thing about it. The sizes and offsets are
    // written straight to the fields, so the values are met when the physics reads them.
    std::function<void(SceneObject*)> spoil;
};

TEST_F(Physics2DTest, BadCollidersAreLeftOutWithOneErrorEach) {
    const std::vector<BadColliderCase> cases = {
        {"zero box size",
         [](SceneObject* o) {
             o->GetComponent<BoxCollider2D>()->m_Size = {0, 1};
         }},
        {"negative box size",
         [](SceneObject* o) {
             o->GetComponent<BoxCollider2D>()->m_Size = {2, -1};
         }},
        {"NaN box size",
         [](SceneObject* o) {
             o->GetComponent<BoxCollider2D>()->m_Size = {kNaN, 1};
         }},
        {"zero scale",
         [](SceneObject* o) {
             o->GetTransform()->SetLocalScale({0, 1, 1});
         }},
        {"NaN offset",
         [](SceneObject* o) {
             o->GetComponent<BoxCollider2D>()->m_Offset = {0, kNaN};
         }},
        {"NaN position",
         [](SceneObject* o) {
             o->GetTransform()->SetPosition({kNaN, -0.5f, 0});
         }},
        {"huge position",
         [](SceneObject* o) {
             // Finite, but far too large to simulate with, so testing for NaN alone would not
             // catch it.
             o->GetTransform()->SetPosition({1e30f, 0, 0});
         }},
    };
    for (const BadColliderCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetEngine();
        m_Log.Clear();
        SceneObject* ground = Ground();
        c.spoil(ground);
        Rigidbody2D* ball = Ball("Ball", {0, 1});
        // 60 steps are 1.2 s, in which an unsupported ball falls about 7 units, well below the -1
        // checked next. A ground that still worked would hold it at 0.5.
        Steps(60);
        EXPECT_LT(ball->GetTransform()->Position().y, -1.0f) << "falls through";
        // One entry for 60 steps: a collider that stays bad is reported once, with the collider
        // itself as the context.
        ASSERT_EQ(m_Log.Entries().size(), 1u);
        EXPECT_EQ(m_Log.Entries()[0].level, engine::LogLevel::Error);
        EXPECT_EQ(m_Log.Entries()[0].context.Get(), ground->GetComponent<BoxCollider2D>());
    }

    // A bad radius, then repaired: it takes part again.
    engine::ResetEngine();
    m_Log.Clear();
    Ground();
    Rigidbody2D* ball = Ball("Ball", {0, 1});
    auto* circle = ball->GetSceneObject()->GetComponent<CircleCollider2D>();
    // Each new bad value is reported again but not repeated while it lasts: three values over two
    // steps each give three entries.
    for (float radius : {0.0f, -1.0f, kNaN}) {
        circle->m_Radius = radius;
        Steps(2);
    }
    EXPECT_EQ(m_Log.Entries().size(), 3u);
    circle->m_Radius = 0.5f;
    // Lifted to y = 2 and stopped, so the landing does not depend on how far the ball dropped
    // while its collider was left out.
    ball->GetTransform()->SetPosition({0, 2, 0});
    ball->SetVelocity({0, 0});
    Steps(100);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 0.5f, 0.03f);
}

TEST_F(Physics2DTest, BadBodyValuesAreRefusedWithAnError) {
    Rigidbody2D* body = Ball("Ball", {0, 0});
    body->SetGravityScale(0);
    body->SetVelocity({1, 0});
    body->SetMass(2);
    // Each entry calls a setter or a force function with one unusable value; the checks after the
    // loop show that none of them took effect.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"zero mass", [&] { body->SetMass(0); }},
        {"negative mass", [&] { body->SetMass(-1); }},
        {"NaN mass", [&] { body->SetMass(kNaN); }},
        {"NaN gravity scale", [&] { body->SetGravityScale(kNaN); }},
        {"NaN velocity",
         [&] {
             body->SetVelocity({kNaN, 0});
         }},
        {"infinite angular velocity",
         [&] { body->SetAngularVelocity(std::numeric_limits<float>::infinity()); }},
        {"NaN force",
         [&] {
             body->AddForce({kNaN, 0});
         }},
        {"NaN impulse",
         [&] {
             body->AddForce({0, kNaN}, engine::ForceMode2D::Impulse);
         }},
        {"NaN target",
         [&] {
             body->MovePosition({kNaN, 0});
         }},
        {"NaN gravity",
         [] {
             engine::Physics2D::SetGravity({0, kNaN});
         }},
    };
    for (const auto& [name, spoil] : cases) {
        m_Log.Clear();
        spoil();
        EXPECT_EQ(m_Log.Entries().size(), 1u) << name;
        // A step after each refusal gives a value that slipped through the chance to spread into
        // velocity and position, where the checks below would find it.
        Steps(1);
    }
    EXPECT_FLOAT_EQ(body->Mass(), 2);
    EXPECT_FLOAT_EQ(body->GravityScale(), 0);
    EXPECT_NEAR(body->Velocity().x, 1.0f, 1e-6f);
    // Gravity belongs to the whole world rather than to this body, and the refused value must
    // leave it at its default.
    EXPECT_EQ(engine::Physics2D::Gravity(), glm::vec2(0, -9.81f));
    EXPECT_TRUE(std::isfinite(body->GetTransform()->Position().x));

    // Set directly on the authored field: logged once, the last valid mass stays in force.
    m_Log.Clear();
    // Writing the field goes around SetMass(), so the bad value is found later by the simulation,
    // and three steps still report it once.
    body->m_Mass = -3;
    Steps(3);
    EXPECT_EQ(m_Log.Entries().size(), 1u);
    body->m_Mass = 4;
    body->AddForce({4, 0}, engine::ForceMode2D::Impulse);
    // The impulse adds 4 / 4 = 1 to the velocity of 1. With the former mass of 2 it would add 2
    // and give 3, and no step runs in between to pick up the change.
    EXPECT_NEAR(body->Velocity().x, 2.0f, 1e-6f) << "the new mass counts at once";
}

TEST_F(Physics2DTest, ABodyWithABadPoseWaitsOutsideTheSimulation) {
    Ground();
    Rigidbody2D* ball = Ball("Ball", {0, 3});
    ball->GetSceneObject()->AddComponent<NoticeRecorder>();
    Steps(2);
    ball->GetTransform()->SetPosition({kNaN, 3, 0});
    Steps(10);
    // Ten steps with the bad position give one entry, and its context is the body.
    ASSERT_EQ(m_Log.Entries().size(), 1u);
    EXPECT_EQ(m_Log.Entries()[0].context.Get(), ball);
    EXPECT_TRUE(std::isnan(ball->GetTransform()->Position().x)) << "left as the code set it";
    // A usable position is all it takes for the body to rejoin; it falls the 2.5 units and comes
    // to rest as usual.
    ball->GetTransform()->SetPosition({0, 3, 0});
    Steps(150);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 0.5f, 0.03f);
    // The time spent outside must not leave a stray notice behind: the first thing heard is the
    // landing.
    EXPECT_EQ(For("Ball").front(), "Ball.CollisionEnter(Ground)");
}

TEST_F(Physics2DTest, TheEngineResetTearsTheWorldDown) {
    // Set to something other than the default so that the check after the reset can tell whether
    // gravity was put back.
    engine::Physics2D::SetGravity({0, -20});
    SceneObject* ground = Ground();
    ground->AddComponent<NoticeRecorder>();
    Ball("Ball", {0, 1});
    Steps(20);
    ASSERT_FALSE(Journal().empty());

    engine::StaticState::ResetAll();
    EXPECT_EQ(engine::Physics2D::Gravity(), glm::vec2(0, -9.81f));
    Journal().clear();
    // Nothing of the old world is left: the same layout meets afresh.
    ground = Ground();
    ground->AddComponent<NoticeRecorder>();
    Ball("Ball", {0, 1});
    // Under default gravity the 0.5 units take about 16 steps, so 20 reach the ground.
    Steps(20);
    // Starting with an enter shows that the old contact was forgotten; a remembered pair of the
    // same names would go straight to stays.
    EXPECT_EQ(Collapsed(For("Ground")),
              (Lines{"Ground.CollisionEnter(Ball)", "Ground.CollisionStay(Ball)"}));
}

}  // namespace
