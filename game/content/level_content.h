#pragma once
// The game's first level as a designer authors it, built in code: the shared data assets
// (factions, zone and spawn-point tags, link assets, level and fight events, coins, energy, the
// level list, the upgrade levels with their formulas, the scaling and the rewards, encounters and
// spawn tables), the templates (enemy kinds, the boss, the start, room, bridge and end chunks) and
// the level scenes with their wiring records. Tests, benchmarks and the program share it.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/navigation/navigation.h"
#include "framework/foundation/levels/formula_asset.h"
#include "framework/foundation/levels/level_applier.h"
#include "framework/foundation/links/built_in_links.h"
#include "framework/foundation/resources/int_resource.h"
#include "framework/world/asset_events/asset_event.h"
#include "framework/world/levels/infinite_level_list.h"
#include "framework/world/levels/level_list.h"
#include "framework/world/zones/zone_tag.h"
#include "game/characters/combat/combat_controller.h"
#include "game/characters/combat/combat_starter.h"
#include "game/characters/core/character_link.h"
#include "game/content/character_kit.h"
#include "game/content/chunk_templates.h"
#include "game/level_run/economy/resource_rewarder.h"
#include "game/level_run/level_generation/chunk_connector.h"
#include "game/level_run/level_generation/level_decider.h"
#include "game/level_run/level_generation/level_detector.h"
#include "game/level_run/level_generation/random_level_generator.h"
#include "game/level_run/room_walk/chunk_traverser_agent.h"
#include "game/level_run/spawning/character_status_assigner.h"
#include "game/level_run/spawning/spawn_data.h"
#include "game/level_run/upgrading/level_based_level_resource.h"

namespace Kelm::Quillmarch::Content {

// The detector body touches chunk areas only; the combat starter's sphere touches characters only.
constexpr int kDetectorLayer = 10;
constexpr int kCloseDetectorLayer = 12;

// What a level scene is built with. The player's attack power and maximum health follow the
// attack and health upgrade levels; the rest of its stats are authored in the scene.
struct LevelOptions {
    FighterSetup player{.health = 600, .power = 40, .walkSpeed = 4, .knockBack = false};
    // Off, the player keeps the authored power and health of `player` (fixed-strength players in
    // tests and benchmarks).
    bool applyUpgradeLevels = true;
    int roomsCount = 5;
    int bridgeDensityMin = 1;
    int bridgeDensityMax = 2;
    // Rooms spawn when the player comes this close to their stop point.
    float closeRoomDistance = 14;
    // The combat starter's sphere.
    float fightDistance = 6;
    // Stand-in for the win screen's next-level button: on level success the level list moves on
    // (loading the next level's scene) and is saved.
    bool advanceOnWin = true;
    // The level starts when the start screen's play button is tapped, not when the level's first
    // rooms are made.
    bool startOnTap = false;
    // Called at the end of each level scene's build, with the scene's index (the screens).
    std::function<void(size_t levelIndex)> addToScene;
};

struct GameContent {
    CharacterKit kit;
    // Zone and spawn-point tags.
    Framework::ZoneManaging::ZoneTag* playerTag = nullptr;
    Framework::ZoneManaging::ZoneTag* chunkTag = nullptr;
    Framework::ZoneManaging::ZoneTag* enemyTag = nullptr;
    CharacterSpawning::SpawnPointTag* groundTag = nullptr;
    CharacterSpawning::SpawnPointTag* bossTag = nullptr;
    // Link assets.
    CharacterAsset* playerCharacter = nullptr;
    Framework::ComponentAssetLinking::TransformAssetLink* playerTransform = nullptr;
    CharacterAsset* bossCharacter = nullptr;
    CombatControllerAsset* combatController = nullptr;
    CharacterSpawning::SelectedSpawnDataAsset* selectedSpawnData = nullptr;
    // Asset events.
    AssetEvent<>* levelStart = nullptr;
    AssetEvent<>* levelSuccess = nullptr;
    AssetEvent<>* levelLose = nullptr;
    AssetEvent<>* levelEnd = nullptr;
    AssetEvent<>* fightWin = nullptr;
    AssetEvent<>* fightLose = nullptr;
    // Raised by the end room's boss notifier: the level scene's music switches to the boss's.
    AssetEvent<>* bossFightStart = nullptr;
    // The background music of the levels and of the boss fight, tones made in code.
    engine::AudioClip* levelMusic = nullptr;
    engine::AudioClip* bossMusic = nullptr;
    // Resources.
    Framework::PrimaryResourceSystem::IntResource* coins = nullptr;
    Framework::PrimaryResourceSystem::FloatResource* energy = nullptr;
    Framework::PrimaryResourceSystem::BoolResource* tutorialDone = nullptr;
    Framework::LevelManaging::LevelList* levels = nullptr;
    Framework::LevelManaging::InfiniteLevelList* infiniteLevels = nullptr;
    // Upgrades: levels, their stat and price formulas, the desired level sum.
    LevelUpgrading::LevelBasedLevelResource* attackLevel = nullptr;
    LevelUpgrading::LevelBasedLevelResource* healthLevel = nullptr;
    LevelUpgrading::LevelBasedLevelResource* abilityLevel = nullptr;
    LevelUpgrading::LevelBasedFormuledLevel* attackStat = nullptr;
    LevelUpgrading::LevelBasedFormuledLevel* healthStat = nullptr;
    LevelUpgrading::LevelBasedFormuledLevel* abilityStat = nullptr;
    LevelUpgrading::LevelBasedFormuledLevel* attackPrice = nullptr;
    LevelUpgrading::LevelBasedFormuledLevel* healthPrice = nullptr;
    LevelUpgrading::LevelBasedFormuledLevel* abilityPrice = nullptr;
    Framework::Formulation::FormulaAsset* desiredLevelSum = nullptr;
    CharacterSpawning::CharacterStatusAssigner* statusAssigner = nullptr;
    Economy::InLevel::ResourceRewardCalculator* rewardCalculator = nullptr;
    // Encounters and the spawn table of each level scene.
    CharacterSpawning::EncounterSpawnData* pairEncounter = nullptr;
    CharacterSpawning::EncounterSpawnData* mixedEncounter = nullptr;
    CharacterSpawning::EncounterSpawnData* bossEncounter = nullptr;
    std::vector<CharacterSpawning::LevelSpawnData*> spawnTables;
    // Templates.
    Character* gruntTemplate = nullptr;
    Character* bruteTemplate = nullptr;
    Character* bossTemplate = nullptr;
    LevelGeneration::LevelChunk* startChunk = nullptr;
    LevelGeneration::LevelChunk* roomA = nullptr;
    LevelGeneration::LevelChunk* roomB = nullptr;
    LevelGeneration::LevelChunk* bridgeA = nullptr;
    LevelGeneration::LevelChunk* bridgeB = nullptr;
    LevelGeneration::LevelChunk* endChunk = nullptr;

