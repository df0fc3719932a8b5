/*
 * Builds the shared game content once (tags, links, events, resources, level lists, formulas,
 * spawn tables, enemy and chunk templates) and registers one build function per level scene.
 * CreateGameContent drives the making in a fixed order, because each step copies pointers that the
 * step before it filled in. When a scene loads, BuildLevelScene places the player, combat,
 * generation, room walk and rewards, and joins them through records that tie one object's event to
 * another's action. Scene objects and templates meet through shared assets, so a template can name
 * the player or the combat controller before either exists. Two globals hold the state: the
 * content, kept across scene loads, and the handles of the scene built last.
 */
#include "game/content/level_content.h"

#include <cmath>
#include <numbers>

#include "engine/core/data_asset.h"
#include "engine/core/delegate.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/data/resources.h"
#include "engine/math/maths.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "framework/wiring/extensions/lifecycle_events.h"
#include "framework/wiring/registration/event_registeror.h"
#include "framework/world/zones/zone_events.h"
#include "game/characters/combat/fight_victory_decider.h"
#include "game/characters/combat/melee_attack.h"
#include "game/level_run/audio/background_event.h"
#include "game/level_run/flow/level_flow.h"
#include "game/level_run/spawning/character_spawner.h"
#include "game/level_run/spawning/chunk_character_spawner.h"
#include "game/ui/screens/game_screens.h"

