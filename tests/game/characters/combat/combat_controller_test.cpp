// The combat controller with characters whose walk is a straight step toward the target and
// whose default attack waits its duration and then hits its target.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "game/characters/combat/character_attack.h"
#include "game/characters/combat/combat_asset_link_testing.h"
#include "game/characters/combat/combat_controller.h"
#include "game/characters/movement/character_movement.h"
#include "tests/game/characters/character_test_support.h"

namespace combat_controller_test {

using namespace character_test;
using foundation_test::ActionArgTypes;
using foundation_test::ActionNames;
using foundation_test::CallAction;
using foundation_test::PublishedActions;
using Kelm::Framework::GenericEventSystem::BaseEvent;
using Kelm::Framework::GenericEventSystem::EventList;

// Length of one simulated frame in seconds. At the default walking speed of 4 a StepMovement
// covers 0.4 units per frame, and a strike of 0.3 seconds takes about three frames.
constexpr float kFrame = 0.1f;

// Walks straight at a fixed speed, following a target transform, and arrives (completed) once
// within the stopping distance.
class StepMovement : public CharacterMovementBase {
  public:
    float speed = 4;
    bool moving = false;
    bool navEnabled = true;
    // Counts changes from standing to walking. Giving a new target to a walk already under way
    // leaves it unchanged, so the tests can tell a fresh walk from a redirected one.
    int walks = 0;
    engine::Ref<engine::Transform> target;
    glm::vec3 point{0.0f};
    float stopping = 0.2f;

    bool IsMoving() const override { return moving; }
    float DefaultStoppingDistance() const override { return 0.2f; }
    // Takes over the new target even when a walk is under way, but raises the start notice and
    // counts the walk just when the character was standing.
    void StartMoving(engine::Transform* t, const glm::vec3& p, float distance) override {
        ChangeTarget(t, p, distance);
        if (moving)
            return;
        // Set before the notice goes out, so a listener that asks IsMoving or calls StopMove sees
        // the walk as running.
        moving = true;
        ++walks;
        m_OnStartMoving.Invoke(GetCharacter());
    }
    void ChangeTarget(engine::Transform* t, const glm::vec3& p, float distance) override {
        target = t;
        point = p;
        stopping = distance;
    }
    // Ends the walk as cancelled. While standing it raises no notice, because End returns at once.
    void StopMove() override { End(false); }
    void Push(const glm::vec3&) override {}
    // Switching this off pauses the walk: Update returns early while moving stays true, and no
    // notice is raised.
    void EnableNavMesh(bool enabled) override { navEnabled = enabled; }
    engine::Transform* LastTarget() const override { return target.Get(); }
    glm::vec3 LastTargetPosition() const override { return point; }
    float StoppingDistance() const override { return stopping; }
    void ResetValues() override {}

  protected:
    // Makes one step per frame. With 1.7 units to go and a stopping distance of 1.5, the step is
    // min(0.4, 1.7 - 1.35) = 0.35, which leaves 1.35 and counts as arrived. If the target
    // reference yields null, the walk goes on to the last known point.
    void Update() override {
        if (!moving || !navEnabled)
            return;
        if (engine::Transform* t = target.Get())
            point = t->Position();
        engine::Transform* self = GetTransform();
        glm::vec3 to = point - self->Position();
        float distance = glm::length(to);
        // Aim a little inside the stopping distance so that arrival is never missed by rounding.
        float step = std::min(speed * engine::Time::DeltaTime(), distance - 0.9f * stopping);
        // Also keeps the division below away from a zero distance: on the spot itself the step is
        // zero or negative, and so it is when the walker starts well inside the stopping distance.
        if (step > 0)
            self->SetPosition(self->Position() + to / distance * step);
        // Measured again after the step, so arrival is reported in the frame that reaches it. A
        // walker that began inside the stopping distance completes here without having moved.
        if (glm::distance(point, self->Position()) <= stopping)
            End(true);
    }

  private:
    // Closes a walk exactly once, with the completed or cancelled notice first and the general end
    // notice after it.
    void End(bool completed) {
        if (!moving)
            return;
        // Cleared before the notices, so a listener may start a new walk from them, and a nested
        // StopMove finds nothing left to end.
        moving = false;
        (completed ? m_OnCompleteMoving : m_OnCancelMoving).Invoke(GetCharacter());
        m_OnEndMoving.Invoke(GetCharacter());
    }
};

// Waits its duration, then hits its target (when alive) with the power.
class StrikeAttack : public CharacterAttack, public ITargeteeAttack {
  public:
    float duration = 0.3f;
    float power = 5;
    engine::Ref<Character> target;

    float AttackDuration() const override { return duration; }
    float AttackPower() const override { return power; }
    void SetAttackPower(float p) override { power = p; }
    void SetAttackDuration(float d) override { duration = d; }
    Character* Target() const override { return target.Get(); }
    void SetTarget(Character* t) override { target = t; }

