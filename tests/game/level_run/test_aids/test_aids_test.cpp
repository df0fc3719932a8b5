/*
 * Drives the small helper components for manual testing from code and checks what each one hands
 * on: the animation, walk target, attack, logged distance or encounter. Probe stands at both ends
 * of the wiring: its ping sets off a published action, and its Take action writes what arrives
 * into the shared journal, which the tests compare as a whole. Wiring goes by index, so Record()
 * rows depend on the order in which events and actions are added. Objects that carry wiring are
 * built inactive, filled in and then activated, so that enabling finds complete data.
 */
#include "game/level_run/test_aids/test_aids.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "framework/wiring/registration/event_registeror.h"
#include "framework/wiring/registration/register_data.h"
#include "game/level_run/spawning/character_spawner.h"
#include "tests/game/characters/character_test_support.h"

namespace {

using namespace Kelm::Quillmarch::Test::CharacterControlling;
using character_test::Note;
using Kelm::Framework::GenericEventSystem::EnableeEventRegisteror;
using Kelm::Framework::GenericEventSystem::RegisterData;
using Kelm::Quillmarch::CharacterControlling::BaseCharacterAnimation;

// The smallest concrete animation that can be created. The tests tell animations apart by the
// asset name given to Create, so the overrides only have to exist.
class NamedAnimation : public BaseCharacterAnimation {
  public:
    float Duration() const override { return 1; }
    bool IsLoop() const override { return false; }
    void Initialize() override {}
    void Play(engine::Animator*) override {}
};

// Events: [0] OnPing(). Actions: [0] Take(animation).
class Probe : public Kelm::Framework::GenericEventSystem::EventableBehaviour {
  public:
    Kelm::Framework::GenericEventSystem::CustomEvent<> OnPing;
    void AddEvents(Kelm::Framework::GenericEventSystem::EventList list) override {
        // An entry's place in the list is the index a Record() row refers to. An event added ahead
        // of OnPing would shift it from 0 and the rows below would name the wrong one.
        EventableBehaviour::AddEvents(list);
        list.Add(&OnPing);
    }
    void AddActions(Kelm::Framework::GenericEventSystem::ActionList list) override {
        EventableBehaviour::AddActions(list);
        list.Add(engine::Bind<&Probe::Take>(this));
    }
    // The line joins the receiver's name and the animation's name, so one text shows both where
    // the event went and what it carried. A null animation is written as "null" instead of being
    // dereferenced.
    void Take(BaseCharacterAnimation* animation) {
        Note(Name() + " got " + (animation ? animation->Name() : std::string("null")));
    }
};

// One wiring row: when event number `event` of the publisher is raised, action number `action` of
// the handler runs. Record(dieProbe, 0, tester, 2) calls Take on dieProbe when the tester raises
// its third event.
RegisterData Record(engine::Object* handler, int action, engine::Object* publisher, int event) {
    RegisterData record;
    record.m_Action = engine::Ref<engine::Object>(handler);
    record.m_ActionIndex = action;
    record.m_Event = engine::Ref<engine::Object>(publisher);
    record.m_EventIndex = event;
    return record;
}

class TestAidsTest : public character_test::CharacterTest {};

// Each of the three published actions, driven by a wired ping, raises its own event with its own
// animation; the action order (Die, Attack, Move) differs from the event order.
TEST_F(TestAidsTest, AnimationTestingActionsRaiseTheirEventsThroughWiring) {
    struct Case {
        int action;
        std::string expected;
    };
    // Action 0 has to come out at event 2, action 1 at event 0 and action 2 at event 1. A mix-up
    // of events changes the probe name, a mix-up of animations changes the last word.
    const std::vector<Case> cases = {
        {0, "dieProbe got Die"}, {1, "attackProbe got Attack"}, {2, "moveProbe got Move"}};
    for (const Case& c : cases) {
        // The journal outlives a pass of the loop; without clearing it the second case would be
        // compared with two lines.
        engine_test::Journal().clear();
        auto* object = engine::SceneObject::Create("Tester");
        // Stays inactive until the animations and the records are set, so the registeror is not
        // enabled with an empty list.
        object->SetActive(false);
        auto* tester = object->AddComponent<CharacterAnimationTesting>();
        tester->m_StartAttack = engine::DataAsset::Create<NamedAnimation>("Attack");
        tester->m_StartMoving = engine::DataAsset::Create<NamedAnimation>("Move");
        tester->m_Die = engine::DataAsset::Create<NamedAnimation>("Die");
        auto* trigger = object->AddComponent<Probe>();
        auto* attackProbe = engine::SceneObject::Create("attackProbe")->AddComponent<Probe>();
        auto* moveProbe = engine::SceneObject::Create("moveProbe")->AddComponent<Probe>();
        auto* dieProbe = engine::SceneObject::Create("dieProbe")->AddComponent<Probe>();
        auto* registeror = object->AddComponent<EnableeEventRegisteror>();
        // The first row is the input, from ping to the action under test. The other three connect
        // all the tester's events in every case, so a wrong or additional event shows up as a line
        // in the journal.
        registeror->m_Registers = {Record(tester, c.action, trigger, 0),
                                   Record(attackProbe, 0, tester, 0),
                                   Record(moveProbe, 0, tester, 1), Record(dieProbe, 0, tester, 2)};
        object->SetActive(true);

        trigger->OnPing.Invoke();
        EXPECT_EQ(engine_test::Journal(), (std::vector<std::string>{c.expected}))
            << "action " << c.action;
        // The probes on their own objects stay behind, but they were wired to this tester only,
        // and the next pass creates new ones.
        engine::Destroy(object);
        Frames(1);
    }
}

TEST_F(TestAidsTest, AnimationTestingWithoutAnimationsRaisesAbsentOnes) {
    auto* tester = engine::SceneObject::Create("Tester")->AddComponent<CharacterAnimationTesting>();
    auto* probe = engine::SceneObject::Create("probe")->AddComponent<Probe>();
    // Listens to the event directly, with no registeror. None of the tester's animations is set,
    // so Die() must still raise its event and pass null.
    tester->m_DieEvent.AddListener(engine::Bind<&Probe::Take>(probe));
    tester->Die();
    EXPECT_EQ(engine_test::Journal(), (std::vector<std::string>{"probe got null"}));
}

TEST_F(TestAidsTest, MovementTestWalksToTheTargetsCurrentPositionWithTheDefaultDistance) {
    auto* character = MakeCharacter();
    auto* target = engine::SceneObject::Create("Target");
    // A first position that must not be used: an aid that remembered where the target stood on
    // assignment would walk to (3, 0, 4) and fail below.
    target->GetTransform()->SetPosition({3, 0, 4});
    auto* aid = engine::SceneObject::Create("Aid")->AddComponent<CharacterMovementTest>();
    aid->m_Character = character;
    aid->m_Target = target->GetTransform();
    target->GetTransform()->SetPosition({5, 0, 1});  // where it is when the entry is used

    aid->MoveCharacter();
    EXPECT_TRUE(m_Movement->moving);
    EXPECT_EQ(m_Movement->lastTarget.Get(), nullptr);  // the point form, not following
    EXPECT_EQ(m_Movement->lastPosition, glm::vec3(5, 0, 1));
    // Compared with the movement's own default rather than a number, so tuning that default does
    // not break the test.
    EXPECT_FLOAT_EQ(m_Movement->stoppingDistance, m_Movement->DefaultStoppingDistance());
}

TEST_F(TestAidsTest, AttackTestQueuesEachAttackOnTheCharacter) {
    auto* character = MakeCharacter();
    Frames(1);
    auto* attack1 = engine::SceneObject::Create("Swing")
                        ->AddComponent<Kelm::Quillmarch::CharacterControlling::MeleeAttack>();
    auto* attack2 = engine::SceneObject::Create("Thrust")
                        ->AddComponent<Kelm::Quillmarch::CharacterControlling::MeleeAttack>();
    auto* aid = engine::SceneObject::Create("Aid")->AddComponent<CharacterAttackManagingTest>();
    aid->Character = character;
    aid->MeleeAttack1 = attack1;
    aid->MeleeAttack2 = attack2;
    m_Movement->moving = false;

    aid->Attack1();
    aid->Attack2();
    auto* runner = m_Fighter->TaskRunner();
    // An assert, because the next checks dereference the runner and the test has to stop here if
    // there is none.
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->CurrentTask(), attack1);
    EXPECT_EQ(runner->TaskCount(), 2u);  // the first runs, the second waits behind it
}

