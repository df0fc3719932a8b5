// Spawning one encounter: enemies made inactive, then placed at the room's points one by one
// after their delays; stopping and destroying; which encounter a numbered room spawns and when.
#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/core/delegate.h"
#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "game/level_run/spawning/character_spawner.h"
#include "game/level_run/spawning/chunk_character_spawner.h"
#include "tests/game/characters/character_test_support.h"

namespace character_spawner_test {
namespace {

using character_test::FakeAnimation;
using character_test::FakeMovement;
using character_test::NotedFighter;
using character_test::NotedVFX;
using engine_test::Lines;
using Kelm::Quillmarch::CharacterControlling::Character;
using Kelm::Quillmarch::LevelGeneration::ChunkInfo;
using Kelm::Quillmarch::LevelGeneration::ChunkMode;
using Kelm::Quillmarch::LevelGeneration::LevelChunk;
using namespace Kelm::Quillmarch::CharacterSpawning;

class SpawnerTest : public engine_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ground = engine::DataAsset::Create<SpawnPointTag>("Ground");
        air = engine::DataAsset::Create<SpawnPointTag>("Air");
        enemy = Template("Enemy");
        spawner = engine::SceneObject::Create("Spawner")->AddComponent<CharacterSpawner>();
        spawner->m_OnSpawnCharacter.AddListener(engine::Bind<&SpawnerTest::Spawned>(this));
        spawner->m_OnDestroyCharacter.AddListener(engine::Bind<&SpawnerTest::Destroyed>(this));
    }
    Character* Template(const std::string& name) {
        engine::SceneObject* object = engine::SceneObject::CreateTemplate(name);
        auto* character = object->AddComponent<Character>();
        character->m_Fighter = object->AddComponent<NotedFighter>();
        character->m_Movement = object->AddComponent<FakeMovement>();
        character->m_CharacterAnimationController = object->AddComponent<FakeAnimation>();
        character->m_Vfx = object->AddComponent<NotedVFX>();
        return character;
    }
    SpawnPoint* Point(SpawnPointTag* tag, glm::vec3 at, bool randomRadius = false) {
        auto* point = engine::SceneObject::Create("Point")->AddComponent<SpawnPoint>();
        point->GetTransform()->SetPosition(at);
        point->m_SpawnTag = tag;
        point->m_UseRandomRadius = randomRadius;
        spawner->m_SpawnPoints.emplace_back(point);
        return point;
    }
    EncounterSpawnData* Encounter(std::vector<SpawnPointTag*> tags, float minDelay = 0,
                                  float maxDelay = 0) {
        auto* data = engine::DataAsset::Create<EncounterSpawnData>("Encounter");
        data->m_MinDelay = minDelay;
        data->m_MaxDelay = maxDelay;
        for (SpawnPointTag* tag : tags)
            data->m_Characters.push_back({enemy, tag});
        return data;
    }
    void Spawned(Character* character, glm::vec3 at) {
        placed.push_back(character);
        positions.push_back(at);
        if (placed.size() != 1 || destroyOnFirst.empty())
            return;
        for (const auto& enemy : spawner->Characters())
            encounter.push_back(enemy.Get());
        for (size_t index : destroyOnFirst)
            spawner->DestroyCharacter(encounter[index]);
    }
    void Destroyed(Character* character) { destroyed.push_back(character); }

    SpawnPointTag* ground = nullptr;
    SpawnPointTag* air = nullptr;
    Character* enemy = nullptr;
    CharacterSpawner* spawner = nullptr;
    std::vector<Character*> placed;
    std::vector<glm::vec3> positions;
    std::vector<Character*> destroyed;
    // Destroyed, by position in the encounter, when the first enemy is placed.
    std::vector<size_t> destroyOnFirst;
    std::vector<Character*> encounter;
};

