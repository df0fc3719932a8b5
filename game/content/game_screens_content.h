#pragma once
// The level scene's screens as a designer lays them out: the start screen's play button, the
// game-play screen (energy bar, level number, the rage button), the win screen with the
// upgrade rows and the next-level button, the lose screen with the retry button, the tutorial
// over them, and the rage ability on the player. Built into every level scene of the shared
// content; the program and its tests drive them through taps.
#include <array>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_elements.h"
#include "framework/foundation/levels/formuled_level.h"
#include "framework/foundation/levels/level_resource.h"
#include "framework/ui/panels/ui_panel.h"
#include "game/characters/abilities/ability.h"
#include "game/content/level_content.h"
#include "game/level_run/tutorial/tutorial_manager.h"
#include "game/ui/in_level/character_asset_health_bar.h"
#include "game/ui/player_upgrading/upgrade_item.h"
#include "game/ui/screens/game_screens.h"

namespace Kelm::Quillmarch::Content {

// The three upgrade stats, in the order of their rows.
enum class UpgradeStat { Attack = 0, Health = 1, Ability = 2 };
constexpr std::array<const char*, 3> kUpgradeNames = {"attack", "health", "ability"};

// The price levels (each stat's price follows a plain level of its own, bought with it).
struct ScreensContent {
    std::array<Framework::LevelUpgrading::NormalLevelResource*, 3> priceLevels{};
    std::array<Framework::LevelUpgrading::NormalFormuledLevel*, 3> prices{};
    AbilityManaging::AbilityAsset* rage = nullptr;
};

// The screens of the loaded level scene (handles: absent once it is unloaded).
struct ScreensScene {
    engine::Ref<UI::PanelEnabler> panels;
    engine::Ref<Framework::UI::UIPanel> startPanel, gamePlayPanel, winPanel, losePanel;
    engine::Ref<engine::Button> play, next, retry, rage;
    std::array<engine::Ref<engine::Button>, 3> buy;
    std::array<engine::Ref<UI::PlayerUpgrading::UpgradeItem>, 3> upgrades;
    std::array<engine::Ref<engine::Text>, 3> priceTexts;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Image> energyFill;
    engine::Ref<engine::Image> rageGray;  // shown while the rage cannot be used
    engine::Ref<UI::InLevel::CharacterAssetHealthBar> bossHealth;  // inactive until the boss fight
    engine::Ref<Tutorial::TutorialManager> tutorial;
    engine::Ref<engine::RectTransform> pointer;
    // The tutorial's blocker, also the area whose tap ends a stage.
    engine::Ref<engine::RectTransform> clickBlocker;
};

// Level options for the game with its screens: the level starts from the play button and the
// next level from the win screen's button.
LevelOptions GameLevelOptions(LevelOptions options = {});
// Makes the shared content with the screens built into each level scene.
GameContent& CreateGameWithScreens(LevelOptions options = {});
const ScreensContent& CurrentScreensContent();
const ScreensScene& CurrentScreens();

}  // namespace Kelm::Quillmarch::Content