TEST_F(TestAidsTest, DistanceLoggerWritesTheDistanceAsAFloatText) {
    auto* a = engine::SceneObject::Create("A");
    auto* b = engine::SceneObject::Create("B");
    // The differences are 3, 4 and 0, so the distance is the root of 9 + 16, which is 5. The
    // expected text is "5", with no decimals.
    a->GetTransform()->SetPosition({1, 2, 3});
    b->GetTransform()->SetPosition({4, 6, 3});
    auto* logger = engine::SceneObject::Create("Logger")->AddComponent<DitanceLogger>();
    logger->m_Targe1 = a->GetTransform();
    logger->m_Targe2 = b->GetTransform();
    logger->Log();
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Info), (std::vector<std::string>{"5"}));
}

// Authored references left unset are one logged error each, nothing else.
TEST_F(TestAidsTest, UnsetReferencesAreLoggedAndSkipped) {
    engine::SceneObject::Create("Aid1")->AddComponent<CharacterMovementTest>()->MoveCharacter();
    engine::SceneObject::Create("Aid2")->AddComponent<CharacterAttackManagingTest>()->Attack2();
    engine::SceneObject::Create("Aid3")->AddComponent<DitanceLogger>()->Log();
    EXPECT_EQ(Errors().size(), 3u);
    // The distance is logged at Info level, so an empty list shows that Log() stopped after its
    // error.
    EXPECT_TRUE(m_Log.Messages(engine::LogLevel::Info).empty());
}