// Mended: with no positive delay the routine ends inside the start call; the spawner then does
// not read as spawning, so the next encounter is not refused.
TEST_F(SpawnerTest, ZeroDelaysPlaceEverythingAtOnceAndLeaveTheSpawnerIdle) {
    SpawnPoint* a = Point(ground, {1, 0, 5});
    SpawnPoint* b = Point(ground, {-1, 0, 5});
    spawner->StartSpawning(Encounter({ground, ground}));
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_FALSE(spawner->IsSpawning());
    for (Character* character : placed) {
        EXPECT_TRUE(character->GetSceneObject()->ActiveSelf());
        engine::Transform* parent = character->GetTransform()->Parent();
        EXPECT_TRUE(parent == a->GetTransform() || parent == b->GetTransform());
    }
    // Which enemy gets which point is left open; only that two enemies do not share one while
    // another is still unused.
    EXPECT_NE(placed[0]->GetTransform()->Parent(), placed[1]->GetTransform()->Parent());
    spawner->StartSpawning(Encounter({ground}));
    EXPECT_EQ(placed.size(), 3u) << "a second encounter is taken";
    // Three placements were recorded in total, 2 + 1, but the spawner's list holds only the enemy
    // of the latest encounter.
    EXPECT_EQ(spawner->Characters().size(), 1u) << "the earlier enemies are forgotten";
}

TEST_F(SpawnerTest, EachEnemyWaitsItsDelayAfterThePrevious) {
    Point(ground, {0, 0, 5});
    spawner->StartSpawning(Encounter({ground, ground, ground}, 0.5f, 0.5f));
    EXPECT_TRUE(spawner->IsSpawning());
    EXPECT_TRUE(placed.empty());
    // The enemies of the whole encounter already exist at this moment; a delay postpones the
    // placing, not the making.
    EXPECT_FALSE(spawner->Characters()[0]->GetSceneObject()->ActiveSelf());
    // 0.6 s is past the first wait, which ends at 0.5 s, and short of the second, which ends at
    // 1.0 s.
    Frames(6, 0.1f);  // 0.6 s
    EXPECT_EQ(placed.size(), 1u);
    spawner->StartSpawning(Encounter({ground}));
    EXPECT_EQ(spawner->Characters().size(), 3u) << "a start while spawning is ignored";
    // Brings the total to 1.6 s, past the third wait at 1.5 s. Had the waits run side by side, all
    // three enemies would have been placed in the first 0.6 s.
    Frames(10, 0.1f);
    EXPECT_EQ(placed.size(), 3u);
    EXPECT_FALSE(spawner->IsSpawning());
}

// Three enemies of one tag and two points: the third shares one of the two used points. An
// enemy whose tag has no point stays inactive but belongs to the encounter.
TEST_F(SpawnerTest, PointsAreSharedOnceAllAreUsedAndUnmatchedTagsStayInactive) {
    Point(ground, {1, 0, 5});
    Point(ground, {-1, 0, 5});
    spawner->StartSpawning(Encounter({ground, ground, ground, air}));
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_TRUE(placed[2]->GetTransform()->Parent() == placed[0]->GetTransform()->Parent() ||
                placed[2]->GetTransform()->Parent() == placed[1]->GetTransform()->Parent());
    ASSERT_EQ(spawner->Characters().size(), 4u);
    // Characters keeps the order of the encounter's entries, so index 3 is the enemy tagged air.
    EXPECT_FALSE(spawner->Characters()[3]->GetSceneObject()->ActiveSelf());
}

TEST_F(SpawnerTest, RandomRadiusPlacesWithinTheCircleFacingAlongThePoint) {
    SpawnPoint* point = Point(ground, {4, 0, 2}, true);
    point->m_Radius = 2;
    // The point looks slightly downwards on purpose. The enemies must face {0, 0, -1}, the same
    // direction with its vertical part removed, so that they stand upright.
    point->GetTransform()->SetRotation(engine::LookRotation({0, -0.5f, -1}));
    spawner->StartSpawning(Encounter({ground, ground, ground}));
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_LE(glm::distance(positions[i], glm::vec3(4, 0, 2)), 2.0f + 1e-4f);
        // The random offset is horizontal only, so the height stays exactly that of the point.
        EXPECT_EQ(positions[i].y, 0);
        EXPECT_TRUE(engine::Approximately(placed[i]->GetTransform()->Forward(), {0, 0, -1}));
    }
}

