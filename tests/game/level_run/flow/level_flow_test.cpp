// The level's outcome: the player joins the fight at the level start; the boss fight is told
// apart from other fights; the level is won by the first fight won after the end zone, once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/core/delegate.h"
#include "engine/core/scene_object.h"
#include "game/characters/combat/fight_victory_decider.h"
#include "game/level_run/flow/level_flow.h"
#include "tests/game/characters/character_test_support.h"

namespace level_flow_test {
namespace {

using character_test::FakeAnimation;
using character_test::FakeMovement;
using character_test::NotedFighter;
using character_test::NotedVFX;
using engine_test::Lines;
using Kelm::Framework::AssetEvents::AssetEvent;
using Kelm::Framework::ZoneManaging::ZoneTriggerTagEvent;
using namespace Kelm::Quillmarch::CharacterControlling;
using namespace Kelm::Quillmarch::LevelFlow;

class FlowTest : public engine_test::EngineTest {
  public:
    void SetUp() override {
        EngineTest::SetUp();
        players = engine::DataAsset::Create<CharacterFaction>("Players");
        enemies = engine::DataAsset::Create<CharacterFaction>("Enemies");
        players->m_Opponents = {enemies};
        enemies->m_Opponents = {players};
        win = engine::DataAsset::Create<AssetEvent<>>("Fight win");
        lose = engine::DataAsset::Create<AssetEvent<>>("Fight lose");
        win->m_LogOnInvoke = lose->m_LogOnInvoke = false;
        controllerLink = engine::DataAsset::Create<CombatControllerAsset>("Combat link");
        engine::SceneObject* combat = engine::SceneObject::Create("Combat");
        combat->SetActive(false);
        controller = combat->AddComponent<CombatController>();
        auto* link = combat->AddComponent<CombatControllerLink>();
        link->m_Controller = controller;
        link->m_ControllerAsset = controllerLink;
        auto* decider =
            combat->AddComponent<Kelm::Quillmarch::CombatManaging::FightVictoryDecider>();
        decider->m_CombatController = controller;
        decider->m_PlayerFaction = players;
        decider->m_OnFightWin = win;
        decider->m_OnFightLose = lose;
        combat->SetActive(true);
    }
    Character* Make(const std::string& name, CharacterFaction* faction) {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        object->SetActive(false);
        auto* character = object->AddComponent<Character>();
        character->m_Faction = faction;
        character->m_Fighter = object->AddComponent<NotedFighter>();
        character->m_Movement = object->AddComponent<FakeMovement>();
        character->m_CharacterAnimationController = object->AddComponent<FakeAnimation>();
        character->m_Vfx = object->AddComponent<NotedVFX>();
        object->SetActive(true);
        return character;
    }
    // The start and the end of a fight as the controller reports them (the victory decider
    // turns the end into the win or lose event).
    void Fight(Character* player, std::vector<Character*> opponents, bool playerWins) {
        controller->m_Opponents.clear();
        for (Character* opponent : opponents)
            controller->m_Opponents.emplace_back(opponent);
        controller->OnStartFight.Invoke();
        CharacterList winners;
        if (playerWins)
            winners.push_back(player);
        else
            winners = std::move(opponents);
        controller->OnEndFight.Invoke(winners);
    }
    void Note(const std::string& what) { notes.push_back(what); }
    void LevelWon() { Note("level won"); }
    void BossStart() { Note("boss start"); }
    void BossEnd() { Note("boss end"); }
    void BossWin() { Note("boss win"); }
    void BossLose() { Note("boss lose"); }

