/*
 * Turns scroll positions into a section index per axis and reports only when the pair differs from
 * the last one recorded. Enabling subscribes first and then sends the current position through the
 * same OnScroll path, so a report needs no scroll to happen. Focus handlers, when called, run
 * before OnChangeSection fires. The content mover is independent of this: it keeps the last
 * position and applies differences to a transform.
 */
#include "framework/ui/scroll_managing/scroll_section_detector.h"

#include <algorithm>
#include <cmath>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/scene_object.h"

namespace Kelm::Framework::UI::ScrollManaging {

void ScrollSectionDetector::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnChangeSection);
}

int ScrollSectionDetector::GetSectionIndex(int count, float position) {
    // NaN fails both comparisons in std::clamp and would pass through, so it is mapped to the
    // start beforehand.
    if (std::isnan(position))
        position = 0.0f;
    const float clamped = std::clamp(position, 0.0f, 1.0f);
    // A position on a boundary belongs to the lower section. With count 4, 0.5 / 0.25 gives 2 and
    // so index 1, while 0.51 rounds up to 3 and gives index 2; 1.0 gives 3, the last index.
    const float ceiling = std::ceil(clamped / (1.0f / static_cast<float>(count)));
    // A count of 0 or less divides by nothing: every position is section 0.
    const int c = std::isfinite(ceiling) && ceiling > 0.0f ? static_cast<int>(ceiling) : 0;
    return c == 0 ? 0 : c - 1;
}

glm::ivec2 ScrollSectionDetector::GetSectionCount() const {
    const int handlers = static_cast<int>(m_ChooseHandlers.size());
    if (handlers == 0)
        return m_SectionCountFallback;
    // The other axis gets a single section, so its index stays 0 for every position.
    return m_DetectDirection == DetectDirection::Horizontal ? glm::ivec2(handlers, 1)
                                                            : glm::ivec2(1, handlers);
}

void ScrollSectionDetector::OnEnable() {
    m_ScrollRect->OnValueChanged().AddListener(
        engine::Bind<&ScrollSectionDetector::OnScroll>(this));
    OnScroll(m_ScrollRect->NormalizedPosition());
}

void ScrollSectionDetector::OnDisable() {
    if (engine::ScrollRect* scroll = m_ScrollRect.Get())
        scroll->OnValueChanged().RemoveListener(
            engine::Bind<&ScrollSectionDetector::OnScroll>(this));
}

void ScrollSectionDetector::OnScroll(glm::vec2 position) {
    const glm::ivec2 count = GetSectionCount();
    const glm::ivec2 index(GetSectionIndex(count.x, position.x),
                           GetSectionIndex(count.y, position.y));
    glm::ivec2& previous = m_PreviousIndex->value;
    DetectDirection changed;
    int section;
    if (index.x != previous.x) {
        changed = DetectDirection::Horizontal;
        section = index.x;
    } else if (index.y != previous.y) {
        changed = DetectDirection::Vertical;
        section = index.y;
    } else {
        return;
    }
    // Recorded before any callback runs, so a handler that scrolls the view again is compared with
    // the new index, and the same section is not reported twice.
    previous = index;
    if (changed == m_DetectDirection && !m_ChooseHandlers.empty())
        HandleFocusSection(section);
    OnChangeSection.Invoke(index);
}

void ScrollSectionDetector::HandleFocusSection(int section) {
    auto handlerAt = [&](size_t i) -> IScrollSectionFocusHandler* {
        engine::Object* entry = m_ChooseHandlers[i].Get();
        // An empty slot still counts as a section; it just has nobody to notify.
        if (entry == nullptr)
            return nullptr;
        auto* handler = dynamic_cast<IScrollSectionFocusHandler*>(entry);
        if (handler == nullptr)
            throw engine::InvalidCastException("Specified cast is not valid.");
        return handler;
    };
    const auto focused = static_cast<size_t>(section);
    if (focused < m_ChooseHandlers.size())
        if (IScrollSectionFocusHandler* handler = handlerAt(focused))
            handler->OnFocusSection(section);
    // Every other handler is told, not just the one that had focus, so OnUnfocusSection must
    // tolerate repeated calls.
    for (size_t i = 0; i < m_ChooseHandlers.size(); ++i)
        if (i != focused)
            if (IScrollSectionFocusHandler* handler = handlerAt(i))
                handler->OnUnfocusSection();
}

void ScrollSectionScaleAction::OnFocusSection(int /*sectionIndex*/) {
    GetTransform()->SetLocalScale(m_FocusScale);
}

void ScrollSectionScaleAction::OnUnfocusSection() {
    GetTransform()->SetLocalScale(m_UnfocusScale);
}

void ScrollViewContentMover::OnEnable() {
    m_ScrollRect->OnValueChanged().AddListener(engine::Bind<&ScrollViewContentMover::Move>(this));
}

void ScrollViewContentMover::OnDisable() {
    if (engine::ScrollRect* scroll = m_ScrollRect.Get())
        scroll->OnValueChanged().RemoveListener(engine::Bind<&ScrollViewContentMover::Move>(this));
}

void ScrollViewContentMover::Move(glm::vec2 scrollNewPosition) {
    engine::Transform* movable = m_Movable.Get();
    // Leaves before the position is recorded, so once a movable is set again, the next move covers
    // the whole distance since the last recorded position.
    if (movable == nullptr)
        return;
    if (!m_IsScrollPositionValid.Get()) {
        m_ScrollPosition = scrollNewPosition;
        m_IsScrollPositionValid = true;
        return;
    }
    // Scaled per axis: a move from (0, 1) to (0, 0.75) with ratio (1, 40) shifts the movable by
    // -10 in y; z is kept.
    const glm::vec2 change = (scrollNewPosition - m_ScrollPosition.Get()) * m_MoveRatio;
    movable->SetPosition(movable->Position() + glm::vec3(change.x, change.y, 0.0f));
    m_ScrollPosition = scrollNewPosition;
}

}  // namespace Kelm::Framework::UI::ScrollManaging