    LevelOptions options;
};

// The level scenes' names, in play order.
inline const std::vector<std::string>& LevelSceneNames() {
    static const std::vector<std::string> names = {"Level 1", "Level 2"};
    return names;
}

// The main pieces of the loaded level scene (handles: they read absent once it is unloaded).
struct LevelScene {
    engine::Ref<Character> player;
    engine::Ref<CombatController> controller;
    engine::Ref<CombatStarter> starter;
    engine::Ref<ChunkTraverserAgent> walk;
    engine::Ref<LevelGeneration::ChunksContainer> container;
    engine::Ref<LevelGeneration::LevelDecider> decider;
    engine::Ref<LevelGeneration::LevelDetector> detector;
    engine::Ref<LevelGeneration::RandomLevelGenerator> generator;
    engine::Ref<engine::NavMeshSurface> surface;
    // The background music.
    engine::Ref<engine::AudioSource> music;
    // The upgrade appliers: attack and health (wired to the player's stats) and ability, and
    // their group, which applies them once when the scene is built.
    engine::Ref<Framework::LevelUpgrading::LevelApplier> attackApplier;
    engine::Ref<Framework::LevelUpgrading::LevelApplier> healthApplier;
    engine::Ref<Framework::LevelUpgrading::LevelApplier> abilityApplier;
    engine::Ref<Framework::LevelUpgrading::LevelApplierGroup> upgradeAppliers;
};

// Makes the shared content once for this engine run (the engine reset forgets it), registers the
// data assets and templates in the resource folders, loads the assets (which enables them: stored
// values are read from the preferences store) and registers the level scenes.
GameContent& CreateGameContent(const LevelOptions& options = {});
// The content made last, or null.
GameContent* CurrentContent();
// The level scene loaded last.
const LevelScene& CurrentLevelScene();

}  // namespace Kelm::Quillmarch::Content
