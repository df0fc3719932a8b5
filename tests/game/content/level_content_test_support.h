#pragma once
// Whole levels from the shared content in the headless loop: a fixture with a preferences file
// of its own, the content made with the case's options, and observers of the level's events.
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/delegate.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/data/preferences.h"
#include "game/content/level_content.h"
#include "tests/engine/engine_test_fixture.h"

namespace level_content_test {

using namespace Kelm::Quillmarch::Content;

constexpr float kFrame = 1.0f / 60.0f;

class LevelTest : public engine_test::EngineTest {
  public:
    void SetUp() override {
        EngineTest::SetUp();
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        m_Folder = std::filesystem::temp_directory_path() /
                   (std::string("kelm-level-") + info->test_suite_name() + "-" + info->name() +
                    "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
        engine::Preferences::Open(m_Folder / "preferences.json");
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(m_Folder);
    }

    // Makes the content and loads the first level (its start runs in the next frame).
    GameContent& Start(const LevelOptions& options = {}, const std::string& scene = "Level 1") {
        GameContent& content = CreateGameContent(options);
        content.fightWin->AddEvent(engine::Bind<&LevelTest::FightWon>(this));
        content.fightLose->AddEvent(engine::Bind<&LevelTest::FightLost>(this));
        content.levelSuccess->AddEvent(engine::Bind<&LevelTest::LevelWon>(this));
        content.levelLose->AddEvent(engine::Bind<&LevelTest::LevelLost>(this));
        content.levelEnd->AddEvent(engine::Bind<&LevelTest::LevelEnded>(this));
        content.coins->OnChangeValue.AddListener(engine::Bind<&LevelTest::CoinsSet>(this));
        engine::SceneManager::LoadScene(scene);
        engine::PlayerLoop::Step(kFrame);
        return content;
    }
    // Frames until the predicate holds, at most `limit`; the frames run.
    int RunUntil(const std::function<bool()>& done, int limit) {
        int frames = 0;
        while (!done() && frames < limit) {
            engine::PlayerLoop::Step(kFrame);
            ++frames;
        }
        return frames;
    }
    int Errors() const {
        int count = 0;
        for (const auto& entry : m_Log.Entries())
            if (entry.level == engine::LogLevel::Error ||
                entry.level == engine::LogLevel::Exception)
                ++count;
        return count;
    }
    std::string FirstError() const {
        for (const auto& entry : m_Log.Entries())
            if (entry.level == engine::LogLevel::Error ||
                entry.level == engine::LogLevel::Exception)
                return entry.message;
        return {};
    }

    void FightWon() { ++fightsWon; }
    void FightLost() { ++fightsLost; }
    // What the level looked like when it ended (its scene is unloaded at the end of that frame
    // when the win loads the next level).
    struct Snapshot {
        int rooms = 0;  // rooms placed, the start chunk included
        bool playerDead = false;
        bool bossDead = false;
        int roomNumber = 0;  // the walk's current room
        bool endRoom = false;
        bool walking = false;
    };
    void Snap() {
        const LevelScene& scene = CurrentLevelScene();
        snapshot.rooms = scene.decider->GeneratedRooms();
        snapshot.playerDead = scene.player->Fighter()->IsDead();
        Character* boss = CurrentContent()->bossCharacter->GetCharacter();
        snapshot.bossDead = boss != nullptr && boss->Fighter()->IsDead();
        if (const auto* room = scene.walk->currentRoom()) {
            snapshot.roomNumber = room->Info().number;
            snapshot.endRoom =
                room->Info().mode == Kelm::Quillmarch::LevelGeneration::ChunkMode::End;
        }
        snapshot.walking = scene.walk->m_CanMove;
    }
    void LevelWon() {
        ++levelsWon;
        Snap();
    }
    void LevelLost() {
        ++levelsLost;
        Snap();
    }
    void LevelEnded() { ++levelsEnded; }
    void CoinsSet(int value) { coinSets.push_back(value); }

    Snapshot snapshot;
    int fightsWon = 0;
    int fightsLost = 0;
    int levelsWon = 0;
    int levelsLost = 0;
    int levelsEnded = 0;
    std::vector<int> coinSets;
    std::filesystem::path m_Folder;
};

}  // namespace level_content_test