// Counts how often the spawner raises its spawn event; the character and the position are ignored.
struct SpawnCounter {
    void Spawned(Kelm::Quillmarch::CharacterControlling::Character*, glm::vec3) { ++spawned; }
    int spawned = 0;
};

// The room spawn aid spawns what a room of its chunk info would, from its entry and from wiring.
TEST_F(TestAidsTest, RoomSpawnerTestSpawnsTheEncounterOfItsChunkInfo) {
    using namespace Kelm::Quillmarch::CharacterSpawning;
    using Kelm::Quillmarch::LevelGeneration::ChunkMode;
    auto* ground = engine::DataAsset::Create<SpawnPointTag>("Ground");
    engine::SceneObject* enemyObject = engine::SceneObject::CreateTemplate("Enemy");
    auto* enemy = enemyObject->AddComponent<Kelm::Quillmarch::CharacterControlling::Character>();
    enemy->m_Fighter = enemyObject->AddComponent<character_test::NotedFighter>();
    enemy->m_Movement = enemyObject->AddComponent<character_test::FakeMovement>();
    enemy->m_CharacterAnimationController =
        enemyObject->AddComponent<character_test::FakeAnimation>();
    enemy->m_Vfx = enemyObject->AddComponent<character_test::NotedVFX>();
    // Every entry uses the same enemy and tag, so encounters differ only in size. With sizes 1, 2
    // and 3 in the table, the number of spawned characters tells which encounter was chosen.
    auto encounter = [&](int count) {
        auto* data = engine::DataAsset::Create<EncounterSpawnData>("Encounter");
        for (int i = 0; i < count; ++i)
            data->m_Characters.push_back({enemy, ground});
        return data;
    };
    auto* table = engine::DataAsset::Create<LevelSpawnData>("Table");
    table->m_Encounters = {encounter(1), encounter(2)};
    table->m_EndEncounter = encounter(3);
    auto* link = engine::DataAsset::Create<SelectedSpawnDataAsset>("Selected");
    engine::SceneObject* sceneData = engine::SceneObject::Create("SpawnData");
    // Inactive until both the table and the link asset are set. The chunk spawner below is given
    // only the link, so the table has to reach it through that asset.
    sceneData->SetActive(false);
    auto* selected = sceneData->AddComponent<SelectedSpawnData>();
    selected->m_SpawnData = table;
    selected->m_Asset = link;
    sceneData->SetActive(true);

    engine::SceneObject* room = engine::SceneObject::Create("Room");
    auto* spawner = room->AddComponent<CharacterSpawner>();
    auto* point = engine::SceneObject::Create("Point")->AddComponent<SpawnPoint>();
    // The tag has to match the one in the encounter entries. This single point serves the
    // encounters of two and of three characters.
    point->m_SpawnTag = ground;
    spawner->m_SpawnPoints.emplace_back(point);
    auto* chunkSpawner = room->AddComponent<ChunkCharacterSpawner>();
    chunkSpawner->m_SpawnData = link;
    chunkSpawner->m_Spawner = spawner;
    SpawnCounter counter;
    spawner->m_OnSpawnCharacter.AddListener(engine::Bind<&SpawnCounter::Spawned>(&counter));
    // An alias of the counter's field, so setting it to 0 further down resets the count itself.
    int& spawned = counter.spawned;

    auto* aid = engine::SceneObject::Create("Aid")
                    ->AddComponent<Kelm::Quillmarch::Test::CharacterSpawning::RoomSpawnerTest>();
    aid->m_Spawner = chunkSpawner;
    aid->m_ChunkInfo = {ChunkMode::Normal, 3};  // the second encounter room
    aid->TestSpawn();
    EXPECT_EQ(spawned, 2);

    // Removes the two characters of the first run and restarts the count; without the reset the
    // last check would see 5 instead of 3.
    spawner->DestroyAllCharacters();
    spawned = 0;
    aid->m_ChunkInfo = {ChunkMode::End, 6};
    Probe* probe = engine::SceneObject::Create("Pinger")->AddComponent<Probe>();
    engine::SceneObject* wiring = engine::SceneObject::Create("Wiring");
    wiring->SetActive(false);
    // Action 0 of the aid is its published TestSpawn, so the ping takes the path of an authored
    // scene and not a direct call.
    wiring->AddComponent<EnableeEventRegisteror>()->m_Registers = {Record(aid, 0, probe, 0)};
    wiring->SetActive(true);
    probe->OnPing.Invoke();
    EXPECT_EQ(spawned, 3) << "the end encounter, through the published TestSpawn";
}

}  // namespace