  protected:
    engine::Routine PerformProcess(Character* owner) override {
        // The blow falls after the wait, so the target is read afterwards: one that was cleared,
        // destroyed or killed in the meantime takes no damage and leaves no line in the journal.
        co_await engine::WaitForSeconds(duration);
        Character* hit = target.Get();
        if (hit != nullptr && !hit->Fighter()->IsDead()) {
            // Written before the damage is dealt, so the hit stands in the journal ahead of a
            // death it causes.
            Note(owner->Name() + " hits " + hit->Name());
            hit->GetDamage(power);
        }
    }
    void DoOnComplete() override {}
    void DoOnCancel() override {}
};

// Values for one fighter, with defaults so that a case names just what matters to it. Designated
// initializers must keep the order of the fields: health, power, range, duration.
struct Stats {
    float health = 10;
    float power = 5;
    float range = 1.5f;
    float duration = 0.3f;
};

// Fixture with two factions that oppose each other and one controller whose notices go to the
// journal. Hero and Enemy build a fighter and list it with the controller, while MakeFighter
// leaves the listing to the test, for cases where the moment or the side of joining matters.
class CombatTest : public CharacterTest {
  protected:
    void SetUp() override {
        CharacterTest::SetUp();
        m_Heroes = engine::DataAsset::Create<CharacterFaction>("Heroes");
        m_Enemies = engine::DataAsset::Create<CharacterFaction>("Enemies");
        m_Heroes->m_Opponents = {m_Enemies};
        m_Enemies->m_Opponents = {m_Heroes};
        m_Controller = engine::SceneObject::Create("Combat")->AddComponent<CombatController>();
        m_Controller->OnStartFight.AddListener(engine::Bind<&CombatTest::NoteStart>(this));
        m_Controller->OnEndFight.AddListener(engine::Bind<&CombatTest::NoteEnd>(this));
    }

    // Builds a complete fighter without telling the controller about it. The character still needs
    // a frame before it has started, which is why most tests run one before the fight.
    Character* MakeFighter(const std::string& name, CharacterFaction* faction, glm::vec3 position,
                           const Stats& stats = {}) {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        // Kept inactive while the parts are added and wired, so that none of them is enabled with
        // its references still empty.
        object->SetActive(false);
        object->GetTransform()->SetPosition(position);
        auto* character = object->AddComponent<Character>();
        auto* fighter = object->AddComponent<CharacterFighter>();
        auto* movement = object->AddComponent<StepMovement>();
        auto* attack = object->AddComponent<StrikeAttack>();
        attack->power = stats.power;
        attack->duration = stats.duration;
        fighter->m_DefaultAttack = attack;
        fighter->m_AttackRange = stats.range;
        fighter->m_MaximumHealth = stats.health;
        fighter->m_Health = stats.health;
        character->m_Faction = faction;
        character->m_Fighter = fighter;
        character->m_Movement = movement;
        character->m_CharacterAnimationController = object->AddComponent<FakeAnimation>();
        character->m_Vfx = object->AddComponent<CharacterVFX>();
        object->SetActive(true);
        // This listener is part of m_OnDie.ListenerCount, so tests of the controller's
        // subscriptions compare with a count taken earlier and not with a fixed number.
        fighter->m_OnDie.AddListener(engine::Bind<&CombatTest::NoteDie>(this));
        return character;
    }
    // Builds and lists the fighter in one go. The order of the calls becomes the list order, which
    // decides between equally near opponents and orders the names in the end notice.
    Character* Hero(const std::string& name, glm::vec3 position, const Stats& stats = {}) {
        Character* c = MakeFighter(name, m_Heroes, position, stats);
        m_Controller->AddCharacter(c);
        return c;
    }
    Character* Enemy(const std::string& name, glm::vec3 position, const Stats& stats = {}) {
        Character* c = MakeFighter(name, m_Enemies, position, stats);
        m_Controller->AddOpponent(c);
        return c;
    }
    // The cast is unchecked, so it holds just for fighters that still have their StepMovement. It
    // must not be used on the hero from WalkingHero, whose movement part is of another type.
    static StepMovement* WalkOf(Character* c) { return static_cast<StepMovement*>(c->Movement()); }
    static StrikeAttack* AttackOf(Character* c) {
        return c->GetSceneObject()->GetComponent<StrikeAttack>();
    }
    // Frames until the fight ends (or the limit); the count used.
    int RunToEnd(int limit = 400) {
        int frames = 0;
        // Checked before each frame, so a fight that has already ended uses none. The limit of 400
        // frames, 40 simulated seconds, keeps an endless fight from hanging the run; reaching it
        // is no failure here, so callers check the outcome themselves.
        while (!m_Controller->IsFightEnded() && frames < limit) {
            Frames(1, kFrame);
            ++frames;
        }
        return frames;
    }
    // Absent entries come out as the word null, which lets a comparison show them and their place
    // where reading a name would fail.
    static std::vector<std::string> Names(const std::vector<engine::Ref<Character>>& list) {
        std::vector<std::string> names;
        for (const auto& entry : list)
            names.push_back(entry ? entry->Name() : "null");
        return names;
    }

