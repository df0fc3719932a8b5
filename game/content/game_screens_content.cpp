#include "game/content/game_screens_content.h"

#include "engine/animation/animator.h"
#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/data/resources.h"
#include "engine/ui/canvas.h"
#include "framework/ui/actions_and_events/button_event.h"
#include "framework/wiring/extensions/scene_object_activators.h"
#include "framework/wiring/registration/event_registeror.h"
#include "game/characters/abilities/abilities_container.h"
#include "game/characters/abilities/ability_rage.h"
#include "game/characters/abilities/ability_ui.h"
#include "game/characters/animation/character_animation.h"
#include "game/ui/in_level/character_asset_health_bar.h"

namespace Kelm::Quillmarch::Content {

using Framework::GenericEventSystem::EnableeEventRegisteror;
using Framework::LevelUpgrading::NormalFormuledLevel;
using Framework::LevelUpgrading::NormalLevelResource;
using Framework::PrimaryResourceSystem::ResourceInitializeOptions;
using Framework::PrimaryResourceSystem::StartValueMode;
using Framework::PrimaryResourceSystem::UniqueID;
using Framework::UI::InstantPanel;
using Framework::UI::ActionsAndEvents::NormalButtonEvent;

namespace {

// Published positions the wiring records name.
constexpr int kInvoke = 0;              // asset events: the raise
constexpr int kCarriedEvent = 0;        // asset events: the carried event
constexpr int kClick = 0;               // button events: OnClick
constexpr int kShowGamePlay = 1;        // PanelEnabler
constexpr int kShowWin = 2;             // PanelEnabler
constexpr int kShowLose = 3;            // PanelEnabler
constexpr int kActivateAbility = 0;     // AbilityUI
constexpr int kSwitchCurrentLevel = 2;  // LevelList
constexpr int kCompleteShowing = 1;     // UIPanel events
constexpr int kActivateObject = 0;      // SceneObjectActivator
// The upgrade row the tutorial's buy stage points at; its click starts the next-level stage.
constexpr size_t kTutorialBuyRow = 0;

// Owned here and replaced by MakeScreensContent. Deleting it frees the struct alone, as the assets
// it points to are registered with engine::Resources.
ScreensContent* g_Screens = nullptr;
ScreensScene g_ScreensScene;

// The bool exists to run the registration during static initialisation. Once the callback has run,
// g_Screens stays null until MakeScreensContent is called again.
[[maybe_unused]] const bool kResetRegistered = engine::StaticState::Register("Content.Screens", [] {
    delete g_Screens;
    g_Screens = nullptr;
    g_ScreensScene = {};
});

// A subfolder of the shared /Quillmarch folder, which lets MakeScreensContent load its own assets
// without the rest.
std::string AssetPath(const std::string& name) {
    return std::string(engine::Resources::AssetFolder) + "/Quillmarch/Screens/" + name;
}

// The active flag is applied before the parent and the component are attached, so a caller passing
// false can add more components and fill their fields before any of them wakes.
engine::RectTransform* Rect(const std::string& name, engine::Transform* parent, glm::vec2 centre,
                            glm::vec2 size, bool active = true) {
    engine::SceneObject* object = engine::SceneObject::Create(name);
    object->SetActive(active);
    object->GetTransform()->SetParent(parent, false);
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(centre);
    return rect;
}

engine::Text* Label(const std::string& name, engine::Transform* parent, glm::vec2 centre) {
    auto* text =
        Rect(name, parent, centre, {300, 60})->GetSceneObject()->AddComponent<engine::Text>();
    // Lets taps through to what lies beneath, such as the Buy button under its price label.
    text->SetRaycastTarget(false);
    return text;
}

engine::Button* MakeButton(const std::string& name, engine::Transform* parent, glm::vec2 centre,
                           glm::vec2 size) {
    engine::SceneObject* object = Rect(name, parent, centre, size)->GetSceneObject();
    // Left as a raycast target, unlike the labels, the energy bar and the gray layer: this image
    // is what a tap on the button lands on.
    auto* image = object->AddComponent<engine::Image>();
    auto* button = object->AddComponent<engine::Button>();
    button->m_TargetGraphic = image;
    return button;
}

// Returns the component whose click event the wiring records use. The object is off while it is
// added, so m_Button is set before it is enabled. The object ends up active whatever it was
// before, so anything else on it must have its fields by then.
NormalButtonEvent* ClickEvent(engine::Button* button) {
    engine::SceneObject* object = button->GetSceneObject();
    object->SetActive(false);
    auto* click = object->AddComponent<NormalButtonEvent>();
    click->m_Button = button;
    object->SetActive(true);
    return click;
}

// A full-screen panel of its own object. Only a shown panel is authored active: a panel shows
// itself when it is enabled, and one that never showed has nothing to hide (the scene wakes its
// objects after it is built, so hiding them during the build would not hold).
InstantPanel* Panel(const std::string& name, engine::Transform* canvas, bool shown) {
    // Made inactive: a panel shows itself when enabled, which needs its object set.
    engine::RectTransform* rect = Rect(name, canvas, {0, 0}, {0, 0}, false);
    rect->Stretch();
    auto* panel = rect->GetSceneObject()->AddComponent<InstantPanel>();
    panel->m_Panel = rect->GetSceneObject();
    rect->GetSceneObject()->SetActive(shown);
    return panel;
}

// Gives each stat a price of its own for the win screen: a saved plain level combined with the
// formula asset of the shared price. Since both prices point to one formula, tuning it changes
// both. The shared prices must have been made first.
void MakeScreensContent(GameContent& content) {
    delete g_Screens;
    g_Screens = new ScreensContent();
    // Same order as kUpgradeNames, because one index picks both the name and the price.
    const std::array<LevelUpgrading::LevelBasedFormuledLevel*, 3> prices = {
        content.attackPrice, content.healthPrice, content.abilityPrice};
    for (size_t i = 0; i < 3; ++i) {
        const std::string name = kUpgradeNames[i];
        auto* level =
            engine::Resources::RegisterAsset<NormalLevelResource>(AssetPath("PriceLevels/" + name));
        // The first key is attack-price-level, distinct from the attack-level key of the stat, so
        // the two levels are stored apart.
        level->m_Key = UniqueID(name + "-price-level");
        level->m_InitializeOptions =
            ResourceInitializeOptions(StartValueMode::SavedValue, true, false);
        auto* price =
            engine::Resources::RegisterAsset<NormalFormuledLevel>(AssetPath("Prices/" + name));
        price->m_Level = level;
        price->m_Formula = prices[i]->m_Formula;
        g_Screens->priceLevels[i] = level;
        g_Screens->prices[i] = price;
    }
    g_Screens->rage = engine::Resources::RegisterAsset<AbilityManaging::AbilityAsset>(
        AssetPath("Links/RageAbility"));
    // The load pass in CreateGameContent ran before these assets were registered, so they need
    // this second one to be enabled and to read their stored values. The cast merely silences the
    // unused variable.
    for (engine::DataAsset* asset : engine::Resources::LoadAll<engine::DataAsset>(
             std::string(engine::Resources::AssetFolder) + "/Quillmarch/Screens"))
        (void)asset;
}

// The rage on the player: the task, the ability paying for it from the energy, its link and the
// container that binds it to the player.
void AddRage(GameContent& content, Character* player) {
    engine::SceneObject* object = engine::SceneObject::Create("Rage");
    // Off until the four components refer to each other and to the player; it is switched on as
    // the last step.
    object->SetActive(false);
    object->GetTransform()->SetParent(player->GetTransform(), false);
    auto* rage = object->AddComponent<AbilityManaging::Abilities::AbilityRage>();
    rage->m_AbilityTime = 4;
    rage->m_PowerAbilityFactor = 2;
    auto* ability = object->AddComponent<AbilityManaging::Ability>();
    ability->m_CharacterTask = rage;
    ability->m_CoolDownDuration = 6;
    // The whole bar is the price of one use. At the refill of 8 a second set in BuildScreens, an
    // empty bar needs 12.5 s, so energy and cool-down both limit how often the rage comes.
    ability->m_RequiredEnergy = 100;
    ability->m_EnergyBar = content.energy;
    auto* link = object->AddComponent<AbilityManaging::AbilityLink>();
    link->m_Ability = ability;
    // The rage button is given the same asset, which is how the interface reaches this ability
    // without a pointer to it.
    link->m_Asset = g_Screens->rage;
    auto* container = object->AddComponent<AbilityManaging::AbilitiesContainer>();
    container->m_Character = player;
    container->m_Abilities = {ability};
    object->SetActive(true);
}

void BuildScreens(size_t /*levelIndex*/) {
    GameContent& content = *CurrentContent();
    ScreensScene& scene = g_ScreensScene;
    scene = {};
    AddRage(content, CurrentLevelScene().player.Get());

    engine::SceneObject* canvasObject = engine::SceneObject::Create("Screens");
    canvasObject->AddComponent<engine::RectTransform>();
    canvasObject->AddComponent<engine::Canvas>();
    engine::Canvas::ForceUpdateCanvases();
    engine::Transform* canvas = canvasObject->GetTransform();

    // The panels and their enabler, made inactive so that its fields are set before it wakes.
    engine::SceneObject* panelsObject = engine::SceneObject::Create("Panels");
    panelsObject->SetActive(false);
    auto* panels = panelsObject->AddComponent<UI::PanelEnabler>();
    panels->m_EnergyBar = content.energy;
    panels->m_AddEnergy = 8;  // full again in 12.5 s
    InstantPanel* start = Panel("StartPanel", canvas, true);
    InstantPanel* gamePlay = Panel("GamePlayPanel", canvas, false);
    InstantPanel* win = Panel("WinPanel", canvas, false);
    InstantPanel* lose = Panel("LosePanel", canvas, false);
    panels->m_StartPanel = start;
    panels->m_GamePlayPanel = gamePlay;
    panels->m_WinPanel = win;
    panels->m_LosePanel = lose;
    scene.panels = panels;
    scene.startPanel = start;
    scene.gamePlayPanel = gamePlay;
    scene.winPanel = win;
    scene.losePanel = lose;

    // Start: the play button.
    scene.play = MakeButton("Play", start->GetTransform(), {0, -500}, {600, 200});
    NormalButtonEvent* playClick = ClickEvent(scene.play.Get());

    // Game play: energy, level number, rage.
    engine::SceneObject* energyObject =
        Rect("Energy", gamePlay->GetTransform(), {0, 860}, {600, 40}, false)->GetSceneObject();
    auto* fill = energyObject->AddComponent<engine::Image>();
    fill->SetType(engine::ImageType::Filled);
    fill->SetRaycastTarget(false);
    auto* energyBar = energyObject->AddComponent<UI::EnergyBar>();
    energyBar->m_Resource = content.energy;
    energyBar->m_Image = fill;
    energyObject->SetActive(true);
    scene.energyFill = fill;

    engine::Text* levelText = Label("LevelNumber", gamePlay->GetTransform(), {0, 780});
    engine::SceneObject* levelObject = levelText->GetSceneObject();
    levelObject->SetActive(false);
    auto* levelNumber = levelObject->AddComponent<UI::LevelNumberDisplayer>();
    levelNumber->m_Levels = content.infiniteLevels;
    levelNumber->m_Text = levelText;
    levelObject->SetActive(true);
    scene.levelText = levelText;

    // The boss's health bar: woken by the boss fight's start, when the boss is alive to follow.
    engine::SceneObject* bossBarObject =
        Rect("BossHealth", gamePlay->GetTransform(), {0, 700}, {600, 30}, false)->GetSceneObject();
    auto* bossSlider = bossBarObject->AddComponent<engine::Slider>();
    auto* bossBar = bossBarObject->AddComponent<UI::InLevel::CharacterAssetHealthBar>();
    bossBar->m_Character = content.bossCharacter;
    bossBar->m_HealthBar = bossSlider;
    auto* bossBarActivator =
        bossBarObject
            ->AddComponent<Framework::GenericEventSystem::Extensions::SceneObjectActivator>();
    scene.bossHealth = bossBar;

    scene.rage = MakeButton("Rage", gamePlay->GetTransform(), {380, -780}, {220, 220});
    engine::SceneObject* gray =
        Rect("Gray", scene.rage->GetTransform(), {0, 0}, {220, 220})->GetSceneObject();
    auto* grayImage = gray->AddComponent<engine::Image>();
    grayImage->SetRaycastTarget(false);
    scene.rageGray = grayImage;
    engine::SceneObject* rageObject = scene.rage->GetSceneObject();
    rageObject->SetActive(false);
    auto* abilityUI = rageObject->AddComponent<AbilityManaging::AbilityUI>();
    abilityUI->m_AssetLink = g_Screens->rage;
    abilityUI->m_EnergyBar = content.energy;
    abilityUI->m_LayerGray = grayImage;
    rageObject->SetActive(true);
    NormalButtonEvent* rageClick = ClickEvent(scene.rage.Get());

    // Win: the upgrade rows and the next level.
    const std::array<LevelUpgrading::LevelBasedFormuledLevel*, 3> stats = {
        content.attackStat, content.healthStat, content.abilityStat};
    std::array<NormalButtonEvent*, 3> buyClicks{};
    for (size_t i = 0; i < 3; ++i) {
        const float y = 300.0f - 220.0f * static_cast<float>(i);
        const std::string name = kUpgradeNames[i];
        engine::Transform* row =
            Rect("Upgrade " + name, win->GetTransform(), {0, y}, {1000, 200})->GetTransform();
        engine::Button* buy = MakeButton("Buy", row, {350, 0}, {240, 160});
        NormalButtonEvent* click = ClickEvent(buy);
        buyClicks[i] = click;
        engine::SceneObject* rowObject = row->GetSceneObject();
        rowObject->SetActive(false);
        auto* item = rowObject->AddComponent<UI::PlayerUpgrading::UpgradeItem>();
        item->m_Level = stats[i];
        item->m_PriceLevel = g_Screens->prices[i];
        item->m_Coin = content.coins;
        item->m_Button = click;
        item->m_LevelText.text = Label("Level", row, {-350, 40});
        item->m_LevelText.format = "LV {0}";
        item->m_LevelValueText.text = Label("Value", row, {-350, -40});
        item->m_UpgradeText.text = Label("Gain", row, {0, -40});
        item->m_UpgradeText.format = "+{0}";
        item->m_PriceText.text = Label("Price", buy->GetTransform(), {0, 0});
        rowObject->SetActive(true);
        scene.buy[i] = buy;
        scene.upgrades[i] = item;
        scene.priceTexts[i] = item->m_PriceText.text;
    }
    scene.next = MakeButton("Next", win->GetTransform(), {0, -600}, {600, 200});
    {
        engine::SceneObject* object = scene.next->GetSceneObject();
        object->SetActive(false);
        auto* go = object->AddComponent<UI::GoNextLevelButton>();
        go->m_Button = scene.next;
        go->m_Levels = content.infiniteLevels;
        object->SetActive(true);
    }

    // Lose: the same level again.
    scene.retry = MakeButton("Retry", lose->GetTransform(), {0, -600}, {600, 200});
    NormalButtonEvent* retryClick = ClickEvent(scene.retry.Get());

    // The tutorial, over everything. The blocker is also the area whose tap ends a stage, and a
    // stage takes that tap from its start on, also while its pointer waits to show: so the
    // blocker covers the screen from each stage's start, not only once the pointer shows (a tap
    // that reached the real button first would leave the stage waiting, and its pointer and
    // blocker would come up later over the next screen). The manager hides it when a stage ends.
    // Only a scene whose tutorial runs has it up at the start and the records that bring it
    // back for the later stages.
    const bool tutorialRuns = !Tutorial::TutorialManager::IsDoneStored(*content.tutorialDone);
    engine::RectTransform* blocker = Rect("ClickBlocker", canvas, {0, 0}, {0, 0});
    blocker->Stretch();
    blocker->GetSceneObject()->AddComponent<engine::Image>();
    auto* clickArea = blocker->GetSceneObject()->AddComponent<engine::Button>();
    auto* blockerActivator =
        blocker->GetSceneObject()
            ->AddComponent<Framework::GenericEventSystem::Extensions::SceneObjectActivator>();
    engine::RectTransform* pointer = Rect("Pointer", canvas, {0, 0}, {90, 90});
    pointer->GetSceneObject()->AddComponent<engine::Image>()->SetRaycastTarget(false);
    blocker->GetSceneObject()->SetActive(tutorialRuns);
    pointer->GetSceneObject()->SetActive(false);
    engine::SceneObject* tutorialObject = engine::SceneObject::Create("Tutorial");
    tutorialObject->SetActive(false);
    auto* tutorial = tutorialObject->AddComponent<Tutorial::TutorialManager>();
    tutorial->m_Pointer = pointer;
    tutorial->m_ClickBlocker = blocker;
    tutorial->m_ClickArea = clickArea;
    tutorial->m_IsDone_Tutorial = content.tutorialDone;
    tutorial->m_OnLevel_End = content.levelEnd;
    using Stage = Tutorial::TutorialManager::TutorialStage;
    Stage playStage;
    playStage.delay = 0.5f;
    playStage.button = scene.play;
    playStage.buttonOffset = {60, -80};
    Stage buyStage;
    buyStage.startEvent = {engine::Ref<engine::Object>(win), kCompleteShowing};
    buyStage.delay = 0.5f;
    buyStage.button = scene.buy[kTutorialBuyRow];
    buyStage.buttonOffset = {40, -60};
    Stage nextStage;
    nextStage.delay = 0.3f;
    nextStage.button = scene.next;
    nextStage.buttonOffset = {60, -80};
    nextStage.disableButtonFromBegining = true;
    tutorial->m_Stages = {playStage, buyStage, nextStage};
    scene.tutorial = tutorial;
    scene.pointer = pointer;
    scene.clickBlocker = blocker;

    // The screens' wiring (of two records on one event the later runs first).
    engine::SceneObject* wiringObject = engine::SceneObject::Create("ScreensWiring");
    wiringObject->SetActive(false);
    auto* wiring = wiringObject->AddComponent<EnableeEventRegisteror>();
    wiring->m_Registers = {
        Record(content.levelStart, kInvoke, playClick, kClick),
        Record(panels, kShowGamePlay, playClick, kClick),
        Record(panels, kShowWin, content.levelSuccess, kCarriedEvent),
        Record(panels, kShowLose, content.levelLose, kCarriedEvent),
        Record(abilityUI, kActivateAbility, rageClick, kClick),
        Record(bossBarActivator, kActivateObject, content.bossFightStart, kCarriedEvent),
        Record(content.levels, kSwitchCurrentLevel, retryClick, kClick),
    };
    if (tutorialRuns) {
        // The buy stage starts with the win screen; the next-level stage when the buy stage's
        // click is performed.
        wiring->m_Registers.push_back(
            Record(blockerActivator, kActivateObject, win, kCompleteShowing));
        wiring->m_Registers.push_back(
            Record(blockerActivator, kActivateObject, buyClicks[kTutorialBuyRow], kClick));
    }
    wiringObject->SetActive(true);
    panelsObject->SetActive(true);
    panels->ShowStartPanel();
    tutorialObject->SetActive(true);
}

}  // namespace

// Overrides three options and keeps the caller's others, such as room count and player setup.
LevelOptions GameLevelOptions(LevelOptions options) {
    options.advanceOnWin = false;
    // Drops the record that raises the level start from the detector, leaving the play click to
    // raise it.
    options.startOnTap = true;
    options.addToScene = &BuildScreens;
    return options;
}

// The order matters: the price assets take their formulas from the shared content. Scenes are
// merely registered at this point, so load none before this returns.
GameContent& CreateGameWithScreens(LevelOptions options) {
    GameContent& content = CreateGameContent(GameLevelOptions(std::move(options)));
    MakeScreensContent(content);
    return content;
}

// Call only after CreateGameWithScreens: the pointer is dereferenced without a check.
const ScreensContent& CurrentScreensContent() {
    return *g_Screens;
}

// The reference stays the same across levels while its handles are replaced, so copy a handle to
// hold on to one scene's object.
const ScreensScene& CurrentScreens() {
    return g_ScreensScene;
}

}  // namespace Kelm::Quillmarch::Content