namespace Kelm::Quillmarch::Content {

using namespace Kelm::Quillmarch::LevelGeneration;
using namespace Kelm::Quillmarch::CharacterSpawning;
using Framework::ComponentAssetLinking::TransformAssetLink;
using Framework::ComponentAssetLinking::TransformLink;
using Framework::Formulation::LinearFormula;
using Framework::Formulation::QuadraticFormula;
using Framework::GenericEventSystem::ActionRegisterData;
using Framework::GenericEventSystem::EnableeEventRegisteror;
using Framework::GenericEventSystem::Extensions::AwakeEvent;
using Framework::LevelManaging::InfiniteLevelList;
using Framework::LevelManaging::LevelList;
using Framework::LevelUpgrading::LevelApplier;
using Framework::LevelUpgrading::LevelApplierGroup;
using Framework::PrimaryResourceSystem::BoolResource;
using Framework::PrimaryResourceSystem::FloatResource;
using Framework::PrimaryResourceSystem::IntResource;
using Framework::PrimaryResourceSystem::ResourceInitializeOptions;
using Framework::PrimaryResourceSystem::StartValueMode;
using Framework::PrimaryResourceSystem::UniqueID;
using Framework::ZoneManaging::ZoneTag;
using Framework::ZoneManaging::ZoneTagger;
using Framework::ZoneManaging::ZoneTriggerAnyEvent;
using Framework::ZoneManaging::ZoneTriggerTagEvent;
using LevelUpgrading::LevelBasedFormuledLevel;
using LevelUpgrading::LevelBasedLevelResource;

namespace {

// Published positions the wiring records name.
constexpr int kInvoke = 0;                // asset events: the raise
// Shares the value 0 with kInvoke but counts in another list. A record reads as receiver, action
// position, source, event position, so kInvoke belongs in the second place and this one in the
// fourth.
constexpr int kCarriedEvent = 0;          // asset events: the carried event
constexpr int kAddOpponent = 2;           // CombatControllerAsset
constexpr int kSpawnedCharacter = 0;      // CharacterSpawner: m_OnSpawnCharacter
constexpr int kDestroyAllCharacters = 3;  // CharacterSpawner
constexpr int kChunkSetInfo = 2;          // LevelChunk: OnSetInfo
constexpr int kZoneEnter = 0;             // zone events: enter
constexpr int kZoneExit = 1;              // zone events: exit
constexpr int kDetectorInitial = 1;       // LevelDetector: OnInitialGenerate
constexpr int kDetectorOnEnter = 0;       // LevelDetector actions
constexpr int kDetectorOnExit = 1;
constexpr int kWalkContinue = 2;  // ChunkTraverserAgent: OnContinueMove
constexpr int kWalkNext = 0;      // ChunkTraverserAgent actions
constexpr int kWalkActivate = 1;
constexpr int kWalkDeactivate = 2;
constexpr int kStartChecking = 0;   // CombatStarter
constexpr int kNotifyLevelWin = 0;  // LevelWinNotifier
constexpr int kWaitForBoss = 0;     // BossFightNotifier
constexpr int kRewardResource = 0;  // ResourceRewarder
constexpr int kBossFightStart = 0;  // BossFightNotifier: OnBossFightStat
constexpr int kPlayBossMusic = 0;   // BackgroundEvent
constexpr int kApplyValue = 0;      // LevelApplier: OnApplyValue
constexpr int kApplyLevel = 0;      // level appliers
constexpr int kSetAttackPower = 1;  // MeleeAttack, after ApplayDamage
constexpr int kSetMaxHealth = 1;    // CharacterFighter, after GetDamage

// Owned here through a raw pointer: CreateGameContent and the state reset delete it, so a
// reference taken earlier must not be kept across either.
GameContent* g_Content = nullptr;
// Emptied at the start of each scene build and filled step by step, so a handle can be read only
// after the step that sets it.
LevelScene g_Scene;

// Runs with the engine's static reset, so a later run starts with no content. The pointer is
// nulled after the delete, which keeps the next CreateGameContent from deleting the same object
// twice.
[[maybe_unused]] const bool kResetRegistered =
    engine::StaticState::Register("Content.GameContent", [] {
        delete g_Content;
        g_Content = nullptr;
        g_Scene = {};
    });

// "Links/PlayerTransform" becomes the asset folder followed by
// "/Quillmarch/Links/PlayerTransform". CreateGameContent loads by the same "/Quillmarch" prefix,
// so an asset registered under another folder would be left out of that load.
std::string AssetPath(const std::string& name) {
    return std::string(engine::Resources::AssetFolder) + "/Quillmarch/" + name;
}
std::string TemplatePath(const std::string& name) {
    return std::string(engine::Resources::TemplateFolder) + "/Quillmarch/" + name;
}

// Registers the asset first and leaves its fields to the caller. They have to be filled before
// CreateGameContent loads the folder, since the load is when stored values are read.
template <class T>
T* Asset(const std::string& name) {
    return engine::Resources::RegisterAsset<T>(AssetPath(name));
}

// The object made is a LinearFormula whatever T is; T is just the pointer type handed back, so it
// must be LinearFormula or a base of it. The value is offset + slope * x: offset 10 and slope 3
// give 13 at 1 and 16 at 2.
template <class T>
T* LinearAsset(const std::string& name, float offset, float slope) {
    auto* formula = Asset<LinearFormula>(name);
    formula->m_Offset = offset;
    formula->m_Slope = slope;
    return formula;
}

AssetEvent<>* Event(const std::string& name) {
    return Asset<AssetEvent<>>(name);
}

// A sine tone of the given length (mono, 48 kHz): the music until sound files are shipped.
engine::AudioClip* Tone(const std::string& name, float seconds, double hertz) {
    constexpr int kFrequency = 48000;
    // Rounded rather than cut, so a length that is not exact in floating point does not lose a
    // frame. Two seconds give 96000 samples.
    const auto frames = static_cast<size_t>(std::lround(seconds * kFrequency));
    std::vector<float> samples(frames);
    // The phase is worked out in double from the sample index, not added up step by step, so
    // rounding errors do not pile up over a long clip. The factor 0.5 keeps the samples between
    // -0.5 and 0.5.
    for (size_t i = 0; i < frames; ++i)
        samples[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hertz *
                                                        static_cast<double>(i) / kFrequency));
    return engine::AudioClip::Create(name, std::move(samples), 1, kFrequency);
}

// The three upgrade levels differ by name and key alone. The key names the stored value, so two
// levels must not share one, and a changed key no longer points at what was saved under the old
// one.
LevelBasedLevelResource* UpgradeLevel(const std::string& name, const std::string& key,
                                      InfiniteLevelList* levels) {
    auto* level = Asset<LevelBasedLevelResource>(name);
    level->m_Key = UniqueID(key);
    level->m_InitializeOptions = ResourceInitializeOptions(StartValueMode::SavedValue, true, false);
    level->m_LevelList = levels;
    return level;
}

// Joins a level to a formula without copying either. A stat and a price built on the same level
// both move when that level is raised.
LevelBasedFormuledLevel* Formuled(const std::string& name, LevelBasedLevelResource* level,
                                  Framework::Formulation::FormulaAsset* formula) {
    auto* formuled = Asset<LevelBasedFormuledLevel>(name);
    formuled->m_Level = level;
    formuled->m_Formula = formula;
    return formuled;
}

// The arguments run from the constant up to the square term, the reverse of the usual a, b, c.
// Price(name, 20, 10, 2) stands for 20 + 10x + 2x², which is 32 at level 1 and 48 at level 2.
QuadraticFormula* Price(const std::string& name, float c, float b, float a) {
    auto* formula = Asset<QuadraticFormula>(name);
    formula->m_Constant = c;
    formula->m_Exp1Constant = b;
    formula->m_Exp2Constant = a;
    return formula;
}

// An enemy kind or the boss: a fighter of the enemy faction tagged for the combat starter.
Character* EnemyTemplate(GameContent& content, const std::string& name, const FighterSetup& setup) {
    engine::SceneObject* object = engine::SceneObject::CreateTemplate(name);
    Character* character = BuildFighter(object, content.kit, content.kit.enemies, setup);
    // The same tag goes on each enemy kind, while the player carries a different one. A zone that
    // looks for the player's tag, such as the end room's, therefore does not react to enemies.
    object->AddComponent<ZoneTagger>()->m_Tag = content.enemyTag;
    engine::Resources::RegisterTemplate(TemplatePath(name), object);
    return character;
}

// The position is given in the parent's space, because the point is a child of the spawner and
// travels with its chunk.
SpawnPoint* AddSpawnPoint(engine::SceneObject* parent, glm::vec3 at, SpawnPointTag* tag,
                          float radius) {
    engine::SceneObject* object = AddTemplateChild(parent, "SpawnPoint", at);
    // Enemies face the way the player comes from.
    object->GetTransform()->SetLocalRotation(engine::LookRotation({0, 0, -1}));
    auto* point = object->AddComponent<SpawnPoint>();
    point->m_SpawnTag = tag;
    point->m_Radius = radius;
    // A radius of 0 turns the random offset off, so the boss appears exactly on its point, while
    // the rooms pass 0.5 and scatter their enemies a little.
    point->m_UseRandomRadius = radius > 0;
    return point;
}

// The room's spawning: the spawner with its points, the chunk spawner, the decider, and the
// records "spawner -> combat controller AddOpponent" and "chunk numbered -> destroy the enemies
// of the chunk's earlier use". The records' registeror is enabled after the decider, so the
// clean-up runs before a first-room spawn on the same numbering.
void AddSpawning(GameContent& content, LevelChunk* chunk, const std::vector<glm::vec3>& points,
                 SpawnPointTag* tag, float radius) {
    engine::SceneObject* root = chunk->GetSceneObject();
    engine::SceneObject* spawnerObject = AddTemplateChild(root, "Spawner", {0, 0, 0});
    auto* spawner = spawnerObject->AddComponent<CharacterSpawner>();
    // The assigner must already exist here, as its pointer is copied into the template. This is
    // one reason MakeAssets runs before MakeTemplates.
    spawner->m_StatusAssigner = content.statusAssigner;
    for (glm::vec3 at : points)
        spawner->m_SpawnPoints.emplace_back(AddSpawnPoint(spawnerObject, at, tag, radius));
    auto* chunkSpawner = spawnerObject->AddComponent<ChunkCharacterSpawner>();
    chunkSpawner->m_SpawnData = content.selectedSpawnData;
    chunkSpawner->m_Spawner = spawner;
    // The decider sits on the chunk's root while the spawner and its records sit on a child.
    // Moving either one to the other object can change the enabling order that the clean-up
    // depends on.
    auto* decider = root->AddComponent<ChunkCharacterSpawnDecider>();
    decider->m_Spawner = chunkSpawner;
    decider->m_Chunk = chunk;
    auto* wiring = spawnerObject->AddComponent<EnableeEventRegisteror>();
    wiring->m_Registers = {
        Record(content.combatController, kAddOpponent, spawner, kSpawnedCharacter),
        Record(spawner, kDestroyAllCharacters, chunk, kChunkSetInfo),
    };
}

// Runs between MakeAssets and MakeSpawnData: it copies tags, links and events from the content
// into the templates, and the spawn tables then take the finished enemy templates from it.
void MakeTemplates(GameContent& content) {
    // Fields not named in a setup keep the defaults of FighterSetup. Designated initializers have
    // to follow the order in which the struct declares its fields, so a new one must be put in its
    // place, not appended.
    const FighterSetup grunt{.health = 60, .power = 6, .attackTime = 1.2f, .knockBack = false};
    const FighterSetup brute{.health = 120,
                             .defense = 10,
                             .power = 10,
                             .attackTime = 1.6f,
                             .walkSpeed = 2.5f,
                             .knockBack = false};
    const FighterSetup boss{.health = 300,
                            .defense = 20,
                            .power = 15,
                            .range = 2,
                            .attackRadius = 3,
                            .attackTime = 1.5f,
                            .walkSpeed = 2.5f,
                            .knockBack = false};
    content.gruntTemplate = EnemyTemplate(content, "Grunt", grunt);
    content.bruteTemplate = EnemyTemplate(content, "Brute", brute);
    content.bossTemplate = EnemyTemplate(content, "Boss", boss);
    engine::SceneObject* bossObject = content.bossTemplate->GetSceneObject();
    // The link ties the boss to the bossCharacter asset. The boss notifier below and the boss
    // health bar on the game-play screen know the boss only by that asset, so without the link
    // they would have no boss to refer to.
    auto* bossLink = bossObject->AddComponent<CharacterLink>();
    bossLink->m_Character = content.bossTemplate;
    bossLink->m_CharacterAsset = content.bossCharacter;

    ZoneTag* tag = content.chunkTag;
    content.startChunk = BuildChunkTemplate({"StartChunk", "start-chunk", false, 10, 10, 2}, tag);
    content.roomA = BuildChunkTemplate({"RoomA", "room-a", false, 16, 10}, tag);
    content.roomB = BuildChunkTemplate({"RoomB", "room-b", false, 18, 12}, tag);
    content.bridgeA = BuildChunkTemplate({"BridgeA", "bridge-a", true, 6, 4}, tag);
    content.bridgeB = BuildChunkTemplate({"BridgeB", "bridge-b", true, 8, 5}, tag);
    content.endChunk = BuildChunkTemplate({"EndChunk", "end-chunk", false, 24, 14}, tag);
    // The tag given to the points has to agree with the one in the encounters: grunts and brutes
    // are listed with the ground tag, the boss with the boss tag. Each room encounter lists two
    // characters, so RoomA has a point for each and RoomB one to spare.
    AddSpawning(content, content.roomA, {{-2, 0, 11}, {2, 0, 11}}, content.groundTag, 0.5f);
    AddSpawning(content, content.roomB, {{-3, 0, 12}, {0, 0, 13}, {3, 0, 12}}, content.groundTag,
                0.5f);
    AddSpawning(content, content.endChunk, {{0, 0, 17}}, content.bossTag, 0);

    // The end room: at its entrance the zone that reports the player; entering arms the boss
    // notifier and starts the wait for the next fight's result, whose win is the level's.
    engine::SceneObject* end = content.endChunk->GetSceneObject();
    // The zone is centred 1.5 into the room and is 3 deep, so it reaches from 0 to 3 along z, well
    // before the boss's point at 17. Its width of 14 equals the end chunk's own, which leaves no
    // way around it at the sides.
    engine::SceneObject* zoneObject = AddTemplateChild(end, "EndZone", {0, 1, 1.5f});
    auto* zoneBox = zoneObject->AddComponent<engine::BoxCollider>();
    zoneBox->SetSize({14, 2, 3});
    // As a trigger the box reports who enters without blocking the way into the room.
    zoneBox->SetIsTrigger(true);
    auto* zone = zoneObject->AddComponent<ZoneTriggerTagEvent>();
    zone->m_TargetTag = content.playerTag;
    auto* winNotifier = zoneObject->AddComponent<LevelFlow::LevelWinNotifier>();
    winNotifier->m_EndZone = zone;
    winNotifier->m_OnFightWin = content.fightWin;
    winNotifier->m_OnFightLose = content.fightLose;
    auto* bossNotifier = zoneObject->AddComponent<LevelFlow::BossFightNotifier>();
    bossNotifier->m_CombatController = content.combatController;
    bossNotifier->m_PlayerFaction = content.kit.players;
    bossNotifier->m_Boss = content.bossCharacter;
    // The chain runs from the player entering the zone to the boss notifier's wait, and from the
    // notifier's start event to the bossFightStart asset. The scene's music and the boss health
    // bar listen to that asset, so the template needs no knowledge of them.
    auto* endWiring = zoneObject->AddComponent<EnableeEventRegisteror>();
    // Newest first: the level success runs before the level end.
    endWiring->m_Registers = {
        Record(bossNotifier, kWaitForBoss, zone, kZoneEnter),
        Record(content.bossFightStart, kInvoke, bossNotifier, kBossFightStart),
        Record(content.levelEnd, kInvoke, winNotifier, kNotifyLevelWin),
        Record(content.levelSuccess, kInvoke, winNotifier, kNotifyLevelWin),
    };

    // Done last, once the spawners and the end zone are on the chunks. The path comes from the
    // chunk's own name, so two chunks with one name would claim the same path.
    for (LevelChunk* chunk : {content.startChunk, content.roomA, content.roomB, content.bridgeA,
                              content.bridgeB, content.endChunk})
        engine::Resources::RegisterTemplate(TemplatePath(chunk->Name()), chunk->GetSceneObject());
}

// The order inside matters because pointers are copied as they stand: level lists before upgrade
// levels, those before the stats and prices, and these before the status assigner and the reward
// calculator. Moving a user above what it uses would store a null pointer.
void MakeAssets(GameContent& content) {
    content.kit = CharacterKit::Create();
    content.playerTag = Asset<ZoneTag>("ZoneTags/Player");
    content.chunkTag = Asset<ZoneTag>("ZoneTags/ChunkArea");
    content.enemyTag = Asset<ZoneTag>("ZoneTags/Enemy");
    content.groundTag = Asset<SpawnPointTag>("SpawnPointTags/Ground");
    content.bossTag = Asset<SpawnPointTag>("SpawnPointTags/Boss");

    // These assets stand for objects that come and go with a scene. Templates and other assets
    // hold the link, and the scene's own player, boss, controller or spawn data is tied to it when
    // that object is built.
    content.playerCharacter = Asset<CharacterAsset>("Links/PlayerCharacter");
    content.playerTransform = Asset<TransformAssetLink>("Links/PlayerTransform");
    content.bossCharacter = Asset<CharacterAsset>("Links/BossCharacter");
    content.combatController = Asset<CombatControllerAsset>("Links/CombatController");
    content.selectedSpawnData = Asset<SelectedSpawnDataAsset>("Links/SelectedSpawnData");

    // The events belong to the content, not to a scene, so templates and screens can name them at
    // any time. Listeners from a scene have to leave them again when they are disabled.
    content.levelStart = Event("Events/LevelStart");
    content.levelSuccess = Event("Events/LevelSuccess");
    content.levelLose = Event("Events/LevelLose");
    content.levelEnd = Event("Events/LevelEnd");
    content.fightWin = Event("Events/FightWin");
    content.fightLose = Event("Events/FightLose");
    content.bossFightStart = Event("Events/BossFightStart");
    // The clip holds whole waves: 2 s at 220 Hz is 440 cycles, and the boss's 3 s at 330 Hz is
    // 990. The looping source therefore passes from the last sample to the first without a click.
    // A length such as 2.001 s would break this.
    content.levelMusic = Tone("LevelMusic", 2, 220);
    content.bossMusic = Tone("BossMusic", 3, 330);

    content.coins = Asset<IntResource>("Resources/Coins");
    content.coins->m_Key = UniqueID("coins");
    content.coins->m_InitializeOptions =
        ResourceInitializeOptions(StartValueMode::SavedValue, true, true);
    // Set every frame: never saved on its own.
    content.energy = Asset<FloatResource>("Resources/Energy");
    content.energy->m_Key = UniqueID("energy");
    content.energy->m_InitializeOptions =
        ResourceInitializeOptions(StartValueMode::InitialValue, false, false);
    // Saved, so a finished tutorial stays finished in later sessions. The screens ask for the
    // stored value while they build a scene, to decide whether the click blocker starts out shown.
    content.tutorialDone = Asset<BoolResource>("Resources/TutorialDone");
    content.tutorialDone->m_Key = UniqueID("tutorial-done");
    content.tutorialDone->m_InitializeOptions =
        ResourceInitializeOptions(StartValueMode::SavedValue, true, false);

    content.levels = Asset<LevelList>("Levels/LevelList");
    content.levels->m_Key = UniqueID("level-list");
    content.levels->m_InitializeOptions =
        ResourceInitializeOptions(StartValueMode::SavedValue, true, false);
    content.levels->levelNames = LevelSceneNames();
    content.infiniteLevels = Asset<InfiniteLevelList>("Levels/InfiniteLevelList");
    content.infiniteLevels->m_Key = UniqueID("infinite-level-list");
    content.infiniteLevels->m_InitializeOptions =
        ResourceInitializeOptions(StartValueMode::SavedValue, true, false);
    // The plain list knows the finite set of scene names, and this one counts on above it. The
    // upgrade levels, the enemy scaling and the level number on screen follow the endless list,
    // while the retry button switches on the plain one.
    content.infiniteLevels->m_Levels = content.levels;
    // Cycling goes through the same scenes again after the last one, so the level number can keep
    // growing with a fixed set of scenes.
    content.infiniteLevels->m_Mode = InfiniteLevelList::InfiniteMode::Cycle;

    content.attackLevel =
        UpgradeLevel("Upgrades/AttackLevel", "attack-level", content.infiniteLevels);
    content.healthLevel =
        UpgradeLevel("Upgrades/HealthLevel", "health-level", content.infiniteLevels);
    content.abilityLevel =
        UpgradeLevel("Upgrades/AbilityLevel", "ability-level", content.infiniteLevels);
    // At upgrade level 1 the stats come to 13 attack, 125 health and 7 ability; each further level
    // adds 3, 25 and 2.
    content.attackStat = Formuled("Upgrades/AttackStat", content.attackLevel,
                                  LinearAsset<LinearFormula>("Formulas/AttackStat", 10, 3));
    content.healthStat = Formuled("Upgrades/HealthStat", content.healthLevel,
                                  LinearAsset<LinearFormula>("Formulas/HealthStat", 100, 25));
    content.abilityStat = Formuled("Upgrades/AbilityStat", content.abilityLevel,
                                   LinearAsset<LinearFormula>("Formulas/AbilityStat", 5, 2));
    // At level 1 attack costs 20 + 10 + 2 = 32, health 18 + 12 + 2 = 32 and ability 30 + 15 + 3 =
    // 48. The win screen takes these same formula objects but reads them at price levels of its
    // own, so a change to a formula moves both the reward and the shown price.
    content.attackPrice = Formuled("Upgrades/AttackPrice", content.attackLevel,
                                   Price("Formulas/AttackPrice", 20, 10, 2));
    content.healthPrice = Formuled("Upgrades/HealthPrice", content.healthLevel,
                                   Price("Formulas/HealthPrice", 18, 12, 2));
    content.abilityPrice = Formuled("Upgrades/AbilityPrice", content.abilityLevel,
                                    Price("Formulas/AbilityPrice", 30, 15, 3));
    // The desired sum of the three levels grows by one per game level (3 at level 1).
    content.desiredLevelSum = LinearAsset<LinearFormula>("Formulas/DesiredLevelSum", 2, 1);

    content.statusAssigner = Asset<CharacterStatusAssigner>("Spawning/CharacterStatusAssigner");
    // The fields are given the stats, not the bare upgrade levels, so the assigner can get at the
    // value as well as the level behind it.
    content.statusAssigner->m_PlayerHealthLevel = content.healthStat;
    content.statusAssigner->m_PlayerAttackLevel = content.attackStat;
    content.statusAssigner->m_PlayerAbilityLevel = content.abilityStat;
    content.statusAssigner->m_Player = content.playerCharacter;
    content.statusAssigner->m_GameLevels = content.infiniteLevels;
    content.statusAssigner->m_DesiredLevelFormula = content.desiredLevelSum;
    // Rooms hold two or three enemies while the margin is reckoned against the toughest one
    // alone, and the player keeps the health the rooms left it for the boss. The margin also
    // covers the ability damage the scaling counts: a new player is not shown the rage, and a
    // player at the desired levels who never uses it still wins the first level (at 15 s such
    // a player loses to the boss on about half the seeds, at 17 s on a few).
    content.statusAssigner->m_DesiredTimeOffset = 20;

    content.rewardCalculator =
        Asset<Economy::InLevel::ResourceRewardCalculator>("Economy/ResourceRewardCalculator");
    // These are the prices that follow the upgrade levels themselves. With all three at level 1
    // they are 32, 32 and 48, so the cheapest, and with it the reward, is 32.
    content.rewardCalculator->m_AttackPrice = content.attackPrice;
    content.rewardCalculator->m_HealthPrice = content.healthPrice;
    content.rewardCalculator->m_AbilityPrice = content.abilityPrice;
    // A won level pays the cheapest upgrade: one upgrade a level keeps the player at the level
    // sum the scaling expects (one more each level), and the first win buys the upgrade the
    // tutorial points at. Paying less would leave the first win unable to buy anything.
    content.rewardCalculator->m_PriceOffset = 0;
}

// Needs the enemy templates, whose pointers go into the encounters. The tables are appended to a
// list that starts empty with each new content, so this must run once per content.
void MakeSpawnData(GameContent& content) {
    content.pairEncounter = Asset<EncounterSpawnData>("Spawning/GruntPair");
    content.pairEncounter->m_MinDelay = 0;
    content.pairEncounter->m_MaxDelay = 0.4f;
    content.pairEncounter->m_Characters = {{content.gruntTemplate, content.groundTag},
                                           {content.gruntTemplate, content.groundTag}};
    content.mixedEncounter = Asset<EncounterSpawnData>("Spawning/GruntAndBrute");
    content.mixedEncounter->m_MinDelay = 0;
    content.mixedEncounter->m_MaxDelay = 0.4f;
    content.mixedEncounter->m_Characters = {{content.bruteTemplate, content.groundTag},
                                            {content.gruntTemplate, content.groundTag}};
    content.bossEncounter = Asset<EncounterSpawnData>("Spawning/Boss");
    // One character alone, with the delay fields left at their defaults. It is used as the end
    // encounter and is kept out of the list for the ordinary rooms, so the boss is not drawn for
    // one of them.
    content.bossEncounter->m_Characters = {{content.bossTemplate, content.bossTag}};
    // Makes one table for each level scene, in the order of the scene names, since BuildLevelScene
    // finds its table by index. The second scene, index 1 and asset "Level2", is the one that uses
    // random encounters.
    for (size_t i = 0; i < LevelSceneNames().size(); ++i) {
        auto* table = Asset<LevelSpawnData>("Spawning/Level" + std::to_string(i + 1));
        table->m_UseRandomEncounter = i == 1;
        table->m_Encounters = {content.pairEncounter, content.mixedEncounter};
        table->m_EndEncounter = content.bossEncounter;
        content.spawnTables.push_back(table);
    }
}

// The win screen's next-level button, for headless play.
class AdvanceOnWin : public engine::Behaviour {
  public:
    // Both references have to be set before the component is enabled, because OnEnable uses the
    // event without a check. The object that carries it is kept inactive until then.
    engine::Ref<AssetEvent<>> m_OnLevelSuccess;
    engine::Ref<InfiniteLevelList> m_Levels;

