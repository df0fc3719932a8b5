// Whole levels from the shared content, seeded so that each run is exact: won by a strong
// player, lost by a weak one, with the chunks recycled behind the player and reused from the
// pools.
#include <map>

#include "engine/navigation/navigation.h"
#include "game/level_run/spawning/character_spawner.h"
#include "tests/engine/audio/audio_test_support.h"
#include "tests/game/content/level_content_test_support.h"

namespace level_content_test {
namespace {

using Kelm::Quillmarch::LevelGeneration::ChunkInfo;
using Kelm::Quillmarch::LevelGeneration::LevelChunk;

constexpr int kLevelLimit = 60 * 60 * 4;  // four minutes of play

// The player of the first level, its stats from the upgrade levels: every room's encounter is
// fought and won (the boss's last), the end zone reached, the coins paid once and saved, the level
// list advanced and saved, and the next level's scene loaded.
TEST_F(LevelTest, AStrongPlayerWinsTheLevel) {
    GameContent& content = Start();
    const int expectedReward = content.rewardCalculator->GetLevelReward();
    RunUntil([&] { return levelsWon + levelsLost > 0; }, kLevelLimit);
    ASSERT_EQ(levelsWon, 1) << FirstError();
    EXPECT_EQ(levelsLost, 0);
    EXPECT_EQ(levelsEnded, 1);
    // Rooms other than the start chunk: each fought once, the end room's boss last.
    const int rooms = snapshot.rooms - 1;
    EXPECT_GE(rooms, 3);
    EXPECT_EQ(fightsWon, rooms);
    EXPECT_EQ(fightsLost, 0);
    EXPECT_TRUE(snapshot.bossDead);
    EXPECT_FALSE(snapshot.playerDead);
    EXPECT_TRUE(snapshot.endRoom);

    EXPECT_EQ(coinSets, std::vector<int>{expectedReward}) << "paid exactly once";
    EXPECT_EQ(engine::Preferences::GetInt("coins"), expectedReward);
    EXPECT_EQ(content.infiniteLevels->InfiniteLevelIndex(), 1);
    EXPECT_EQ(engine::Preferences::GetInt("infinite-level-list"), 1);
    EXPECT_EQ(content.levels->CurrentRawLevelIndex(), 1);

    // More fights after the end zone pay nothing more; the next level's scene is loaded.
    engine::PlayerLoop::Step(kFrame);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().Name(), "Level 2");
    // Mended: the whole position is in the file, the list's as well as the counter.
    engine::PreferencesStore file;
    ASSERT_EQ(file.OpenReadOnly(m_Folder / "preferences.json"),
              engine::PreferencesStore::OpenOutcome::Loaded);
    EXPECT_EQ(file.GetInt("infinite-level-list", -1), 1);
    EXPECT_EQ(file.GetInt("level-list", -1), 1);
    EXPECT_EQ(coinSets.size(), 1u);
    EXPECT_EQ(Errors(), 0) << FirstError();
}

TEST_F(LevelTest, AWeakPlayerLosesInARoom) {
    LevelOptions options;
    options.applyUpgradeLevels = false;
    options.player.health = 40;
    options.player.power = 3;
    GameContent& content = Start(options);
    const LevelScene scene = CurrentLevelScene();
    RunUntil([&] { return levelsWon + levelsLost > 0; }, kLevelLimit);
    EXPECT_EQ(levelsLost, 1);
    EXPECT_EQ(levelsWon, 0);
    EXPECT_EQ(levelsEnded, 1);
    EXPECT_EQ(fightsLost, 1);
    EXPECT_EQ(fightsWon, 0);
    EXPECT_TRUE(snapshot.playerDead);
    EXPECT_EQ(snapshot.roomNumber, 2) << "lost in the first room";
    EXPECT_FALSE(scene.walk->m_CanMove);
    EXPECT_TRUE(coinSets.empty());
    EXPECT_EQ(content.infiniteLevels->InfiniteLevelIndex(), 0);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().Name(), "Level 1");
    EXPECT_EQ(Errors(), 0) << FirstError();
}

