#pragma once
// The level progress bar: where the player stands in the current chapter of the level list. A
// caption with the level number, one coloured slot per level of the chapter (passed, current,
// not yet played), the icons of this chapter and the next, a pulsing current slot, and boss or
// bonus markers pinned onto the slot of a given level.
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/tween.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/ui/ui_elements.h"
#include "framework/world/levels/level_list.h"

namespace Kelm::Framework::LevelManaging::UI {

class LevelSlot : public engine::Behaviour {
  public:
    engine::Ref<engine::Image> m_Slot;
    engine::Image* Slot() const { return m_Slot.Get(); }
};

class LevelProgressDisplayer : public engine::Behaviour {
  public:
    struct SpecialIcon {
        engine::Ref<engine::Image> icon;
        glm::vec2 offset{0.0f};  // the icon's local position on its slot
    };

    // Data
    engine::Ref<LevelList> m_Levels;
    // Icons
    engine::Ref<engine::Sprite> m_UnknownChapterIcon;
    std::vector<engine::Ref<engine::Sprite>> m_ChapterIcons;  // one per chapter index
    // UI
    engine::Ref<engine::Text> m_LevelNumberText;
    std::vector<engine::Ref<LevelSlot>> m_LevelSlots;  // at least one authored
    engine::Ref<engine::Image> m_CurrentChapterImage;
    engine::Ref<engine::Image> m_NextChapterImage;
    // Special Levels
    SpecialIcon m_BonusIcon;
    SpecialIcon m_BossIcon;
    // Colors
    engine::Color m_UnpassedLevelColor{0.0f, 0.0f, 0.0f, 0.4666667f};
    engine::Color m_PassedLevelColor{0.477679f, 1.0f, 0.07075471f, 1.0f};
    engine::Color m_CurrentLevelColor{1.0f, 0.9107641f, 0.0f, 1.0f};
    // Animations
    float m_CurrentLevelAnimationScale = 1.1f;
    float m_CurrentLevelAnimationDuration = 0.25f;
    engine::Ease m_CurrentLevelAnimationEase = engine::Ease::InOutSine;

    // Redraws everything from the level list's current position. Each redraw starts a new
    // endless pulse on the current slot (earlier ones keep running).
    void UpdateUI();
    // Pins the marker onto the slot of that level (IndexOutOfRangeException past the slots).
    void ShowBossIcon(int levelIndex);
    void ShowBonusIcon(int levelIndex);

  protected:
    void Start() override;

  private:
    void MatchSlotCount(int length);
    void ShowSpecialIcon(const SpecialIcon& special, int levelIndex);
    engine::Sprite* ChapterIcon(int chapterIndex) const;
};

}  // namespace Kelm::Framework::LevelManaging::UI