// Mended: destroying all characters also stops the spawning, so enemies not placed yet are not
// placed afterwards (they are destroyed with the rest), last first.
TEST_F(SpawnerTest, DestroyingAllStopsTheSpawning) {
    Point(ground, {0, 0, 5});
    spawner->StartSpawning(Encounter({ground, ground, ground}, 0.3f, 0.3f));
    // 0.4 s is past the first wait at 0.3 s and short of the second at 0.6 s, so one enemy is
    // placed and two are still waiting.
    Frames(4, 0.1f);
    ASSERT_EQ(placed.size(), 1u);
    // Copied beforehand because destroying empties the spawner's list, and the expected order is
    // built from these pointers.
    std::vector<Character*> all;
    for (const auto& c : spawner->Characters())
        all.push_back(c.Get());
    spawner->DestroyAllCharacters();
    EXPECT_EQ(destroyed, (std::vector<Character*>{all[2], all[1], all[0]}));
    EXPECT_FALSE(spawner->IsSpawning());
    // One more second would cover the waits that were due at 0.6 s and 0.9 s, so a routine still
    // running would show up as further placements.
    Frames(10, 0.1f);
    EXPECT_EQ(placed.size(), 1u);
    EXPECT_TRUE(spawner->Characters().empty());
}

TEST_F(SpawnerTest, StoppingLeavesTheRestInactiveAndDestroyOneRemovesIt) {
    Point(ground, {0, 0, 5});
    spawner->StartSpawning(Encounter({ground, ground}, 0.3f, 0.3f));
    Frames(4, 0.1f);
    spawner->StopSpawning();
    // Long enough for the second enemy's wait to end, had the stop not taken effect.
    Frames(10, 0.1f);
    ASSERT_EQ(placed.size(), 1u);
    // The second entry was made with the encounter but never placed. It stays in the list after
    // the stop and can be destroyed like a placed one.
    Character* waiting = spawner->Characters()[1].Get();
    EXPECT_FALSE(waiting->GetSceneObject()->ActiveSelf());
    spawner->DestroyCharacter(waiting);
    // Null is ignored: no event is raised and the list keeps its one remaining enemy.
    spawner->DestroyCharacter(nullptr);
    EXPECT_EQ(destroyed, (std::vector<Character*>{waiting}));
    EXPECT_EQ(spawner->Characters().size(), 1u);
}