    Lines notes;
    CharacterFaction* players = nullptr;
    CharacterFaction* enemies = nullptr;
    AssetEvent<>* win = nullptr;
    AssetEvent<>* lose = nullptr;
    CombatControllerAsset* controllerLink = nullptr;
    CombatController* controller = nullptr;
};

// A boss notifier with its four notices noted.
class BossTest : public FlowTest {
  public:
    void SetUp() override {
        FlowTest::SetUp();
        bossLink = engine::DataAsset::Create<CharacterAsset>("Boss link");
        notifier = engine::SceneObject::Create("Boss notifier")->AddComponent<BossFightNotifier>();
        notifier->m_CombatController = controllerLink;
        notifier->m_PlayerFaction = players;
        notifier->m_Boss = bossLink;
        notifier->AddOnBossFightStat(engine::Bind<&FlowTest::BossStart>(this));
        notifier->AddOnBossFightEnd(engine::Bind<&FlowTest::BossEnd>(this));
        notifier->AddOnBossFightWin(engine::Bind<&FlowTest::BossWin>(this));
        notifier->AddOnBossFightLose(engine::Bind<&FlowTest::BossLose>(this));
        player = Make("Player", players);
    }
    // A boss fight from a fresh arming: its start, its win, its end.
    void ExpectABossFightIsReported() {
        notes.clear();
        Character* boss = Make("Boss", enemies);
        bossLink->ForceLink(boss);
        notifier->WaitForFightStart();
        Fight(player, {boss}, true);
        EXPECT_EQ(notes, (Lines{"boss start", "boss win", "boss end"}));
    }

