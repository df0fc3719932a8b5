// Knock-back of a hit: the pusher's choice of the most direct character and its forces, props
// pushed through their bodies, and the push of a kinematic prop one physics step later.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/core/data_asset.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "engine/physics/physics.h"
#include "game/characters/combat/character_pusher.h"
#include "game/characters/combat/melee_attack.h"
#include "tests/game/characters/character_test_support.h"

namespace {

using namespace Kelm::Quillmarch::CharacterControlling;
using engine_test::Journal;
using engine_test::Lines;
using foundation_test::ActionArgTypes;
using foundation_test::ActionNames;
using foundation_test::PublishedActions;

// One physics step per frame.
constexpr float kStep = 0.02f;

class PusherTest : public character_test::CharacterTest {
  protected:
    // The base goes first because the pusher needs a running engine to be created in. The pusher
    // is left at the origin, facing along positive z.
    void SetUp() override {
        CharacterTest::SetUp();
        m_Pusher = engine::SceneObject::Create("Pusher")->AddComponent<CharacterPusher>();
    }

    // Moves the character after it has been activated. The fixture's part pointers now belong to
    // this character.
    Character* MakeAt(const std::string& name, glm::vec3 position) {
        Character* character = MakeCharacter(name);
        character->GetTransform()->SetPosition(position);
        return character;
    }

    // A loose prop with a sphere collider and a body without gravity.
    PushComponent* MakeProp(const std::string& name, glm::vec3 position, bool kinematic = false) {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        // Placed before the body is added, so the body begins at this position rather than being
        // moved there.
        object->GetTransform()->SetPosition(position);
        object->AddComponent<engine::SphereCollider>();
        auto* body = object->AddComponent<engine::Rigidbody>();
        // Without gravity, the velocity a test reads comes from the pushes alone.
        body->SetUseGravity(false);
        body->SetIsKinematic(kinematic);
        auto* prop = object->AddComponent<PushComponent>();
        // The prop does not look for the body here; without this reference a push ends in an
        // error.
        prop->m_RigidBody = body;
        return prop;
    }

