/*
 * Draws the player's place in the current chapter from the level list and keeps no progress of its
 * own. Start syncs the list before the first draw. A redraw reads the positions, makes the slot
 * count fit the chapter, and only then colours the slots, sets the icons and starts the pulse,
 * since those steps index the slots. Markers are pinned by position within the chapter, so the
 * slots must be matched first.
 */
#include "framework/ui/level_progress/level_progress_displayer.h"

#include <fmt/format.h>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"

namespace Kelm::Framework::LevelManaging::UI {

void LevelProgressDisplayer::Start() {
    LevelSwitchUtility::SyncAndSave(*m_Levels);
    UpdateUI();
}

void LevelProgressDisplayer::MatchSlotCount(int length) {
    const auto wanted = static_cast<size_t>(std::max(0, length));
    // Unset and destroyed entries go first, because they would distort the count and the loops
    // below dereference the last entry.
    std::erase_if(m_LevelSlots, [](const engine::Ref<LevelSlot>& slot) { return !slot; });
    while (m_LevelSlots.size() > wanted) {
        engine::Destroy(m_LevelSlots.back()->GetSceneObject());
        m_LevelSlots.pop_back();
    }
    // New slots are copies of an existing one, so with none left the bar stays empty. A length of
    // 0 needs none and logs nothing.
    if (m_LevelSlots.size() < wanted && m_LevelSlots.empty()) {
        engine::Log::Error(fmt::format("{0}: there is no level slot to copy for the {1} levels of "
                                       "the chapter.",
                                       engine::ToText(this), length),
                           this);
        return;
    }
    while (m_LevelSlots.size() < wanted) {
        // With 3 slots and a length of 5 this runs twice; the second pass copies the first copy,
        // under the same parent.
        LevelSlot* last = m_LevelSlots.back().Get();
        engine::Transform* parent = last->GetTransform()->Parent();
        m_LevelSlots.emplace_back(engine::Instantiate(last, parent, true));
    }
}

// With 3 icons, index 2 gives the last one, while 3 and -1 give the unknown icon. UpdateUI can
// therefore ask for chapter + 1 without a range check.
engine::Sprite* LevelProgressDisplayer::ChapterIcon(int chapterIndex) const {
    if (chapterIndex >= 0 && static_cast<size_t>(chapterIndex) < m_ChapterIcons.size())
        return m_ChapterIcons[static_cast<size_t>(chapterIndex)].Get();
    return m_UnknownChapterIcon.Get();
}

void LevelProgressDisplayer::UpdateUI() {
    LevelList& levels = *m_Levels;
    const int index = levels.CurrentLevelIndex();
    const int current = levels.CurrentChapterLevelIndex();
    MatchSlotCount(levels.CurrentChapterLength());

    m_LevelNumberText->SetText("Level " + engine::ToText(index + 1));

    for (size_t i = 0; i < m_LevelSlots.size(); ++i) {
        LevelSlot* slot = m_LevelSlots[i].Get();
        slot->GetSceneObject()->SetActive(true);
        const int position = static_cast<int>(i);
        // With current = 2 and five slots, 0 and 1 are passed, 2 is current, 3 and 4 are unpassed.
        const engine::Color& color = position < current    ? m_PassedLevelColor
                                     : position == current ? m_CurrentLevelColor
                                                           : m_UnpassedLevelColor;
        slot->m_Slot->SetColor(color);
    }

    const int chapter = levels.GetChapterIndex(index);
    m_CurrentChapterImage->SetSprite(ChapterIcon(chapter));
    m_NextChapterImage->SetSprite(ChapterIcon(chapter + 1));

    if (current >= 0 && static_cast<size_t>(current) < m_LevelSlots.size()) {
        engine::Tween::ScaleY(m_LevelSlots[static_cast<size_t>(current)]->GetTransform(),
                              m_CurrentLevelAnimationScale, m_CurrentLevelAnimationDuration)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetEase(m_CurrentLevelAnimationEase);
    }
}

void LevelProgressDisplayer::ShowSpecialIcon(const SpecialIcon& special, int levelIndex) {
    const int slotIndex = m_Levels->GetChapterLevelIndex(levelIndex);
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= m_LevelSlots.size())
        throw engine::IndexOutOfRangeException("Index was outside the bounds of the array.");
    engine::Transform* icon = special.icon->GetTransform();
    // The icon itself is moved, not copied, so a second call takes it off its former slot. The
    // parent is set first because the offset is local to the slot.
    icon->SetParent(m_LevelSlots[static_cast<size_t>(slotIndex)]->GetTransform(), true);
    icon->SetLocalPosition({special.offset.x, special.offset.y, 0.0f});
    special.icon->GetSceneObject()->SetActive(true);
}

void LevelProgressDisplayer::ShowBossIcon(int levelIndex) {
    ShowSpecialIcon(m_BossIcon, levelIndex);
}

void LevelProgressDisplayer::ShowBonusIcon(int levelIndex) {
    ShowSpecialIcon(m_BonusIcon, levelIndex);
}

}  // namespace Kelm::Framework::LevelManaging::UI
