#pragma once
// One row of the upgrade screen: a player stat (attack, health, ability) whose next upgrade level
// is bought with coins. It shows the stat's level, the price, the stat's value and the gain of
// the next level.
#include <string>

#include "engine/core/object.h"
#include "engine/ui/ui_elements.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/foundation/levels/formuled_level.h"
#include "framework/foundation/resources/int_resource.h"
#include "framework/ui/actions_and_events/button_event.h"
#include "game/level_run/upgrading/level_based_level_resource.h"

namespace Kelm::Quillmarch::UI::PlayerUpgrading {

class UpgradeItem : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    struct TextData {
        engine::Ref<engine::Text> text;  // may be absent: nothing is shown then
        bool isInteger = true;
        int floatPrecision = 1;  // 0..9
        bool useHugeFormat = false;
        std::string format = "{0}";

        // The value's text as this record shows it. As an integer, NaN counts as 0 and a value
        // past the int range as its nearest end.
        std::string Format(float value) const;
        void Show(float value) const;
    };

    // Data.
    engine::Ref<LevelUpgrading::LevelBasedFormuledLevel> m_Level;
    engine::Ref<Framework::LevelUpgrading::NormalFormuledLevel> m_PriceLevel;
    engine::Ref<Framework::PrimaryResourceSystem::IntResource> m_Coin;
    engine::Ref<Framework::UI::ActionsAndEvents::BaseButtonEvent> m_Button;
    // UI.
    TextData m_LevelText;
    TextData m_PriceText;
    TextData m_LevelValueText;
    TextData m_UpgradeText;

    Framework::GenericEventSystem::CustomEvent<> OnUpgradeSucceeded;
    Framework::GenericEventSystem::CustomEvent<> OnUpgradeFailed;

    // The price formula at its level, cut to an integer; past the int range its nearest end, and
    // the largest int when the formula gives no number (it cannot be paid).
    int Price() const;
    // Buys the next level when the coins cover the price (compared exactly, also past the int
    // range): coins, then the price level, then the stat level are changed and saved in that
    // order. Otherwise nothing changes and OnUpgradeFailed is raised.
    void Purchase();
    // Every text read afresh.
    void Refresh();

    // [0] OnUpgradeSucceeded, [1] OnUpgradeFailed.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnLevelChange(int) { Refresh(); }
    // The formula's value cut to a whole number, exact beyond the int range; NaN stays NaN.
    double WholePrice() const;
    LevelUpgrading::LevelBasedLevelResource& StatLevel() const;
};

}  // namespace Kelm::Quillmarch::UI::PlayerUpgrading
