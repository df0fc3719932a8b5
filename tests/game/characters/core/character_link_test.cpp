/*
 * Covers how a character is reached through a shared asset and how a killer object ends one. A
 * link component registers its character in the asset, which then passes walking orders on to that
 * character until the link is destroyed. The killer tests first call KillOwner directly for each
 * disable mode, then let a trigger overlap start the same kill through physics. Results are read
 * from journal lines and from whether the object is still active or alive.
 */
#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/physics/physics.h"
#include "game/characters/core/character_killer.h"
#include "game/characters/core/character_link.h"
#include "tests/game/characters/character_test_support.h"

namespace character_link_test {

using namespace character_test;
using foundation_test::ActionArgTypes;
using foundation_test::ActionNames;
using foundation_test::PublishedActions;

class LinkTest : public CharacterTest {
  public:
    // Public because test bodies derive from this class, and C++ does not let them name a
    // protected member as &LinkTest::NoteDeath.
    void NoteDeath(Character* character) { Note("die " + character->Name()); }

  protected:
    void SetUp() override {
        CharacterTest::SetUp();
        m_Asset = engine::DataAsset::Create<CharacterAsset>("Player link");
    }
    // The object is switched off while the link is added and filled in, so the link first becomes
    // active with both its character and its asset set. Added to an active object, it could be
    // enabled while they were still null.
    CharacterLink* MakeLink(Character* character) {
        engine::SceneObject* object = character->GetSceneObject();
        object->SetActive(false);
        auto* link = object->AddComponent<CharacterLink>();
        link->m_Character = character;
        link->m_CharacterAsset = m_Asset;
        object->SetActive(true);
        return link;
    }
    CharacterAsset* m_Asset = nullptr;
};

TEST_F(LinkTest, LinkRegistersTheCharacterUntilDestroyed) {
    EXPECT_EQ(m_Asset->GetCharacter(), nullptr);
    Character* character = MakeCharacter();
    MakeLink(character);
    EXPECT_EQ(m_Asset->GetCharacter(), character);
    engine::Destroy(character->GetSceneObject());
    Frames(1);
    EXPECT_EQ(m_Asset->GetCharacter(), nullptr);
}

TEST_F(LinkTest, AssetForwardsWalkingOrdersOnlyWhileLinked) {
    // With no character registered, both orders must simply return.
    m_Asset->Move(glm::vec3(1, 0, 0));
    m_Asset->StopMove();
    Character* character = MakeCharacter();
    Frames(1);
    MakeLink(character);
    // Switching the object off and on while linking may itself leave movement lines, which must
    // not count as forwarded orders.
    Journal().clear();
    engine::Transform* goal = engine::SceneObject::Create("Goal")->GetTransform();
    m_Asset->Move(glm::vec3(1, 0, 0));
    m_Asset->Move(glm::vec3(2, 0, 0), 3);
    m_Asset->Move(goal);
    m_Asset->Move(goal, 4);
    m_Asset->StopMove();
    // The prefix catches both StartMoving and StopMove. Forms without a distance arrive with 0.2,
    // and whichever of target or point is not given arrives as null or as the zero vector.
    EXPECT_EQ(Only("movement.St"),
              (Lines{"movement.StartMoving null (1.00, 0.00, 0.00) 0.2",
                     "movement.StartMoving null (2.00, 0.00, 0.00) 3",
                     "movement.StartMoving Goal (engine.Transform) (0.00, 0.00, 0.00) 0.2",
                     "movement.StartMoving Goal (engine.Transform) (0.00, 0.00, 0.00) 4",
                     "movement.StopMove"}));
}

TEST_F(LinkTest, AssetPublishesTheFourMoveForms) {
    auto actions = PublishedActions(*m_Asset);
    EXPECT_EQ(ActionNames(actions), (Lines{"Move", "Move", "Move", "Move"}));
    EXPECT_EQ(ActionArgTypes(actions),
              (Lines{"Vector3", "Vector3, float", "Transform", "Transform, float"}));
}

// For cases that destroy the object, activeAfter is never compared, because the test reads it only
// while the object exists.
struct KillCase {
    const char* name;
    CharacterKiller::DisableMode mode;
    bool alreadyDead;
    Lines deaths;
    bool activeAfter;
    bool aliveAfter;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class KillerTest : public LinkTest, public ::testing::WithParamInterface<KillCase> {
  public:
    void OnDie(Character* character) { Note("die " + character->Name()); }
};

TEST_P(KillerTest, KillsOnceThenAppliesTheMode) {
    const KillCase& c = GetParam();
    Character* character = MakeCharacter();
    Frames(1);
    // A Ref converts to false once its object is destroyed, so it can be tested after the kill,
    // when a raw pointer could no longer be used.
    engine::Ref<engine::SceneObject> object = character->GetSceneObject();
    // Dies before the listener is attached, so this first death is not noted and any "die" line
    // would mean that the killer killed again.
    if (c.alreadyDead)
        m_Fighter->Die();
    m_Fighter->m_OnDie.AddListener(engine::Bind<&KillerTest::OnDie>(this));
    auto* killer = engine::SceneObject::Create("Pit")->AddComponent<CharacterKiller>();
    killer->m_DisableMode = c.mode;
    killer->KillOwner(object.Get());
    Frames(1);
    EXPECT_EQ(Only("die "), c.deaths);
    EXPECT_EQ(static_cast<bool>(object), c.aliveAfter);
    // The fighter goes away with its object, so it may be read only inside this check. Health
    // still at 100 shows that the killer ends the character without dealing damage.
    if (object) {
        EXPECT_EQ(object->ActiveSelf(), c.activeAfter);
        EXPECT_TRUE(m_Fighter->IsDead());
        EXPECT_EQ(m_Fighter->Health(), 100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, KillerTest,
    ::testing::Values(
        KillCase{
            "Disable", CharacterKiller::DisableMode::Disable, false, {"die Hero"}, false, true},
        KillCase{
            "Destroy", CharacterKiller::DisableMode::Destroy, false, {"die Hero"}, false, false},
        KillCase{"None", CharacterKiller::DisableMode::None, false, {"die Hero"}, true, true},
        KillCase{"AlreadyDeadIsStillDisabled",
                 CharacterKiller::DisableMode::Disable,
                 true,
                 {},
                 false,
                 true},
        KillCase{"AlreadyDeadIsStillDestroyed",
                 CharacterKiller::DisableMode::Destroy,
                 true,
                 {},
                 false,
                 false}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

TEST_F(LinkTest, KillerKillsTheOwnerOfTheBodyWhoseColliderEntersIt) {
    Character* character = MakeCharacter();
    engine::SceneObject* hero = character->GetSceneObject();
    // Kinematic, so gravity cannot move the body and only the position set below brings it into
    // the pit.
    hero->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    // The collider sits on a child: the owner is found through the body, not the collider.
    engine::SceneObject* feet = engine::SceneObject::Create("Feet");
    feet->GetTransform()->SetParent(hero->GetTransform(), false);
    feet->AddComponent<engine::SphereCollider>();
    engine::SceneObject* pit = engine::SceneObject::Create("Pit");
    pit->GetTransform()->SetPosition(glm::vec3(0, 0, 10));
    auto* zone = pit->AddComponent<engine::BoxCollider>();
    zone->SetIsTrigger(true);
    pit->AddComponent<CharacterKiller>();
    m_Fighter->m_OnDie.AddListener(engine::Bind<&LinkTest::NoteDeath>(this));
    Frames(2);
    // The hero is still ten units away, so the zone's mere presence must not kill.
    EXPECT_TRUE(Only("die ").empty());

    // The child collider moves along with its parent and now overlaps the trigger.
    hero->GetTransform()->SetPosition(glm::vec3(0, 0, 10));
    Frames(2);
    EXPECT_EQ(Only("die "), Lines{"die Hero"});
    EXPECT_TRUE(m_Fighter->IsDead());
    // The killer's mode was never set here, so this also fixes its default: the owner is
    // deactivated.
    EXPECT_FALSE(hero->ActiveSelf());
}

TEST_F(LinkTest, KillerLeavesObjectsWithoutAFighter) {
    engine::SceneObject* rock = engine::SceneObject::Create("Rock");
    auto* killer = engine::SceneObject::Create("Pit")->AddComponent<CharacterKiller>();
    // Destroy is the mode whose wrong use would show most clearly, and the frame that follows
    // gives a pending destruction time to happen.
    killer->m_DisableMode = CharacterKiller::DisableMode::Destroy;
    killer->KillOwner(rock);
    killer->KillOwner(nullptr);
    Frames(1);
    EXPECT_TRUE(rock->IsAlive());
    EXPECT_TRUE(rock->ActiveSelf());
}

}  // namespace character_link_test