// Chunks left behind go back to their pools (inactive, under the pool's parent) and come out
// again for later rooms and bridges; no chunk is made during play. A long level makes sure.
TEST_F(LevelTest, ChunksAreRecycledBehindThePlayerAndReusedFromThePools) {
    LevelOptions options;
    options.roomsCount = 9;
    options.bridgeDensityMin = 2;
    options.bridgeDensityMax = 3;
    options.advanceOnWin = false;        // the scene stays for the look afterwards
    options.applyUpgradeLevels = false;  // the authored strong player, for nine rooms
    Start(options);
    const LevelScene scene = CurrentLevelScene();
    std::map<const LevelChunk*, int> numberings;
    struct Counter {
        std::map<const LevelChunk*, int>* counts;
        const LevelChunk* chunk;
        void On(ChunkInfo) { ++(*counts)[chunk]; }
    };
    std::vector<std::unique_ptr<Counter>> counters;
    int pooled = 0;
    for (const auto& pools : {scene.generator->RoomPools(), scene.generator->BridgePools()})
        for (const auto& pool : pools)
            for (int i = 0; i < pool->parent->ChildCount(); ++i) {
                auto* chunk =
                    pool->parent->GetChild(i)->GetSceneObject()->GetComponent<LevelChunk>();
                counters.push_back(std::make_unique<Counter>(Counter{&numberings, chunk}));
                chunk->OnSetInfo.AddListener(engine::Bind<&Counter::On>(counters.back().get()));
                ++pooled;
            }
    // The level starts in the next frame: all twenty of each of the four pools wait.
    EXPECT_TRUE(scene.container->chunks.empty());
    EXPECT_EQ(pooled, 80);

    size_t mostLive = 0;
    RunUntil(
        [&] {
            mostLive = std::max(mostLive, scene.container->chunks.size());
            // Every live chunk stands on the rebuilt surface.
            for (const auto& chunk : scene.container->chunks) {
                glm::vec3 hit;
                if (!scene.surface->SamplePosition(chunk->GetStopPoint()->Position(),
                                                   {0.5f, 1, 0.5f}, &hit))
                    ADD_FAILURE() << chunk->Name() << " is off the surface";
            }
            return levelsWon + levelsLost > 0;
        },
        kLevelLimit);
    ASSERT_EQ(levelsWon, 1) << FirstError();
    const int placedPooled = scene.decider->GeneratedChunksCount() - 2;
    EXPECT_GT(placedPooled, static_cast<int>(mostLive)) << "more chunks than ever lived at once";
    int reused = 0;
    for (const auto& [chunk, count] : numberings)
        reused += count > 1 ? 1 : 0;
    EXPECT_GT(reused, 0) << "a recycled chunk came out of its pool again";
    int idle = 0;
    for (const auto& pools : {scene.generator->RoomPools(), scene.generator->BridgePools()})
        for (const auto& pool : pools)
            idle += pool->parent->ChildCount();
    int livePooled = 0;
    for (const auto& chunk : scene.container->chunks)
        livePooled += chunk->Info().mode == Kelm::Quillmarch::LevelGeneration::ChunkMode::Normal;
    EXPECT_EQ(idle + livePooled, 80) << "nothing made, nothing lost";
}

// The same seed gives the same level and the same fight, frame for frame.
TEST_F(LevelTest, TheSameSeedGivesTheSameRun) {
    auto run = [&] {
        engine::StaticState::ResetAll();
        engine::ResetEngine();
        engine::Preferences::Open(m_Folder / "preferences.json");
        std::filesystem::remove(m_Folder / "preferences.json");
        engine::Preferences::Open(m_Folder / "preferences.json");
        levelsWon = levelsLost = 0;
        LevelOptions options;
        options.advanceOnWin = false;
        Start(options);
        const LevelScene scene = CurrentLevelScene();
        const int frames = RunUntil([&] { return levelsWon + levelsLost > 0; }, kLevelLimit);
        return std::make_pair(frames, scene.player->Fighter()->Health());
    };
    const auto first = run();
    const auto second = run();
    EXPECT_EQ(first, second);
}