    // Replaced by each SetUp, so a pointer copied from it must not be used after the next call.
    CharacterPusher* m_Pusher = nullptr;
};

TEST_F(PusherTest, MostDirectCharacterGetsTheFullForceTheOthersTheSplash) {
    // The cases fill these fields by position and leave trailing ones at their defaults, so a new
    // field belongs at the end.
    struct Case {
        const char* name;
        std::vector<glm::vec3> positions;
        Lines pushes;
        float pusherYaw = 0;
        float force = 70;
        // A share of the force, not a force: 70 * 0.5 gives the 35 that the others receive.
        float splash = 0.5f;
        float fullAngle = 40;
        float pusherPitch = 0;
    };
    // The flattened direction is normalised, then scaled. (2, 0, 2) lies 45 degrees aside, beyond
    // 40, so it gets 35 * 0.7071 = 24.75 on each axis. (1, 0, 2) lies 26.6 degrees aside and gets
    // the full 70, split as 31.30 and 62.61; the character straight ahead was added earlier and
    // drops to the splash. With a force of 10, a splash of 0.2 and a limit of 90, the same 45
    // degrees earns the full 10, or 7.07 on each axis, and the one behind gets 2.
    const Case cases[] = {
        {"ahead and aside",
         {{0, 0, 2}, {2, 0, 2}},
         {"(0.00, 0.00, 70.00)", "(24.75, 0.00, 24.75)"}},
        {"two within the angle: the later one",
         {{0, 0, 2}, {1, 0, 2}},
         {"(0.00, 0.00, 35.00)", "(31.30, 0.00, 62.61)"}},
        {"none within the angle",
         {{2, 0, 2}, {-2, 0, 2}},
         {"(24.75, 0.00, 24.75)", "(-24.75, 0.00, 24.75)"}},
        {"behind", {{0, 0, -2}}, {"(0.00, 0.00, -35.00)"}},
        {"above: pushed flat", {{0, 3, 2}}, {"(0.00, 0.00, 70.00)"}},
        {"on the centre: no direction", {{0, 0, 0}}, {"(0.00, 0.00, 0.00)"}},
        {"pusher turned right",
         {{2, 0, 0}, {0, 0, 2}},
         {"(70.00, 0.00, 0.00)", "(0.00, 0.00, 35.00)"},
         90},
        {"authored forces",
         {{2, 0, 2}, {0, 0, -2}},
         {"(7.07, 0.00, 7.07)", "(0.00, 0.00, -2.00)"},
         0,
         10,
         0.2f,
         90},
        // The centre's forward keeps its slope; only the direction to the character is flat.
        {"pusher looking down within the angle",
         {{0, 0, 2}},
         {"(0.00, 0.00, 70.00)"},
         0,
         70,
         0.5f,
         40,
         30},
        {"pusher looking down beyond the angle",
         {{0, 0, 2}},
         {"(0.00, 0.00, 35.00)"},
         0,
         70,
         0.5f,
         40,
         50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh engine per case
        // A yaw of 90 turns the forward to positive x. A pitch of 30 leaves 30 degrees to a
        // character straight ahead, inside the limit of 40, while 50 falls outside it.
        m_Pusher->GetTransform()->SetRotation(engine::Euler(c.pusherPitch, c.pusherYaw, 0));
        m_Pusher->m_CharacterForce = c.force;
        m_Pusher->m_SplashForce = c.splash;
        m_Pusher->m_FullForceMaxAngle = c.fullAngle;
        CharacterSet characters;
        // The expected pushes are listed in the order in which the characters are added.
        for (size_t i = 0; i < c.positions.size(); ++i)
            characters.Add(MakeAt(fmt::format("C{}", i), c.positions[i]));
        Journal().clear();
        m_Pusher->PushCharacters(m_Pusher->GetTransform(), characters);
        Lines expected;
        for (const std::string& force : c.pushes)
            expected.push_back("movement.Push " + force);
        // The lines carry no character name, so position in the list is what ties a force to its
        // character. A character on the centre still has to produce a line, with a zero force.
        EXPECT_EQ(Only("movement.Push"), expected);
    }
    EXPECT_TRUE(Errors().empty());
}

// Distance does not weaken the push: props 3, 4 and 2 units away along the ground get the same
// impulse of 10. Height is dropped, so the one at (0, 2, -4) moves purely along negative z.
TEST_F(PusherTest, PropsArePushedFlatAwayFromTheCentre) {
    PushComponent* right = MakeProp("Right", {3, 0, 0});
    PushComponent* low = MakeProp("Low", {0, 2, -4});
    PushComponent* heavy = MakeProp("Heavy", {0, 0, 2});
    // The push is an impulse, so mass divides it: 10 / 2 gives a speed of 5.
    heavy->m_RigidBody->SetMass(2);
    Frames(1, kStep);
    m_Pusher->PushProps({0, 0, 0}, {right, low, heavy});
    // Velocities are read after a physics step has run with the push.
    Frames(1, kStep);
    EXPECT_TRUE(engine::Approximately(right->m_RigidBody->Velocity(), {10, 0, 0}));
    EXPECT_TRUE(engine::Approximately(low->m_RigidBody->Velocity(), {0, 0, -10}));
    EXPECT_TRUE(engine::Approximately(heavy->m_RigidBody->Velocity(), {0, 0, 5}));
    // Nothing to push is nothing done.
    m_Pusher->PushProps({0, 0, 0}, {});
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PusherTest, TargetActionsPushWhatTheAttackFindsAroundIt) {
    auto* heroes = engine::DataAsset::Create<CharacterFaction>("Heroes");
    auto* monsters = engine::DataAsset::Create<CharacterFaction>("Monsters");
    // Makes the grunt an opponent of the hero, and so someone the hero's attack may hit.
    heroes->m_Opponents = {monsters};
    Character* hero = MakeAt("Hero", {0, 0, 0});
    hero->m_Faction = heroes;
    auto* attack = hero->GetSceneObject()->AddComponent<MeleeAttack>();
    // The attack is performed below without a target having been set on it.
    attack->m_NeedTargetEnemy = false;
    attack->m_AttackArea.m_AttackLayer = 1;
    Character* grunt = MakeAt("Grunt", {0, 0, 2});
    grunt->m_Faction = monsters;
    // MakeCharacter adds no collider, so the grunt gets one here; the hero stays without.
    grunt->GetSceneObject()->AddComponent<engine::SphereCollider>();
    PushComponent* crate = MakeProp("Crate", {-2, 0, 0});
    Frames(1, kStep);

    // Without a target attack: nothing.
    Journal().clear();
    m_Pusher->PushTargetCharacters();
    m_Pusher->PushTargetProps();
    // One error from each of the two actions: a missing target attack is reported and the call
    // returns.
    EXPECT_EQ(Errors().size(), 2u);

    // Drops those two expected errors, so the last check covers only the pushes with a target.
    m_Log.Clear();
    m_Pusher->m_Target = attack;
    // Has to come before the pushes, which act on what the attack finds. The journal is cleared
    // afterwards to leave out lines from the attack's start.
    attack->Perform(hero);
    Journal().clear();
    m_Pusher->PushTargetCharacters();
    m_Pusher->PushTargetProps();
    Frames(1, kStep);
    // Exactly one line: the attacking hero is not pushed, since even a zero force would have left
    // a line of its own.
    EXPECT_EQ(Only("movement.Push"), (Lines{"movement.Push (0.00, 0.00, 70.00)"}));
    // The crate lies at x = -2, so the impulse of 10 on a mass of 1 points along negative x.
    EXPECT_TRUE(engine::Approximately(crate->m_RigidBody->Velocity(), {-10, 0, 0}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PusherTest, KinematicPropIsPushedOnePhysicsStepLaterOncePerPush) {
    PushComponent* prop = MakeProp("Crate", {0, 0, 0}, true);
    // The same body is watched throughout, as pushing changes its mode but does not replace it.
    engine::Rigidbody* body = prop->m_RigidBody.Get();
    Frames(1, kStep);

    prop->Push({0, 0, 4});
    // The body turns dynamic at once, but the impulse is held back until a physics step has
    // passed; IsDynamicApplied stays false for that time.
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_FALSE(prop->IsDynamicApplied());
    // A second push before physics took the body over waits for that step too.
    prop->Push({0, 0, 4});
    // A copy made meanwhile is a fresh prop.
    engine::SceneObject* copy = engine::Instantiate(prop->GetSceneObject());
    // The waiting state must not be carried into a copy, which has received no push itself.
    EXPECT_TRUE(copy->GetComponent<PushComponent>()->IsDynamicApplied());
    EXPECT_EQ(glm::length(body->Velocity()), 0.0f);
    // A frame too short for a physics step does not count.
    Frames(1, kStep / 4);
    // A quarter step is 0.005 of the 0.02 seconds needed, so no physics step has run and both
    // pushes are still held.
    EXPECT_FALSE(prop->IsDynamicApplied());
    EXPECT_EQ(glm::length(body->Velocity()), 0.0f);

    Frames(1, kStep);
    EXPECT_TRUE(prop->IsDynamicApplied());
    // Both held pushes arrive, each counted once: (4 + 4) / 1 = 8.
    EXPECT_NEAR(body->Velocity().z, 8.0f, 1e-3f);
    // The body stays dynamic after the push and is not switched back to kinematic.
    EXPECT_FALSE(body->IsKinematic());
    // Now dynamic: the next push adds its impulse at once.
    prop->Push({0, 0, -8});
    Frames(1, kStep);
    // The impulse of -8 cancels the speed of 8 within a single step, which shows it was not held
    // back like the first two.
    EXPECT_NEAR(body->Velocity().z, 0.0f, 1e-3f);
    EXPECT_FALSE(body->IsKinematic());
}

TEST_F(PusherTest, PropWithoutABodyLosesThePushWithAnError) {
    // The body reference is deliberately left unset.
    PushComponent* prop = engine::SceneObject::Create("Prop")->AddComponent<PushComponent>();
    prop->Push({1, 0, 0});
    EXPECT_EQ(Errors().size(), 1u);
    // The failed push leaves no waiting state behind, so the prop does not hang between the two
    // modes.
    EXPECT_TRUE(prop->IsDynamicApplied());
}

TEST_F(PusherTest, PublishesFourActionsWiredLikeThePushEvents) {
    auto actions = PublishedActions(*m_Pusher);
    // The order matters as well as the names, because the checks below pick actions by index.
    EXPECT_EQ(ActionNames(actions),
              (Lines{"PushCharacters", "PushProps", "PushTargetCharacters", "PushTargetProps"}));
    EXPECT_EQ(ActionArgTypes(actions),
              (Lines{"Transform, HashSet<Kelm.Quillmarch.CharacterControlling.Character>",
                     "Vector3, List<Kelm.Quillmarch.CharacterControlling.PushComponent>", "", ""}));
    // The attack's push events take the pusher's actions as they are.
    auto* attack = engine::SceneObject::Create("Attack")->AddComponent<MeleeAttack>();
    // Event and action must agree in their argument types to be wired directly, so a changed
    // signature on either side fails here.
    EXPECT_EQ(attack->OnPushCharacter.ArgTypes(), actions[0]->ArgTypes());
    EXPECT_EQ(attack->OnPushProp.ArgTypes(), actions[1]->ArgTypes());
}

}  // namespace