  public:
    void NoteStart() { Note("start"); }
    // Writes the winners in the order received, such as "end [Hero0, Hero1]", and "end []" when
    // nobody is left. The comma goes before each name but the first.
    void NoteEnd(const CharacterList& winners) {
        std::string text = "end [";
        for (size_t i = 0; i < winners.size(); ++i)
            text += (i ? ", " : "") + winners[i]->Name();
        Note(text + "]");
    }
    void NoteDie(Character* c) { Note("die " + c->Name()); }
    // Public because tests are classes derived from the fixture, and C++ does not let them form a
    // pointer such as &CombatTest::NoteWalk to a protected member of the base.
    void NoteWalk(Character* c) { Note("walk " + c->Name()); }
    void NoteCancel(Character* c) { Note("cancel " + c->Name()); }

  protected:
    CharacterFaction* m_Heroes = nullptr;
    CharacterFaction* m_Enemies = nullptr;
    CombatController* m_Controller = nullptr;
};

TEST_F(CombatTest, PublishesItsEventsAndActions) {
    std::vector<BaseEvent*> events;
    m_Controller->AddEvents(EventList(events));
    EXPECT_EQ(events,
              (std::vector<BaseEvent*>{&m_Controller->OnStartFight, &m_Controller->OnEndFight}));
    auto actions = PublishedActions(*m_Controller);
    EXPECT_EQ(ActionNames(actions), (Lines{"StartFight", "AddCharacter", "RemoveCharacter",
                                           "AddOpponent", "RemoveOpponent"}));
    EXPECT_EQ(ActionArgTypes(actions),
              (Lines{"", "Character", "Character", "Character", "Character"}));

    // The asset offers the same member actions without StartFight, so its positions are one lower
    // than the controller's: AddOpponent is 3 there and 2 here. The forwarding test further down
    // calls the asset's actions by these positions.
    auto* asset = engine::DataAsset::Create<CombatControllerAsset>("Link");
    auto assetActions = PublishedActions(*asset);
    EXPECT_EQ(ActionNames(assetActions),
              (Lines{"AddCharacter", "RemoveCharacter", "AddOpponent", "RemoveOpponent"}));
    EXPECT_EQ(ActionArgTypes(assetActions),
              (Lines{"Character", "Character", "Character", "Character"}));
}

// Which opponent the hero (at the origin) goes for, and whether it walks or attacks.
struct NearestCase {
    const char* name;
    float range;
    std::vector<float> xs;   // opponents along x, in list order
    // Needs one entry for each position in xs, as the test reads both with the same index.
    std::vector<bool> dead;  // killed before they join the list
    int chosen;              // -1: none
    bool attacks;
};

// GoogleTest finds this overload by argument type and shows the case's name in place of its raw
// bytes.
void PrintTo(const NearestCase& c, std::ostream* os) {
    *os << c.name;
}

class NearestTest : public CombatTest, public ::testing::WithParamInterface<NearestCase> {};

// The checks follow StartFight with no frame between them, so they see the outcome of the hero's
// first look alone. The opponents' range of 0.1 keeps them from attacking, since none stands
// nearer than 1.
TEST_P(NearestTest, ChoosesTheNearestAliveAndWalksOrAttacks) {
    const NearestCase& c = GetParam();
    Character* hero = Hero("Hero", {0, 0, 0}, {.range = c.range});
    std::vector<Character*> enemies;
    for (size_t i = 0; i < c.xs.size(); ++i)
        enemies.push_back(
            MakeFighter("Enemy" + std::to_string(i), m_Enemies, {c.xs[i], 0, 0}, {.range = 0.1f}));
    Frames(1, kFrame);  // the characters start (their reset)
    // A death before joining comes too early for the controller's death handler, which would take
    // the member off the list. The dead therefore stay listed, and the search itself has to pass
    // over them.
    for (size_t i = 0; i < enemies.size(); ++i) {
        if (c.dead[i])
            enemies[i]->Fighter()->Die();
        m_Controller->AddOpponent(enemies[i]);
    }
    m_Controller->StartFight();

    Character* chosen = c.chosen < 0 ? nullptr : enemies[c.chosen];
    EXPECT_EQ(AttackOf(hero)->Target(), c.attacks ? chosen : nullptr);
    EXPECT_EQ(AttackOf(hero)->IsRunning(), c.attacks);
    bool walks = chosen != nullptr && !c.attacks;
    EXPECT_EQ(WalkOf(hero)->walks, walks ? 1 : 0);
    if (walks) {
        // The walk follows the opponent's transform and stops at the hero's own attack range, so
        // arriving means being able to strike.
        EXPECT_EQ(WalkOf(hero)->LastTarget(), chosen->GetTransform());
        EXPECT_EQ(WalkOf(hero)->StoppingDistance(), c.range);
    }
}

// In OnlyStrictlyNearerReplaces the search holds 6, takes 4 instead, keeps it against -4 because
// the distance is equal, and passes over 5. Index 1 is chosen, and 4 is beyond the range of 1, so
// the hero walks. The range itself is inclusive: 3 is attacked, 3.01 is approached.
INSTANTIATE_TEST_SUITE_P(
    Opponents, NearestTest,
    ::testing::Values(
        NearestCase{"EqualDistancesTakeTheEarlier", 3, {2, -2}, {false, false}, 0, true},
        NearestCase{
            "OnlyStrictlyNearerReplaces", 1, {6, 4, -4, 5}, {false, false, false, false}, 1, false},
        NearestCase{"DeadNearestIsSkipped", 1, {1, 5}, {true, false}, 1, false},
        NearestCase{"ExactlyAtRangeIsAttacked", 3, {3}, {false}, 0, true},
        NearestCase{"JustBeyondRangeIsApproached", 3, {3.01f}, {false}, 0, false},
        NearestCase{"NobodyAliveLeavesTheMemberIdle", 3, {1, 2}, {true, true}, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Whole fights: who survives, and the order of the notices.
struct FightCase {
    const char* name;
    std::vector<Stats> heroes;
    std::vector<Stats> enemies;
    std::string end;
};

void PrintTo(const FightCase& c, std::ostream* os) {
    *os << c.name;
}

class WholeFightTest : public CombatTest, public ::testing::WithParamInterface<FightCase> {};

// The sides stand 6 units apart with 2 units between neighbours, so fighters with the default
// range of 1.5 have to walk first, while those with range 7 strike from where they stand.
TEST_P(WholeFightTest, RunsToTheEndWithTheSurvivors) {
    const FightCase& c = GetParam();
    for (size_t i = 0; i < c.heroes.size(); ++i)
        Hero("Hero" + std::to_string(i), {0, 0, 2.0f * i}, c.heroes[i]);
    for (size_t i = 0; i < c.enemies.size(); ++i)
        Enemy("Enemy" + std::to_string(i), {6, 0, 2.0f * i}, c.enemies[i]);
    Frames(1, kFrame);
    m_Controller->StartFight();
    RunToEnd();

    EXPECT_TRUE(m_Controller->IsFightEnded());
    EXPECT_FALSE(m_Controller->IsFightStarted());
    Lines ends = Only("end ");
    // Comparing the whole list also catches a second end notice. It has to stop the test on
    // failure, because the comparisons below look up the position of this line.
    ASSERT_EQ(ends, Lines{c.end});
    // The end follows every death, and the start notice comes after the first looks.
    auto at = [](const std::string& line) {
        // Position of the first such line, or the journal's length when there is none, so a
        // missing start notice fails the comparison below too.
        return std::find(Journal().begin(), Journal().end(), line) - Journal().begin();
    };
    for (const std::string& line : Only("die "))
        EXPECT_LT(at(line), at(c.end)) << line;
    // Left out for an empty side, where the end notice comes ahead of the start notice.
    if (!c.enemies.empty()) {
        EXPECT_LT(at("start"), at(c.end));
    }
    EXPECT_EQ(Errors(), Lines{});
}

// In BothLastMembersDieInOneExchange both start a strike of equal length at once, and each has
// power 10 against health 10. The expected empty list of winners means that the blow of a member
// who dies in that exchange still lands.
INSTANTIATE_TEST_SUITE_P(
    Sides, WholeFightTest,
    ::testing::Values(FightCase{"OneStrongHeroBeatsTwoWeakEnemies",
                                {{.health = 100, .power = 10}},
                                {{.health = 10, .power = 1}, {.health = 10, .power = 1}},
                                "end [Hero0]"},
                      FightCase{"StrongerEnemiesWin",
                                {{.health = 10, .power = 1}, {.health = 10, .power = 1}},
                                {{.health = 100, .power = 10}},
                                "end [Enemy0]"},
                      FightCase{"SurvivorsInListOrder",
                                {{.health = 50, .power = 10}, {.health = 50, .power = 10}},
                                {{.health = 10, .power = 1}},
                                "end [Hero0, Hero1]"},
                      FightCase{"BothLastMembersDieInOneExchange",
                                {{.health = 10, .power = 10, .range = 7}},
                                {{.health = 10, .power = 10, .range = 7}},
                                "end []"},
                      FightCase{"EmptySideEndsAtOnce", {{}}, {}, "end [Hero0]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CombatTest, AnEmptySideEndsTheFightBeforeItStarts) {
    Hero("Hero", {0, 0, 0});
    Journal().clear();
    // The first looks are taken inside StartFight, before the start notice is raised. The hero's
    // look finds no opponent and ends the fight there and then, which puts "end" ahead of "start"
    // without a single frame.
    m_Controller->StartFight();
    EXPECT_EQ(Journal(), (Lines{"end [Hero]", "start"}));
    EXPECT_TRUE(m_Controller->IsFightEnded());
}

TEST_F(CombatTest, StartFightWhileRunningDoesNothingAndAfterTheEndStartsAnewOne) {
    Character* hero = Hero("Hero", {0, 0, 0}, {.health = 100, .power = 10});
    Enemy("First", {1, 0, 0});
    Frames(1, kFrame);
    m_Controller->StartFight();
    // Ignored because a fight is running: there is still one start notice.
    m_Controller->StartFight();
    EXPECT_EQ(Only("start"), Lines{"start"});
    RunToEnd();
    ASSERT_EQ(Only("end "), Lines{"end [Hero]"});
    EXPECT_EQ(AttackOf(hero)->Target(), nullptr);  // cleared when the attack was done

    // The first fight left no opponent alive, so the new one needs a fresh member. The flags are
    // checked again below because both must have been set back for the second fight.
    Character* second = Enemy("Second", {4, 0, 0});
    Frames(1, kFrame);
    m_Controller->StartFight();
    EXPECT_TRUE(m_Controller->IsFightStarted());
    EXPECT_FALSE(m_Controller->IsFightEnded());
    RunToEnd();
    EXPECT_TRUE(second->Fighter()->IsDead());
    EXPECT_EQ(Only("start"), (Lines{"start", "start"}));
    EXPECT_EQ(Only("end "), (Lines{"end [Hero]", "end [Hero]"}));
}

// The start looks at the opponents before the player's side, and follows the death of every
// listed member once more; each run of a death handler drops one of its subscriptions.
TEST_F(CombatTest, StartFightDrivesTheOpponentsFirstAndFollowsEachDeathTwice) {
    Character* hero = Hero("Hero", {0, 0, 0});
    // Both opponents stand 9 or more away, far beyond the default range of 1.5, so each first look
    // leads to a walk and the walk notices reveal the order of the looks.
    Character* first = Enemy("First", {9, 0, 0});
    Character* second = Enemy("Second", {9, 0, 3});
    for (Character* c : {hero, first, second})
        WalkOf(c)->m_OnStartMoving.AddListener(engine::Bind<&CombatTest::NoteWalk>(this));
    Frames(1, kFrame);
    // Whatever else follows the deaths, plus the controller's subscription of the adding.
    auto count = [](Character* c) { return c->Fighter()->m_OnDie.ListenerCount(); };
    const size_t added = count(first);
    Journal().clear();
    m_Controller->StartFight();
    EXPECT_EQ(Journal(), (Lines{"walk First", "walk Second", "walk Hero", "start"}));
    for (Character* c : {hero, first, second})
        EXPECT_EQ(count(c), added + 1) << c->Name();
    // Joining after the start brings the subscription of the adding alone, so this member stays
    // one below those present when the fight began.
    Character* late = Enemy("Late", {9, 0, 6});
    EXPECT_EQ(count(late), added);

    // Both runs of the handler: the member leaves the list once, both subscriptions go.
    first->GetDamage(100);
    EXPECT_EQ(Names(m_Controller->Opponents()), (Lines{"Second", "Late"}));
    // First had one subscription more than the earlier count. Its death runs the handler twice and
    // each run drops one, which leaves one fewer than that count.
    EXPECT_EQ(count(first), added - 1);
    EXPECT_EQ(Errors(), Lines{});
}

// The next look after an attack comes one frame after the attack was done, not at once.
TEST_F(CombatTest, TheNextLookComesOneFrameAfterTheAttackIsDone) {
    // Power 1 against health 100 keeps both alive through the test, so nothing but the timing of
    // the looks decides what the hero does.
    Character* hero = Hero("Hero", {0, 0, 0}, {.health = 100, .power = 1});
    Character* enemy = Enemy("Enemy", {1, 0, 0}, {.health = 100, .power = 1});
    Frames(1, kFrame);
    m_Controller->StartFight();
    ASSERT_EQ(AttackOf(hero)->Target(), enemy);
    int frames = 0;
    // The attack's target is cleared when the attack is done, so this stops in the very frame the
    // first strike finishes. The limit guards against an attack that does not finish.
    while (AttackOf(hero)->Target() != nullptr && frames < 20) {
        Frames(1, kFrame);
        ++frames;
    }
    ASSERT_LT(frames, 20);
    // One hit proves that the loop stopped after the first strike, with no second one begun in the
    // same frame.
    EXPECT_EQ(Only("Hero hits Enemy").size(), 1u);
    EXPECT_FALSE(AttackOf(hero)->IsRunning());
    Frames(1, kFrame);
    EXPECT_EQ(AttackOf(hero)->Target(), enemy);
    EXPECT_TRUE(AttackOf(hero)->IsRunning());
}

TEST_F(CombatTest, AMemberAddedDuringTheFightIsAChoiceButNotDriven) {
    Hero("Hero", {0, 0, 0}, {.health = 100, .power = 1});
    Enemy("Far", {9, 0, 0}, {.health = 100});
    Frames(1, kFrame);
    m_Controller->StartFight();
    Character* late = MakeFighter("Late", m_Enemies, {3, 0, 0});
    // Lets the newcomer start before it joins, as the other members did before the fight.
    Frames(1, kFrame);
    m_Controller->AddOpponent(late);
    // Four seconds. The hero and Far walk towards each other and meet near the middle of the 9
    // units, where Late at x 3 is nearer to the hero than Far is, so a later look turns to Late.
    Frames(40, kFrame);
    EXPECT_EQ(WalkOf(late)->walks, 0);
    EXPECT_FALSE(AttackOf(late)->IsRunning());
    // The hero's next looks find the late one nearer.
    EXPECT_NE(Only("Hero hits Late").size(), 0u);
}

TEST_F(CombatTest, ARemovedOpponentsDeathFindsNothingToRemove) {
    Character* first = Enemy("First", {3, 0, 0});
    Character* second = Enemy("Second", {4, 0, 0});
    Frames(1, kFrame);
    size_t listeners = first->Fighter()->m_OnDie.ListenerCount();
    m_Controller->RemoveOpponent(first);
    EXPECT_EQ(Names(m_Controller->Opponents()), Lines{"Second"});
    // Removal takes the member off the list but leaves the death subscription in place. It goes
    // when the member dies, as the lower count below shows, and that late run must leave the list
    // as it is.
    EXPECT_EQ(first->Fighter()->m_OnDie.ListenerCount(), listeners);

    first->GetDamage(100);
    EXPECT_EQ(Names(m_Controller->Opponents()), Lines{"Second"});
    EXPECT_EQ(first->Fighter()->m_OnDie.ListenerCount(), listeners - 1);
    second->GetDamage(100);
    EXPECT_EQ(Names(m_Controller->Opponents()), Lines{});
}

TEST_F(CombatTest, AMemberOfAThirdFactionIsNeverGivenAnOpponent) {
    Hero("Hero", {0, 0, 0});
    auto* neutral = engine::DataAsset::Create<CharacterFaction>("Neutral");
    // Odd's faction does count the enemies as opponents, and the enemy stands 1 unit away, within
    // range. It stays idle all the same, because its faction is that of neither list's first
    // member.
    neutral->m_Opponents = {m_Enemies};
    Character* odd = MakeFighter("Odd", neutral, {0, 0, 1});
    // Has to come after the hero. As the first entry, Odd's faction would be the one that stands
    // for the player's side.
    m_Controller->AddCharacter(odd);
    Enemy("Enemy", {1, 0, 1});
    Frames(1, kFrame);
    m_Controller->StartFight();
    Frames(5, kFrame);
    EXPECT_EQ(WalkOf(odd)->walks, 0);
    EXPECT_FALSE(AttackOf(odd)->IsRunning());
    EXPECT_EQ(AttackOf(odd)->Target(), nullptr);
}

// The side searched is chosen by the factions of the lists' first members, not by the list the
// member is in.
TEST_F(CombatTest, TheFirstMembersFactionsChooseTheSideSearched) {
    Character* turncoat = MakeFighter("Turncoat", m_Enemies, {0, 0, 5});
    // Added ahead of the hero on purpose: with the turncoat first, both lists begin with a member
    // of the enemies' faction.
    m_Controller->AddCharacter(turncoat);
    Character* hero = Hero("Hero", {0, 0, 0});
    Character* enemy = Enemy("Enemy", {9, 0, 0});
    Frames(1, kFrame);
    m_Controller->StartFight();
    // The heroes' faction is the first member's of neither list.
    EXPECT_EQ(WalkOf(hero)->walks, 0);
    EXPECT_EQ(AttackOf(hero)->Target(), nullptr);
    // The turncoat's faction is the first character's, so it goes for the opponents.
    EXPECT_EQ(WalkOf(turncoat)->LastTarget(), enemy->GetTransform());
}

TEST_F(CombatTest, EnablingDropsAbsentEntriesInOrder) {
    Character* a = MakeFighter("A", m_Heroes, {});
    Character* gone = MakeFighter("Gone", m_Heroes, {});
    Character* b = MakeFighter("B", m_Heroes, {});
    // Written straight into the fields, since AddCharacter reports a null and does not list it.
    // Gone becomes absent through its destruction below, so both an empty entry and a destroyed
    // one are covered.
    m_Controller->m_Characters = {a, nullptr, gone, b};
    m_Controller->m_Opponents = {nullptr, b};
    engine::Destroy(gone->GetSceneObject());
    Frames(1, kFrame);
    // The controller was enabled back in SetUp, so it has to be switched off and on for its
    // enabling step to run over the new lists.
    m_Controller->SetEnabled(false);
    m_Controller->SetEnabled(true);
    EXPECT_EQ(Names(m_Controller->Characters()), (Lines{"A", "B"}));
    EXPECT_EQ(Names(m_Controller->Opponents()), (Lines{"B"}));
}

TEST_F(CombatTest, BadMembersAreReportedAndLeftIdle) {
    m_Controller->AddCharacter(nullptr);
    Character* hero = Hero("Hero", {0, 0, 0});
    hero->Fighter()->m_DefaultAttack = nullptr;
    Character* wrong = Hero("Wrong", {0, 0, 1});
    // A transform is a part of the wrong type for an attack, so the controller's cast fails. The
    // exception ends up in the error log, and the fight goes on for the others.
    wrong->Fighter()->m_DefaultAttack = wrong->GetTransform();
    Enemy("Enemy", {1, 0, 0}, {.power = 0});
    Frames(1, kFrame);
    m_Controller->StartFight();
    Frames(3, kFrame);
    Lines errors = Errors();
    // Three frames have passed with one message for each bad member, so an idle member is not
    // reported again in every frame. The count also guards the indexing below.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0],
              "Combat (Kelm.Quillmarch.CharacterControlling.CombatController): cannot "
              "add null, it is missing or has no fighter.");
    EXPECT_NE(errors[1].find("Hero (Kelm.Quillmarch.CharacterControlling.Character) has no "
                             "default attack and stays idle."),
              std::string::npos);
    EXPECT_NE(errors[2].find("engine.InvalidCastException"), std::string::npos) << errors[2];
    EXPECT_EQ(WalkOf(hero)->walks, 0);
}

// A hero that walks on a real navigation surface (a 10 x 10 floor) against an opponent that
// may stand off it.
class OffSurfaceOpponentTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        // The slab is 1 high and its middle lies at -0.5, which puts the walking surface at height
        // 0. It reaches from -5 to 5 along x and z, so x 30 is off it and x 3 is on it.
        engine::SceneObject* floor = engine::SceneObject::Create("Floor");
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::NavMeshSource>()->m_Size = {10, 1, 10};
        ASSERT_TRUE(engine::SceneObject::Create("Surface")
                        ->AddComponent<engine::NavMeshSurface>()
                        ->BuildNavMesh());
    }

    // As Hero, with the movement part on a navigation agent instead of the straight step.
    Character* WalkingHero(glm::vec3 position) {
        Character* hero = Hero("Hero", position, {.health = 100, .power = 20});
        engine::SceneObject* object = hero->GetSceneObject();
        // Switched off during the exchange, so the new movement part is enabled with its agent,
        // body and collider already set.
        object->SetActive(false);
        auto* body = object->AddComponent<engine::Rigidbody>();
        // Kinematic and without gravity, so that physics does not push or drop the hero and the
        // navigation agent alone moves it.
        body->m_IsKinematic = true;
        body->m_UseGravity = false;
        auto* capsule = object->AddComponent<engine::CapsuleCollider>();
        auto* movement = object->AddComponent<CharacterMovement>();
        movement->m_NavMesh = object->AddComponent<engine::NavMeshAgent>();
        movement->m_RigidBody = body;
        movement->m_Collider = capsule;
        engine::Destroy(object->GetComponent<StepMovement>());
        // The character must point to the new part, because the StepMovement it held until now is
        // being destroyed.
        hero->m_Movement = movement;
        movement->m_OnStartMoving.AddListener(engine::Bind<&CombatTest::NoteWalk>(this));
        movement->m_OnCancelMoving.AddListener(engine::Bind<&CombatTest::NoteCancel>(this));
        object->SetActive(true);
        return hero;
    }
};

TEST_F(OffSurfaceOpponentTest, TheWalkIsRefusedOnceAndTheHeroWaitsUntilTheOpponentIsReachable) {
    Character* hero = WalkingHero({-3, 0, 0});
    Character* enemy = Enemy("Enemy", {30, 0, 0});
    WalkOf(enemy)->speed = 0;  // it stays off the surface until moved
    Frames(1, kFrame);
    m_Controller->StartFight();
    // Two seconds in which the hero could try again and again. One walk, one cancel and one error
    // show that the refused walk is not repeated while the opponent stays out of reach.
    Frames(20, kFrame);
    // Just the hero's movement notes its walks, so the enemy's own start of a walk, made with
    // speed 0, leaves no line.
    EXPECT_EQ(Only("walk "), Lines{"walk Hero"});
    EXPECT_EQ(Only("cancel "), Lines{"cancel Hero"});
    Lines errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("not on a navigation surface"), std::string::npos) << errors[0];

    // Back on the surface (at the height the agent keeps the hero at), the opponent is walked to
    // and beaten as any reachable one.
    enemy->GetTransform()->SetPosition({3, hero->GetTransform()->Position().y, 0});
    RunToEnd();
    EXPECT_EQ(Only("walk "), (Lines{"walk Hero", "walk Hero"}));
    EXPECT_TRUE(enemy->Fighter()->IsDead());
    EXPECT_EQ(Only("end "), Lines{"end [Hero]"});
    EXPECT_EQ(Errors().size(), 1u);
}

// A fighter destroyed (not killed) mid-fight is never read again: it leaves the lists at the
// next look, a pending look of its own does nothing, and the fight goes on without it.
class DestroyedMemberTest : public CombatTest {
  protected:
    // Takes the whole scene object away without going through the fighter's death, so no "die"
    // line appears and the controller's death handler is not what removes the member.
    void Destroy(Character* c) { engine::Destroy(c->GetSceneObject()); }
};

TEST_F(DestroyedMemberTest, TargetDestroyedDuringTheWalkIsReplaced) {
    Character* hero = Hero("Hero", {0, 0, 0}, {.health = 100, .power = 20});
    Character* near = Enemy("Near", {4, 0, 0});
    Character* far = Enemy("Far", {8, 0, 0});
    Frames(1, kFrame);
    m_Controller->StartFight();
    // Two frames close the gap of 4 by at most 1.6, as both walk, which leaves 2.4. That is beyond
    // the range of 1.5, so the hero is still walking when its target vanishes.
    Frames(2, kFrame);
    ASSERT_TRUE(WalkOf(hero)->IsMoving());
    Destroy(near);
    RunToEnd();
    EXPECT_TRUE(far->Fighter()->IsDead());
    EXPECT_EQ(Only("end "), Lines{"end [Hero]"});
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(DestroyedMemberTest, DestroyingTheLastOpponentEndsTheFightAtTheNextLook) {
    // The strike lasts 0.5 seconds and the enemy vanishes after one frame of 0.1, so it finishes
    // with no target and hits nobody. The look that follows finds no opponent left and ends the
    // fight.
    Hero("Hero", {0, 0, 0}, {.health = 100, .power = 1, .duration = 0.5f});
    Character* enemy = Enemy("Enemy", {1, 0, 0}, {.health = 100, .power = 1});
    Frames(1, kFrame);
    m_Controller->StartFight();
    Frames(1, kFrame);
    Destroy(enemy);
    RunToEnd();
    EXPECT_EQ(Only("end "), Lines{"end [Hero]"});
    EXPECT_EQ(Only("die "), Lines{});
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(DestroyedMemberTest, APendingLookOfADestroyedMemberDoesNothing) {
    Character* hero = Hero("Hero", {0, 0, 0}, {.health = 100, .power = 1});
    // The enemy's strike lasts 0.5 seconds against the hero's 0.3, so the hero is done first and
    // its destruction falls into the enemy's strike.
    Character* enemy = Enemy("Enemy", {1, 0, 0}, {.health = 100, .power = 1, .duration = 0.5f});
    Frames(1, kFrame);
    // Subscribed before the controller's handler, so it runs after it (newest first): the
    // hero's look is pending when its destruction is requested.
    struct Destroyer {
        Character* hero;
        int done = 0;
        void OnDone(Character*) {
            if (done++ == 0)
                engine::Destroy(hero->GetSceneObject());
        }
    } destroyer{hero};
    hero->Fighter()->m_OnAttackDone.AddListener(engine::Bind<&Destroyer::OnDone>(&destroyer));
    m_Controller->StartFight();
    RunToEnd();
    // A second call would mean that the destroyed hero had gone on to finish another attack.
    EXPECT_EQ(destroyer.done, 1);
    EXPECT_EQ(Only("end "), Lines{"end [Enemy]"});
    EXPECT_FALSE(enemy->Fighter()->IsDead());
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(CombatTest, TheAssetForwardsToTheLinkedControllerOnly) {
    auto* asset = engine::DataAsset::Create<CombatControllerAsset>("Link");
    Character* enemy = MakeFighter("Enemy", m_Enemies, {});
    Character* hero = MakeFighter("Hero", m_Heroes, {});
    asset->AddOpponent(enemy);  // nothing linked yet
    EXPECT_TRUE(m_Controller->Opponents().empty());

    auto* link = m_Controller->GetSceneObject()->AddComponent<CombatControllerLink>();
    link->m_Controller = m_Controller;
    link->m_ControllerAsset = asset;
    // The link was enabled as soon as it was added, while its fields were still empty. Switching
    // it off and on makes it link with the controller and asset now set.
    link->SetEnabled(false);
    link->SetEnabled(true);  // links on enable
    ASSERT_EQ(asset->LinkedObject(), m_Controller);
    auto actions = PublishedActions(*asset);
    CallAction(actions[0], hero);
    CallAction(actions[2], enemy);
    // The hero joins the opponents as well and is taken off by the next call, so the single name
    // left in that list shows that both the adding and the removing were forwarded.
    CallAction(actions[2], hero);
    CallAction(actions[3], hero);
    EXPECT_EQ(Names(m_Controller->Characters()), Lines{"Hero"});
    EXPECT_EQ(Names(m_Controller->Opponents()), Lines{"Enemy"});
    asset->RemoveCharacter(hero);
    EXPECT_TRUE(m_Controller->Characters().empty());
}

TEST_F(CombatTest, TheLinkTestAidRaisesItsCharacterOnStart) {
    Character* hero = MakeFighter("Hero", m_Heroes, {});
    auto* aid = hero->GetSceneObject()->AddComponent<CombatAssetLinkTesting>();
    std::vector<BaseEvent*> events;
    aid->AddEvents(EventList(events));
    EXPECT_EQ(events, std::vector<BaseEvent*>{&aid->StartEvent});
    Character* raised = nullptr;
    // Bind needs a member function and an object, so this small receiver passes the raised
    // character out to the local variable.
    struct Catcher {
        Character** into;
        void On(Character* c) { *into = c; }
    } catcher{&raised};
    aid->StartEvent.AddListener(engine::Bind<&Catcher::On>(&catcher));
    // The event is raised when the component starts, in its first frame, so the listener has to be
    // in place before this.
    Frames(1, kFrame);
    EXPECT_EQ(raised, hero);
}

}  // namespace combat_controller_test