  protected:
    void OnEnable() override {
        m_OnLevelSuccess->AddEvent(engine::Bind<&AdvanceOnWin::Next>(this));
    }
    // The event is looked up again and may be gone, for example when the content was deleted
    // before the scene. Removal must name the same method and object that were added, or the
    // listener would stay behind.
    void OnDisable() override {
        if (auto* event = m_OnLevelSuccess.Get())
            event->RemoveEvent(engine::Bind<&AdvanceOnWin::Next>(this));
    }

  private:
    void Next() { UI::AdvanceAndSaveLevel(*m_Levels); }
};

// Objects made this way are switched on once their components are complete. On an active object a
// component could wake or be enabled as soon as it is added, before its fields are set, and
// records would be registered from an empty list.
engine::SceneObject* Inactive(const std::string& name) {
    engine::SceneObject* object = engine::SceneObject::Create(name);
    object->SetActive(false);
    return object;
}

// Runs at each load of a level scene, with the index of that scene in the name list. The steps
// depend on one another: later ones use the player, controller and walk made earlier, and the
// wiring comes once all its receivers exist.
void BuildLevelScene(size_t levelIndex) {
    // The content is looked up at load time, not captured when the scene was registered, so a
    // scene uses the content that is current. CreateGameContent must have run first, as the
    // pointer is not checked.
    GameContent& content = *g_Content;
    const LevelOptions& options = content.options;
    g_Scene = {};

    engine::SceneObject::Create("Main Camera")->AddComponent<engine::Camera>()->m_IsMainCamera =
        true;
    engine::SceneObject* navigation = engine::SceneObject::Create("Navigation");
    auto* surface = navigation->AddComponent<engine::NavMeshSurface>();
    g_Scene.surface = surface;

    engine::SceneObject* spawnData = Inactive("SpawnData");
    auto* selected = spawnData->AddComponent<SelectedSpawnData>();
    // There are as many tables as scene names, so the remainder normally leaves the index as it
    // is. It keeps the lookup inside the list for a larger one: with 3 tables, index 4 would use
    // table 1.
    selected->m_SpawnData = content.spawnTables[levelIndex % content.spawnTables.size()];
    selected->m_Asset = content.selectedSpawnData;
    spawnData->SetActive(true);

    // The player, created before the detector so that it has started (its reset) when the
    // level starts in the detector's start.
    engine::SceneObject* playerObject = Inactive("Player");
    // The level detector is placed at this same point below, so both begin in the same spot of the
    // start chunk.
    playerObject->GetTransform()->SetPosition({0, 0, 3});
    Character* player =
        BuildFighter(playerObject, content.kit, content.kit.players, options.player);
    playerObject->AddComponent<ZoneTagger>()->m_Tag = content.playerTag;
    auto* characterLink = playerObject->AddComponent<CharacterLink>();
    characterLink->m_Character = player;
    characterLink->m_CharacterAsset = content.playerCharacter;
    // Lets the detector follow the player through the playerTransform asset, with no direct
    // reference between the two objects.
    playerObject->AddComponent<TransformLink>()->m_Asset = content.playerTransform;
    playerObject->SetActive(true);
    g_Scene.player = player;

    // The upgrade levels: each applier raises its stat at the current level; the records hand
    // attack and health to the player's attack and fighter. The group applies them as the scene
    // is built, before the player's first start resets its health to the new maximum. The
    // ability's value is for the rage, wired where the rage is made.
    engine::SceneObject* upgrades = Inactive("Upgrades");
    auto* attackApplier = upgrades->AddComponent<LevelApplier>();
    attackApplier->m_Level = content.attackStat;
    auto* healthApplier = upgrades->AddComponent<LevelApplier>();
    healthApplier->m_Level = content.healthStat;
    auto* abilityApplier = upgrades->AddComponent<LevelApplier>();
    abilityApplier->m_Level = content.abilityStat;
    auto* appliers = upgrades->AddComponent<LevelApplierGroup>();
    appliers->m_Appliers = {attackApplier, healthApplier, abilityApplier};
    // Without this option the appliers still exist and can be reached through the scene handles,
    // but nothing hands their values on, and the player keeps the numbers of options.player.
    if (options.applyUpgradeLevels) {
        // The registeror comes before the awake call, so the records are in place when it runs.
        auto* upgradeWiring = upgrades->AddComponent<EnableeEventRegisteror>();
        upgradeWiring->m_Registers = {
            Record(playerObject->GetComponent<CharacterControlling::MeleeAttack>(), kSetAttackPower,
                   attackApplier, kApplyValue),
            Record(player->Fighter(), kSetMaxHealth, healthApplier, kApplyValue),
        };
        upgrades->AddComponent<AwakeEvent>()->m_Actions = {
            ActionRegisterData(appliers, kApplyLevel)};
    }
    upgrades->SetActive(true);
    g_Scene.attackApplier = attackApplier;
    g_Scene.healthApplier = healthApplier;
    g_Scene.abilityApplier = abilityApplier;
    g_Scene.upgradeAppliers = appliers;

    // The background music, switched to the boss's when the boss fight starts.
    engine::SceneObject* musicObject = Inactive("Music");
    auto* music = musicObject->AddComponent<engine::AudioSource>();
    music->m_Clip = content.levelMusic;
    music->m_Loop = true;
    auto* background = musicObject->AddComponent<Audio::BackgroundEvent>();
    // Shares the source that plays the level music, so the boss clip replaces that music and does
    // not sound on top of it.
    background->m_Source = music;
    background->m_BossFightBackground = content.bossMusic;
    musicObject->SetActive(true);
    g_Scene.music = music;

    // Combat: the controller with its link and victory decider, the starter and its sphere.
    engine::SceneObject* combat = Inactive("Combat");
    auto* controller = combat->AddComponent<CombatController>();
    auto* controllerLink = combat->AddComponent<CombatControllerLink>();
    controllerLink->m_Controller = controller;
    controllerLink->m_ControllerAsset = content.combatController;
    // Turns the end of a fight into the fightWin or fightLose event, with the player's faction
    // deciding which side counts as the winner. The room walk, the level's loss and the end room's
    // win all start from these two events.
    auto* victory = combat->AddComponent<FightVictoryDecider>();
    victory->m_CombatController = controller;
    victory->m_PlayerFaction = content.kit.players;
    victory->m_OnFightWin = content.fightWin;
    victory->m_OnFightLose = content.fightLose;
    // Its own flag stays off here: switching on the parent further down does not switch on the
    // child. The starter holds its zone and its collider.
    engine::SceneObject* closeDetector = Inactive("CloseDetector");
    closeDetector->SetLayer(kCloseDetectorLayer);
    closeDetector->GetTransform()->SetParent(combat->GetTransform(), false);
    auto* closeZone = closeDetector->AddComponent<ZoneTriggerAnyEvent>();
    auto* closeSphere = closeDetector->AddComponent<engine::SphereCollider>();
    closeSphere->SetIsTrigger(true);
    // Starts without any reach, so nobody counts as close before the checking begins. The distance
    // wanted for a fight is handed to the starter separately.
    closeSphere->SetRadius(0);
    auto* starter = combat->AddComponent<CombatStarter>();
    starter->m_TargetCharacter = content.playerCharacter;
    starter->m_TargetCombat = controller;
    starter->m_CloseDetector = closeZone;
    starter->m_TargetCollider = closeSphere;
    starter->m_CloseDistance = options.fightDistance;
    auto* assigner = combat->AddComponent<LevelFlow::CombatPlayerAssigner>();
    assigner->m_CombatController = content.combatController;
    assigner->m_Player = content.playerCharacter;
    assigner->m_OnLevelStart = content.levelStart;
    combat->SetActive(true);
    g_Scene.controller = controller;
    g_Scene.starter = starter;

    // Generation.
    engine::SceneObject* level = Inactive("Level");
    // Separate parents keep chunks placed in the level apart from those waiting in the generator's
    // pools.
    engine::Transform* placed = engine::SceneObject::Create("Chunks")->GetTransform();
    engine::Transform* pools = engine::SceneObject::Create("Pools")->GetTransform();
    auto* container = level->AddComponent<ChunksContainer>();
    auto* connector = level->AddComponent<ChunkConnector>();
    connector->m_Container = container;
    connector->m_Navmesh = surface;
    connector->m_Parent = placed;
    auto* randomizer = level->AddComponent<LevelRandomizer>();
    randomizer->m_BridgeDensityMin = options.bridgeDensityMin;
    randomizer->m_BridgeDensityMax = options.bridgeDensityMax;
    auto* generator = level->AddComponent<RandomLevelGenerator>();
    generator->m_Randomizer = randomizer;
    // The start and end chunks are left out of these lists and go to the decider instead, so a
    // random pick cannot put a second boss room in the middle of a level.
    generator->m_RoomChunks = {content.roomA, content.roomB};
    generator->m_BridgeChunks = {content.bridgeA, content.bridgeB};
    generator->m_PoolsParent = pools;

    engine::SceneObject* detectorObject = Inactive("LevelDetector");
    detectorObject->SetLayer(kDetectorLayer);
    detectorObject->GetTransform()->SetPosition({0, 0, 3});
    auto* detectorBody = detectorObject->AddComponent<engine::Rigidbody>();
    // Kinematic and without gravity, so the detector does not fall or get pushed and stays where
    // it is put as it follows the player.
    detectorBody->m_IsKinematic = true;
    detectorBody->m_UseGravity = false;
    auto* detectorSphere = detectorObject->AddComponent<engine::SphereCollider>();
    detectorSphere->SetIsTrigger(true);
    // Centred one unit up, this covers heights 0.7 to 1.3. Its layer meets chunk areas alone, so
    // entering and leaving the sphere means entering and leaving a chunk.
    detectorSphere->SetRadius(0.3f);
    detectorSphere->SetCenter({0, 1, 0});
    auto* detectorZone = detectorObject->AddComponent<ZoneTriggerAnyEvent>();
    auto* detector = detectorObject->AddComponent<LevelDetector>();
    detector->m_DetectCollider = detectorBody;
    detector->m_Target = content.playerTransform;
    auto* detectorWiring = detectorObject->AddComponent<EnableeEventRegisteror>();
    detectorWiring->m_Registers = {
        Record(detector, kDetectorOnEnter, detectorZone, kZoneEnter),
        Record(detector, kDetectorOnExit, detectorZone, kZoneExit),
    };
    // Decides what raises the level start. Without a tap it is the detector's first generation;
    // with startOnTap this record is left out and the play button's record raises the same event.
    // Having both would start the level twice.
    if (!options.startOnTap)
        detectorWiring->m_Registers.push_back(
            Record(content.levelStart, kInvoke, detector, kDetectorInitial));

    auto* decider = level->AddComponent<LevelDecider>();
    decider->m_Detector = detector;
    decider->m_RandomGenerator = generator;
    decider->m_Connector = connector;
    decider->m_StartChunkTemplate = content.startChunk;
    decider->m_EndChunkTemplate = content.endChunk;
    decider->m_RoomsCount = options.roomsCount;
    // The generating side is switched on before the detector, whose start sets the first
    // generation going, so the container, connector and generator are ready when they are called
    // on.
    level->SetActive(true);
    detectorObject->SetActive(true);
    g_Scene.container = container;
    g_Scene.decider = decider;
    g_Scene.detector = detector;
    g_Scene.generator = generator;

    // The room walk.
    engine::SceneObject* walkObject = Inactive("RoomWalk");
    auto* walk = walkObject->AddComponent<ChunkTraverserAgent>();
    walk->m_Container = container;
    walk->m_Character = player;
    walk->m_CloseRoomDistance = options.closeRoomDistance;
    // A mask, not a layer number: the shift sets the one bit for that layer. Layer 3, for
    // instance, would give 8, and passing the bare 3 would select layers 0 and 1 instead.
    walk->m_ChunkArea = 1 << kChunkAreaLayer;
    walk->m_ChunkTag = content.chunkTag;
    walkObject->SetActive(true);
    g_Scene.walk = walk;

    // Rewards and the next level.
    engine::SceneObject* economy = Inactive("Economy");
    auto* rewarder = economy->AddComponent<Economy::InLevel::ResourceRewarder>();
    rewarder->m_Calculator = content.rewardCalculator;
    rewarder->m_Resource = content.coins;
    rewarder->m_RewardMode = Economy::InLevel::ResourceRewarder::RewardMode::WholeLevel;
    // Left off when the game has its screens, where the win screen's next button advances the
    // level. With both at work one win would move on by two levels.
    if (options.advanceOnWin) {
        auto* advance = economy->AddComponent<AdvanceOnWin>();
        advance->m_OnLevelSuccess = content.levelSuccess;
        advance->m_Levels = content.infiniteLevels;
    }
    economy->SetActive(true);

    // The level's wiring. Of two records on one event the later runs first: the walk is
    // activated before it is sent to the next point.
    engine::SceneObject* wiringObject = Inactive("Wiring");
    auto* wiring = wiringObject->AddComponent<EnableeEventRegisteror>();
    // A level start activates the walk and sends it off; when the walk continues, the starter
    // begins checking for a fight; a won fight sends the walk on again. A lost fight runs its
    // three records from the bottom up: the level is lost, then it ends, then the walk stops.
    wiring->m_Registers = {
        Record(walk, kWalkNext, content.levelStart, kCarriedEvent),
        Record(walk, kWalkActivate, content.levelStart, kCarriedEvent),
        Record(starter, kStartChecking, walk, kWalkContinue),
        Record(walk, kWalkNext, content.fightWin, kCarriedEvent),
        Record(walk, kWalkDeactivate, content.fightLose, kCarriedEvent),
        Record(content.levelEnd, kInvoke, content.fightLose, kCarriedEvent),
        Record(content.levelLose, kInvoke, content.fightLose, kCarriedEvent),
        Record(rewarder, kRewardResource, content.levelSuccess, kCarriedEvent),
        Record(background, kPlayBossMusic, content.bossFightStart, kCarriedEvent),
    };
    // Switched on after all the receivers exist, and within the build, so the records are in place
    // before the detector's start can raise the level start.
    wiringObject->SetActive(true);

    // Called last because the hook reads what was built above: the screens put the rage on the
    // player found through CurrentLevelScene. With no hook set, the scene is just the level.
    if (options.addToScene)
        options.addToScene(levelIndex);
}

// Layer rules belong to the physics as a whole, not to a scene, so they are set once per content
// and cover each scene. Setting them again with a new content changes nothing.
void SetUpLayers() {
    // The detector body meets chunk areas only; the combat sphere meets characters only; chunk
    // areas and characters need no notices of each other.
    for (int layer = 0; layer < 32; ++layer) {
        // Walks all 32 layers, the layer's own included, so two detectors would not notice each
        // other either. A new layer is shut out by default and needs an exception here if the
        // detector should meet it.
        if (layer != kChunkAreaLayer)
            engine::Physics::IgnoreLayerCollision(kDetectorLayer, layer);
        if (layer != kCharacterLayer)
            engine::Physics::IgnoreLayerCollision(kCloseDetectorLayer, layer);
    }
    // The player's own body does not set off chunk areas. The detector, which follows the player,
    // does that in its place.
    engine::Physics::IgnoreLayerCollision(kChunkAreaLayer, kCharacterLayer);
}

}  // namespace