// Mended: destroying enemies while the rest wait (here from the first one's spawn notice) never
// makes the routine pass over a waiting enemy: every enemy not destroyed is placed, in order.
TEST_F(SpawnerTest, DestroyingDuringTheSpawnSkipsNoWaitingEnemy) {
    struct Case {
        const char* what;
        float delay;
        std::vector<size_t> destroy;
        std::vector<size_t> placed;
    };
    const Case cases[] = {
        {"the placed one", 0.3f, {0}, {0, 1, 2, 3}},
        {"the placed one, no delays", 0, {0}, {0, 1, 2, 3}},
        {"the placed one and a waiting one", 0.3f, {0, 2}, {0, 1, 3}},
        {"the next one", 0.3f, {1}, {0, 2, 3}},
        {"the last one", 0.3f, {3}, {0, 1, 2}},
    };
    Point(ground, {0, 0, 5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placed.clear();
        destroyed.clear();
        encounter.clear();
        destroyOnFirst = c.destroy;
        spawner->StartSpawning(Encounter({ground, ground, ground, ground}, c.delay, c.delay));
        Frames(20, 0.1f);
        ASSERT_EQ(encounter.size(), 4u);
        std::vector<Character*> expected;
        for (size_t index : c.placed)
            expected.push_back(encounter[index]);
        EXPECT_EQ(placed, expected);
        EXPECT_EQ(destroyed.size(), c.destroy.size());
        EXPECT_FALSE(spawner->IsSpawning());
        for (const auto& enemy : spawner->Characters())
            EXPECT_TRUE(enemy->GetSceneObject()->ActiveSelf()) << enemy->Name();
        EXPECT_EQ(spawner->Characters().size(), 4 - c.destroy.size());
    }
}

// A destroyed waiting enemy still takes its delay: the one after it waits both delays, as it
// would have had nothing been destroyed.
TEST_F(SpawnerTest, ADestroyedWaitingEnemyKeepsItsDelay) {
    Point(ground, {0, 0, 5});
    destroyOnFirst = {1};
    spawner->StartSpawning(Encounter({ground, ground, ground}, 1.0f, 1.0f));
    Frames(25, 0.1f);  // 2.5 s: the first placed at 1 s, the second's delay runs until 2 s
    ASSERT_EQ(encounter.size(), 3u);
    EXPECT_EQ(placed, std::vector<Character*>{encounter[0]});
    EXPECT_TRUE(spawner->IsSpawning());
    Frames(10, 0.1f);  // 3.5 s: the third's delay ended at 3 s
    EXPECT_EQ(placed, (std::vector<Character*>{encounter[0], encounter[2]}));
    EXPECT_FALSE(spawner->IsSpawning());
}

// Covers both missing halves in turn: first an encounter without points, then points without an
// encounter. The call without an argument relies on the spawner's own m_SpawnData, which is not
// set here.
TEST_F(SpawnerTest, StartsAreRefusedWithoutPointsOrEncounter) {
    spawner->StartSpawning(Encounter({ground}));
    spawner->StartSpawning();
    Point(ground, {0, 0, 0});
    spawner->StartSpawning(nullptr);
    spawner->StartSpawning();
    EXPECT_TRUE(placed.empty());
    // A refused start makes no enemies at all, not even inactive ones.
    EXPECT_TRUE(spawner->Characters().empty());
}

// The spawn table: the entry for the number (clamped), a random one when random, and the two
// error texts for an empty table and an index out of range.
TEST_F(SpawnerTest, SpawnTableEntries) {
    auto* table = engine::DataAsset::Create<LevelSpawnData>("Table");
    EXPECT_EQ(table->GetEncounter(0), nullptr);
    EncounterSpawnData* e0 = Encounter({ground});
    EncounterSpawnData* e1 = Encounter({ground});
    EncounterSpawnData* e2 = Encounter({ground});
    table->m_Encounters = {e0, e1, e2};
    table->m_UseRandomEncounter = false;
    EXPECT_EQ(table->GetEncounter(2), e2);
    // With three entries the last valid index is 2. The table itself answers null for 3 and for
    // -1, and logs an error for each.
    EXPECT_EQ(table->GetEncounter(3), nullptr);
    EXPECT_EQ(table->GetEncounter(-1), nullptr);
    Lines errors;
    for (const auto& entry : m_Log.Entries())
        if (entry.level == engine::LogLevel::Error)
            errors.push_back(entry.message);
    // The whole log is compared, so the valid lookup of index 2 must not have logged an error.
    EXPECT_EQ(errors,
              (Lines{"Level spawn data has no encounter. Cannot return encounter.",
                     "Index 3 is out of Level spawn data encounters range (0-2). Cannot return "
                     "encounter.",
                     "Index -1 is out of Level spawn data encounters range (0-2). Cannot return "
                     "encounter."}));
    // In random mode the index passed in no longer decides the entry: 0 is requested each time and
    // all three entries must come up.
    table->m_UseRandomEncounter = true;
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 300; ++i) {
        EncounterSpawnData* e = table->GetEncounter(0);
        seen[e == e0 ? 0 : e == e1 ? 1 : 2]++;
    }
    // 300 even draws give about 100 per entry with a standard deviation of about 8, so a bound of
    // 60 lies nearly five deviations below and hardly ever fails by chance.
    for (int count : seen)
        EXPECT_GT(count, 60);
}