    CharacterAsset* bossLink = nullptr;
    BossFightNotifier* notifier = nullptr;
    Character* player = nullptr;
};

TEST_F(FlowTest, ThePlayerJoinsTheFightAtTheLevelStart) {
    auto* start = engine::DataAsset::Create<AssetEvent<>>("Level start");
    auto* playerLink = engine::DataAsset::Create<CharacterAsset>("Player link");
    Character* player = Make("Player", players);
    playerLink->ForceLink(player);
    engine::SceneObject* object = engine::SceneObject::Create("Assigner");
    object->SetActive(false);
    auto* assigner = object->AddComponent<CombatPlayerAssigner>();
    assigner->m_CombatController = controllerLink;
    assigner->m_Player = playerLink;
    assigner->m_OnLevelStart = start;
    object->SetActive(true);
    start->Invoke();
    ASSERT_EQ(controller->Characters().size(), 1u);
    EXPECT_EQ(controller->Characters()[0].Get(), player);
    object->SetActive(false);
    start->Invoke();
    EXPECT_EQ(controller->Characters().size(), 1u);
}

// Mended: entering the end zone several times (several colliders, or walking in and out) waits
// for one fight result with one pair of listeners, so one won fight is one won level. A fight
// won before the zone is ignored; a lost fight there only ends the wait.
TEST_F(FlowTest, OneEndZoneEntryIsOneWinWhateverTheEntries) {
    engine::SceneObject* object = engine::SceneObject::Create("End zone");
    object->SetActive(false);
    auto* zone = object->AddComponent<ZoneTriggerTagEvent>();
    auto* notifier = object->AddComponent<LevelWinNotifier>();
    notifier->m_EndZone = zone;
    notifier->m_OnFightWin = win;
    notifier->m_OnFightLose = lose;
    notifier->OnNotifyLevelWin.AddListener(engine::Bind<&FlowTest::LevelWon>(this));
    object->SetActive(true);
    Character* player = Make("Player", players);

    Fight(player, {Make("Early", enemies)}, true);
    EXPECT_TRUE(notes.empty()) << "a win before the end zone is ignored";

    for (int i = 0; i < 3; ++i)
        zone->OnTargetTagEnterTrigger.Invoke(player->GetTransform());
    EXPECT_TRUE(notifier->IsWaiting());
    Fight(player, {Make("Guard", enemies)}, false);
    EXPECT_TRUE(notes.empty()) << "a loss only ends the wait";
    EXPECT_FALSE(notifier->IsWaiting());

    zone->OnTargetTagEnterTrigger.Invoke(player->GetTransform());
    zone->OnTargetTagEnterTrigger.Invoke(player->GetTransform());
    Fight(player, {Make("Boss", enemies)}, true);
    Fight(player, {Make("Straggler", enemies)}, true);
    EXPECT_EQ(notes, Lines{"level won"});

    // Disabled while waiting: the listeners go, a later win reports nothing.
    zone->OnTargetTagEnterTrigger.Invoke(player->GetTransform());
    object->SetActive(false);
    Fight(player, {Make("Late", enemies)}, true);
    EXPECT_EQ(notes, Lines{"level won"});
}

// One arming looks at exactly one fight start: a first fight that is not against the boss
// disarms it; armed before the boss fight it reports the start, then win or lose, then end.
TEST_F(BossTest, BossFightNotices) {
    notifier->WaitForFightStart();
    Character* boss = Make("Boss", enemies);
    bossLink->ForceLink(boss);
    Fight(player, {Make("Grunt", enemies)}, true);
    EXPECT_FALSE(notifier->IsNotifying());
    boss = Make("Boss", enemies);
    bossLink->ForceLink(boss);
    Fight(player, {boss}, true);
    EXPECT_TRUE(notes.empty()) << "disarmed by the first fight";

    for (bool playerWins : {true, false}) {
        notes.clear();
        boss = Make("Boss", enemies);
        bossLink->ForceLink(boss);
        notifier->WaitForFightStart();
        notifier->WaitForFightStart();
        Fight(player, {boss}, playerWins);
        EXPECT_EQ(notes, (Lines{"boss start", playerWins ? "boss win" : "boss lose", "boss end"}));
        EXPECT_FALSE(notifier->IsNotifying());
    }
}

// Mended: with no live boss a destroyed first opponent is no boss fight (its absent handle once
// matched the absent boss); the notifier disarms as for any other fight and works on.
TEST_F(BossTest, NoLiveBossMakesNoBossFight) {
    struct Case {
        const char* what;
        bool bossWasLinked;  // linked, then destroyed; else never linked
    };
    for (const Case c : {Case{"no boss linked", false}, Case{"the boss destroyed", true}}) {
        SCOPED_TRACE(c.what);
        notes.clear();
        bossLink = engine::DataAsset::Create<CharacterAsset>("Boss link");
        notifier->m_Boss = bossLink;
        Character* first = Make("Fallen", enemies);
        if (c.bossWasLinked)
            bossLink->ForceLink(first);
        notifier->WaitForFightStart();
        controller->m_Opponents = {engine::Ref<Character>(first)};
        engine::Destroy(first->GetSceneObject());
        Frames(1, 0.1f);
        ASSERT_EQ(controller->m_Opponents.front().Get(), nullptr);
        ASSERT_EQ(bossLink->GetCharacter(), nullptr);
        controller->OnStartFight.Invoke();
        controller->OnEndFight.Invoke(CharacterList{player});
        EXPECT_TRUE(notes.empty());
        EXPECT_FALSE(notifier->IsNotifying());
        ExpectABossFightIsReported();
    }
}

// Mended: arming with a controller link that has no controller (or no link) is a failure the
// caller's guard reports, here an event raise, not a null dereference; the notifier stays
// disarmed and arms once the link is mended.
TEST_F(BossTest, ArmingWithoutAControllerIsReportedAndLeavesTheNotifierUsable) {
    Kelm::Framework::GenericEventSystem::CustomEvent<> arm;
    arm.AddListener(engine::Bind<&BossFightNotifier::WaitForFightStart>(notifier));
    auto* emptyLink = engine::DataAsset::Create<CombatControllerAsset>("Empty combat link");
    for (CombatControllerAsset* link : {emptyLink, static_cast<CombatControllerAsset*>(nullptr)}) {
        SCOPED_TRACE(link != nullptr ? "a link without a controller" : "no link");
        m_Log.Clear();
        notifier->m_CombatController = link;
        arm.Invoke();
        const Lines errors = m_Log.Messages(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], testing::HasSubstr("WaitForFightStart"));
        EXPECT_THAT(errors[0], testing::HasSubstr("NullReferenceException"));
        EXPECT_FALSE(notifier->IsNotifying());
        EXPECT_TRUE(engine::IsAlive(notifier));
    }
    notifier->m_CombatController = controllerLink;
    arm.Invoke();
    EXPECT_TRUE(notifier->IsNotifying());
    Character* boss = Make("Boss", enemies);
    bossLink->ForceLink(boss);
    notes.clear();
    Fight(player, {boss}, false);
    EXPECT_EQ(notes, (Lines{"boss start", "boss lose", "boss end"}));
}

}  // namespace
}  // namespace level_flow_test
