// The fight starter on the physics world: a trigger sphere that rides on the player's character
// while checking and starts the fight at the first alive opponent that enters it.
#include <string>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "framework/world/zones/zone_tag.h"
#include "game/characters/combat/combat_starter.h"
#include "tests/game/characters/character_test_support.h"

namespace combat_starter_test {

using namespace character_test;
using foundation_test::ActionNames;
using foundation_test::PublishedActions;
using Kelm::Framework::ZoneManaging::ZoneTag;
using Kelm::Framework::ZoneManaging::ZoneTagger;
using Kelm::Framework::ZoneManaging::ZoneTriggerAnyEvent;

// Length of one simulated frame in seconds. The tests run two of them after a change of place, so
// that the physics world can take notice of it before the checks.
constexpr float kFrame = 0.05f;

class StarterTest : public CharacterTest {
  protected:
    void SetUp() override {
        CharacterTest::SetUp();
        m_Players = engine::DataAsset::Create<CharacterFaction>("Players");
        m_Enemies = engine::DataAsset::Create<CharacterFaction>("Enemies");
        m_Players->m_Opponents = {m_Enemies};
        m_Tag = engine::DataAsset::Create<ZoneTag>("Body");

        m_Player = Body("Player", m_Players, {0, 0, 0});
        m_PlayerLink = engine::DataAsset::Create<CharacterAsset>("PlayerLink");
        // The starter knows the player through this asset and not directly, so the asset has to be
        // linked to a character before checking can begin.
        m_PlayerLink->ForceLink(m_Player);

        m_Controller = engine::SceneObject::Create("Combat")->AddComponent<CombatController>();
        m_Controller->OnStartFight.AddListener(engine::Bind<&StarterTest::NoteStart>(this));
        engine::SceneObject* detector = engine::SceneObject::Create("Detector");
        // The controller's object is the detector's place of rest, to which StopChecking brings it
        // back.
        detector->GetTransform()->SetParent(m_Controller->GetTransform());
        // Inactive from the beginning, so nothing can enter the sphere before StartChecking
        // switches it on.
        detector->SetActive(false);
        m_Detector = detector->AddComponent<ZoneTriggerAnyEvent>();
        m_Sphere = detector->AddComponent<engine::SphereCollider>();
        m_Sphere->SetIsTrigger(true);

        m_Starter = engine::SceneObject::Create("Starter")->AddComponent<CombatStarter>();
        m_Starter->m_TargetCharacter = m_PlayerLink;
        m_Starter->m_TargetCombat = m_Controller;
        m_Starter->m_CloseDetector = m_Detector;
        m_Starter->m_TargetCollider = m_Sphere;
        // Lets the components start once everything is wired, so each test begins from a settled
        // scene.
        Frames(1, kFrame);
    }

    // A character with a kinematic body and a tagged capsule, far away unless placed.
    Character* Body(const std::string& name, CharacterFaction* faction, glm::vec3 position) {
        Character* c = MakeCharacter(name);
        c->m_Faction = faction;
        Tagged(c->GetSceneObject(), position);
        return c;
    }
    // Gives an object what the detector reacts to: a body, a collider and a tag. It is separate
    // from Body so that an object without a character can be made just as noticeable.
    void Tagged(engine::SceneObject* object, glm::vec3 position) {
        object->GetTransform()->SetPosition(position);
        auto* body = object->AddComponent<engine::Rigidbody>();
        // Kinematic and without gravity, so a body stays where a test puts it and moves just
        // through its transform.
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        object->AddComponent<engine::CapsuleCollider>();
        object->AddComponent<ZoneTagger>()->m_Tag = m_Tag;
    }
    engine::Transform* DetectorTransform() const { return m_Detector->GetTransform(); }

  public:
    void NoteStart() { Note("start"); }