// The player's attack power and maximum health are the stat formulas at its upgrade levels, not
// the authored ones: at the sixth level the unupgraded player loses; two attack and two health
// levels bought and saved, the same level played again is won.
TEST_F(LevelTest, LevelsBoughtAfterALostLevelWinItsNextTry) {
    engine::Preferences::SetInt("infinite-level-list", 5);
    LevelOptions options;
    options.advanceOnWin = false;
    const std::string scene = LevelSceneNames()[0];
    GameContent& content = Start(options, scene);
    auto expectStats = [&](float power, float health) {
        Character* player = CurrentLevelScene().player.Get();
        EXPECT_EQ(player->Fighter()->DefaultAttack()->AttackPower(), power);
        EXPECT_EQ(player->Fighter()->MaxHealth(), health);
        EXPECT_EQ(player->Fighter()->Health(), health) << "full at the start";
    };
    ASSERT_NE(options.player.power, 13);
    expectStats(13, 125);  // 10 + 3 x 1, 100 + 25 x 1
    RunUntil([&] { return levelsWon + levelsLost > 0; }, kLevelLimit);
    ASSERT_EQ(levelsLost, 1);

    content.attackLevel->Upgrade(2);
    content.healthLevel->Upgrade(2);
    content.attackLevel->Save();
    content.healthLevel->Save();
    engine::SceneManager::LoadScene(scene);
    engine::PlayerLoop::Step(kFrame);
    expectStats(19, 175);
    EXPECT_EQ(content.attackStat->CalculateValue(), 19);
    RunUntil([&] { return levelsWon + levelsLost > 1; }, kLevelLimit);
    EXPECT_EQ(levelsWon, 1);
    EXPECT_EQ(levelsLost, 1);
    EXPECT_EQ(Errors(), 0) << FirstError();
}

// The level's music plays from the scene's start; the boss fight's start switches the source to
// the boss music through the end room's notifier, the boss-fight event and the scene's record,
// and the loopback mixer renders it, looping.
TEST_F(LevelTest, TheBossFightStartSwitchesTheMusic) {
    LevelOptions options;
    options.advanceOnWin = false;  // the scene stays after the win
    GameContent& content = Start(options);
    const LevelScene scene = CurrentLevelScene();
    engine::PlayerLoop::Step(kFrame);
    EXPECT_EQ(scene.music->Clip(), content.levelMusic);
    EXPECT_TRUE(scene.music->IsPlaying());
    EXPECT_GT(audio_test::Level(), audio_test::kAudible);
    RunUntil([&] { return scene.music->Clip() != content.levelMusic; }, kLevelLimit);
    ASSERT_EQ(scene.music->Clip(), content.bossMusic);
    ASSERT_TRUE(scene.controller->IsFightStarted());
    EXPECT_EQ(scene.controller->Opponents().front().Get(), content.bossCharacter->GetCharacter());
    EXPECT_EQ(levelsWon, 0);
    EXPECT_TRUE(scene.music->IsPlaying());
    EXPECT_LT(scene.music->Time(), 2 * kFrame) << "from its start";
    // Past the boss clip's three seconds it plays on.
    ASSERT_FLOAT_EQ(content.bossMusic->Length(), 3.0f);
    for (int i = 0; i < 200; ++i)
        engine::PlayerLoop::Step(kFrame);
    EXPECT_TRUE(scene.music->IsPlaying());
    EXPECT_GT(audio_test::Level(), audio_test::kAudible);
    EXPECT_EQ(Errors(), 0) << FirstError();
}

}  // namespace
}  // namespace level_content_test
