#pragma once
// The level scene's screens: one of the start, game-play, win and lose panels at a time, the
// energy that refills over time (it pays for the rage ability) and its bar, the level number
// text, the next-level button and the enemy death counter's reset.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_elements.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/foundation/resources/int_resource.h"
#include "framework/ui/panels/ui_panel.h"
#include "framework/world/levels/infinite_level_list.h"

namespace Kelm::Quillmarch::UI {

class PanelEnabler : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    static constexpr float kFullEnergy = 100.0f;

    engine::Ref<Framework::PrimaryResourceSystem::FloatResource> m_EnergyBar;
    // Energy gained per second of game time.
    float m_AddEnergy = 0.0f;
    // Panels.
    engine::Ref<Framework::UI::UIPanel> m_StartPanel;
    engine::Ref<Framework::UI::UIPanel> m_GamePlayPanel;
    engine::Ref<Framework::UI::UIPanel> m_WinPanel;
    engine::Ref<Framework::UI::UIPanel> m_LosePanel;

    // Each shows its panel and hides the other three, always in the order start, game play,
    // win, lose.
    void ShowStartPanel();
    void ShowGamePlayPanel();
    void ShowWinPanel();
    void ShowLosePanel();
    // One frame's refill: nothing at full energy; otherwise the gain of this frame's scaled time
    // step, uncapped (the last step may pass the full mark).
    void AddEnergy();

    // [0] ShowStartPanel, [1] ShowGamePlayPanel, [2] ShowWinPanel, [3] ShowLosePanel.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  protected:
    void Start() override;
    void Update() override;

  private:
    void Show(Framework::UI::UIPanel* shown);
};

class EnergyBar : public engine::Behaviour {
  public:
    engine::Ref<Framework::PrimaryResourceSystem::FloatResource> m_Resource;
    engine::Ref<engine::Image> m_Image;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    // The fill: full above 100, else the share of 100, never below empty.
    virtual void UpdateUI(float value);

  private:
    void OnChange(float value) { UpdateUI(value); }
};

class LevelNumberDisplayer : public engine::Behaviour {
  public:
    engine::Ref<Framework::LevelManaging::InfiniteLevelList> m_Levels;
    engine::Ref<engine::Text> m_Text;
    std::string m_Format = "LEVEL {0}";

  protected:
    // Synchronises the level list with the active scene (saving it if that changed), then
    // shows the endless level number.
    void Start() override;
};

// Advances the endless list (which loads the next level's scene), then saves the counter and the
// list's position: the counter alone would leave the stored position behind until the list is
// disabled, and a stop in between would continue at the old scene with the new number.
void AdvanceAndSaveLevel(Framework::LevelManaging::InfiniteLevelList& levels);

class GoNextLevelButton : public engine::Behaviour {
  public:
    engine::Ref<engine::Button> m_Button;
    engine::Ref<Framework::LevelManaging::InfiniteLevelList> m_Levels;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    // AdvanceAndSaveLevel of the authored list.
    void OnClick();
};

class EnemyDeathResetter : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    engine::Ref<Framework::PrimaryResourceSystem::IntResource> m_EnemyDeathes;

    void ResetDeathes();

    // [0] ResetDeathes.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;
};

// `format` with every "{0}" replaced by `value`.
std::string FormatWith(const std::string& format, const std::string& value);

}  // namespace Kelm::Quillmarch::UI