  protected:
    CharacterFaction* m_Players = nullptr;
    CharacterFaction* m_Enemies = nullptr;
    ZoneTag* m_Tag = nullptr;
    Character* m_Player = nullptr;
    CharacterAsset* m_PlayerLink = nullptr;
    CombatController* m_Controller = nullptr;
    ZoneTriggerAnyEvent* m_Detector = nullptr;
    engine::SphereCollider* m_Sphere = nullptr;
    CombatStarter* m_Starter = nullptr;
};

TEST_F(StarterTest, PlacesTheDetectorOnThePlayerWhileCheckingAndBackAtRest) {
    EXPECT_EQ(ActionNames(PublishedActions(*m_Starter)), (Lines{"StartChecking", "StopChecking"}));
    // Away from the origin and with an odd local offset on the detector, so the checks below can
    // pass just when the detector is really moved onto the player and really set back afterwards.
    m_Player->GetTransform()->SetPosition({30, 0, 0});
    DetectorTransform()->SetLocalPosition({1, 2, 3});
    m_Starter->StartChecking();
    m_Starter->StartChecking();
    EXPECT_TRUE(m_Detector->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(DetectorTransform()->Parent(), m_Player->GetTransform());
    EXPECT_EQ(DetectorTransform()->Position(), glm::vec3(30, 0, 0));
    // No test sets this size: checking opens the sphere to 5 and stopping shrinks it to 0. The
    // entry cases depend on it, with 50 well outside and 3 inside.
    EXPECT_EQ(m_Sphere->Radius(), 5.0f);
    EXPECT_EQ(m_Detector->OnAnyEnterTrigger.ListenerCount(), 2u);  // one per call

    m_Starter->StopChecking();
    EXPECT_FALSE(m_Detector->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(DetectorTransform()->Parent(), m_Controller->GetTransform());
    EXPECT_EQ(DetectorTransform()->LocalPosition(), glm::vec3(0.0f));
    EXPECT_EQ(m_Sphere->Radius(), 0.0f);
    // StopChecking takes away one subscription per call, so after two starts and one stop one
    // remains, although the detector is already switched off and back in its place.
    EXPECT_EQ(m_Detector->OnAnyEnterTrigger.ListenerCount(), 1u);
    EXPECT_EQ(Errors(), Lines{});
}

// The test is one-way, from the player's side: the enemies list nobody, and the hunter's faction
// counts the player as its opponent while the player's faction does not list it.
enum class Entrant { AliveOpponent, DeadOpponent, Ally, Hunter, NoCharacter };

struct EntryCase {
    const char* name;
    Entrant entrant;
    bool starts;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

class EntryTest : public StarterTest, public ::testing::WithParamInterface<EntryCase> {};

// Each entrant waits outside the sphere, checking begins, and then it is moved inside. The check
// between the two steps makes sure that the player's own body has not started the fight.
TEST_P(EntryTest, OnlyAnAliveOpponentStartsTheFight) {
    const EntryCase& c = GetParam();
    const glm::vec3 away{50, 0, 0};
    engine::SceneObject* entrant = nullptr;
    switch (c.entrant) {
        case Entrant::AliveOpponent:
        case Entrant::DeadOpponent:
            entrant = Body("Enemy", m_Enemies, away)->GetSceneObject();
            break;
        case Entrant::Ally:
            entrant = Body("Friend", m_Players, away)->GetSceneObject();
            break;
        // The braces give the local variable its own scope. Without them the next case label would
        // jump past its initialization, which C++ does not allow.
        case Entrant::Hunter: {
            auto* hunters = engine::DataAsset::Create<CharacterFaction>("Hunters");
            hunters->m_Opponents = {m_Players};
            entrant = Body("Hunter", hunters, away)->GetSceneObject();
            break;
        }
        case Entrant::NoCharacter:
            // Has the same body, collider and tag as the others, so it does reach the detector and
            // is turned down just for having no character.
            entrant = engine::SceneObject::Create("Crate");
            Tagged(entrant, away);
            break;
    }
    // The characters must have started before one is killed, because their start resets them and
    // would undo the death.
    Frames(1, kFrame);
    if (c.entrant == Entrant::DeadOpponent)
        entrant->GetComponent<Character>()->Fighter()->Die();
    m_Starter->StartChecking();
    Frames(2, kFrame);  // the player's own body is inside the sphere too
    EXPECT_EQ(Only("start"), Lines{});

    entrant->GetTransform()->SetPosition({3, 0, 0});
    Frames(2, kFrame);
    EXPECT_EQ(Only("start"), c.starts ? Lines{"start"} : Lines{});
    EXPECT_EQ(m_Controller->IsFightStarted(), c.starts);
    // A started fight also ends the checking, which switches the detector off and drops its
    // subscription. An entrant that was turned down leaves both as they were, so a later opponent
    // can still start the fight.
    EXPECT_EQ(m_Detector->GetSceneObject()->ActiveSelf(), !c.starts);
    EXPECT_EQ(m_Detector->OnAnyEnterTrigger.ListenerCount(), c.starts ? 0u : 1u);
    EXPECT_EQ(Errors(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Entrants, EntryTest,
                         ::testing::Values(EntryCase{"AliveOpponent", Entrant::AliveOpponent, true},
                                           EntryCase{"DeadOpponent", Entrant::DeadOpponent, false},
                                           EntryCase{"Ally", Entrant::Ally, false},
                                           EntryCase{"Hunter", Entrant::Hunter, false},
                                           EntryCase{"NoCharacter", Entrant::NoCharacter, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StarterTest, WithoutALinkedCharacterCheckingIsRefused) {
    m_PlayerLink->Unlink(m_Player);
    // With the asset linked to nobody there is no character to ride on. The refusal comes before
    // anything is changed: the detector stays off, nothing is subscribed, and one error is logged.
    m_Starter->StartChecking();
    EXPECT_FALSE(m_Detector->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(m_Detector->OnAnyEnterTrigger.ListenerCount(), 0u);
    EXPECT_EQ(Errors(), Lines{"Starter (Kelm.Quillmarch.CharacterControlling.CombatStarter): the "
                              "target character is missing; checking cannot start."});
}

}  // namespace combat_starter_test