// Replaces any earlier content, so references from a previous call are no longer valid. The three
// making steps run in this order because each one copies pointers from the one before, and the
// load follows when keys and start options are set.
GameContent& CreateGameContent(const LevelOptions& options) {
    delete g_Content;
    g_Content = new GameContent();
    GameContent& content = *g_Content;
    content.options = options;
    SetUpLayers();
    MakeAssets(content);
    MakeTemplates(content);
    MakeSpawnData(content);
    // Enabled at their first load, as the game loads them: stored values are read now.
    for (engine::DataAsset* asset : engine::Resources::LoadAll<engine::DataAsset>(
             std::string(engine::Resources::AssetFolder) + "/Quillmarch"))
        (void)asset;
    const std::vector<std::string>& names = LevelSceneNames();
    // The index is captured by value, since the loop variable is gone by the time a scene is
    // loaded. No scene is built here; that happens at each load.
    for (size_t i = 0; i < names.size(); ++i)
        engine::SceneManager::RegisterScene(names[i], [i] { BuildLevelScene(i); });
    return content;
}

// Null before the first CreateGameContent and again after a state reset, so a caller who may come
// that early has to check.
GameContent* CurrentContent() {
    return g_Content;
}

// Hands out the one global record, not a copy: a reference kept across a scene load shows the new
// scene's handles once it is built.
const LevelScene& CurrentLevelScene() {
    return g_Scene;
}

}  // namespace Kelm::Quillmarch::Content