// Which encounter a room spawns and when: rooms 2, 3, 4 take entries 0, 1, 2 and room 7 the
// last; the end room the end encounter; the first encounter room spawns when numbered, later
// rooms when closed; the start chunk never.
TEST_F(SpawnerTest, RoomsSpawnTheirEncounterByNumber) {
    Point(ground, {0, 0, 0});
    auto* table = engine::DataAsset::Create<LevelSpawnData>("Table");
    table->m_UseRandomEncounter = false;
    // The encounters differ in size, 1, 2 and 3 enemies and 4 for the end, so the number placed
    // tells which one was chosen.
    EncounterSpawnData* entries[3] = {Encounter({ground}), Encounter({ground, ground}),
                                      Encounter({ground, ground, ground})};
    table->m_Encounters = {entries[0], entries[1], entries[2]};
    table->m_EndEncounter = Encounter({ground, ground, ground, ground});
    auto* link = engine::DataAsset::Create<SelectedSpawnDataAsset>("Selected");
    engine::SceneObject* sceneData = engine::SceneObject::Create("SpawnData");
    // Activated only once table and asset are set, since activation is what makes the asset point
    // at this component. The assertion below confirms it before the rooms depend on it.
    sceneData->SetActive(false);
    auto* selected = sceneData->AddComponent<SelectedSpawnData>();
    selected->m_SpawnData = table;
    selected->m_Asset = link;
    sceneData->SetActive(true);
    ASSERT_EQ(link->Selected(), selected);

    engine::SceneObject* room = engine::SceneObject::Create("Room");
    // Inactive until the chunk, its spawner and the decider are connected, so that the decider
    // wakes with its references in place.
    room->SetActive(false);
    auto* chunk = room->AddComponent<LevelChunk>();
    auto* chunkSpawner = room->AddComponent<ChunkCharacterSpawner>();
    chunkSpawner->m_SpawnData = link;
    chunkSpawner->m_Spawner = spawner;
    auto* decider = room->AddComponent<ChunkCharacterSpawnDecider>();
    decider->m_Spawner = chunkSpawner;
    decider->m_Chunk = chunk;
    room->SetActive(true);

    struct Case {
        ChunkInfo info;
        bool close;  // the close notice, else the numbering
        size_t spawned;
    };
    // The entry is the room number minus 2, held at the last index: room 3 takes entry 1 with two
    // enemies, and room 7 would give 5, which becomes 2 with three enemies. Room 2 spawns on
    // numbering and not again on closing; room 3 does the reverse.
    const Case cases[] = {
        {{ChunkMode::Start, 1}, false, 0},  {{ChunkMode::Start, 3}, true, 0},
        {{ChunkMode::Normal, 2}, false, 1}, {{ChunkMode::Normal, 2}, true, 0},
        {{ChunkMode::Normal, 3}, false, 0}, {{ChunkMode::Normal, 3}, true, 2},
        {{ChunkMode::Normal, 4}, true, 3},  {{ChunkMode::Normal, 7}, true, 3},
        {{ChunkMode::End, 5}, true, 4},
    };
    // The same spawner serves all rows. This works because the encounters have no delays, so each
    // ends within its call and the next start is not refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info.number);
        placed.clear();
        if (c.close) {
            // Written straight to the field so that no numbering notice goes out; anything spawned
            // in this branch comes from the close alone.
            chunk->m_Info = c.info;
            chunk->MarkClosed();
        } else {
            chunk->SetInfo(c.info);
        }
        EXPECT_EQ(placed.size(), c.spawned);
    }
    // An empty table falls back to the spawner's own encounter.
    table->m_Encounters.clear();
    // Two enemies identify the fallback, as the emptied table has nothing left to offer.
    spawner->m_SpawnData = entries[1];
    placed.clear();
    // Called directly, past the decider, so neither numbering nor closing plays a part here.
    chunkSpawner->SpawnFor({ChunkMode::Normal, 3});
    EXPECT_EQ(placed.size(), 2u);
}

}  // namespace
}  // namespace character_spawner_test
