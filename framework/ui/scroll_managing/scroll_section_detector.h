#pragma once
// Scroll sections: a scroll view's normalized position divided into sections per axis; a change
// of section is published (OnChangeSection, event 0) and, along the detected direction, focuses
// one handler per section. And a mover that follows a scroll view's motion.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "engine/ui/scroll_rect.h"
#include "framework/events/custom_event.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::UI::ScrollManaging {

class IScrollSectionFocusHandler {
  public:
    virtual ~IScrollSectionFocusHandler() = default;
    virtual void OnFocusSection(int sectionIndex) = 0;
    virtual void OnUnfocusSection() = 0;
};

enum class DetectDirection { Horizontal = 0, Vertical = 1 };

class ScrollSectionDetector : public engine::Behaviour, public GenericEventSystem::IMultipleEvent {
  public:
    // Authored; the scroll view must be set.
    engine::Ref<engine::ScrollRect> m_ScrollRect;
    // If no scroll section choose handler is set, it uses this amount for dividing sections.
    glm::ivec2 m_SectionCountFallback{1, 1};
    // If set, they are corresponded to scorll area divided to their amount vertically or
    // horizontally. (Engine objects that implement IScrollSectionFocusHandler.)
    std::vector<engine::Ref<engine::Object>> m_ChooseHandlers;
    // Determine sections should be considered horizontally or vertically. It is used for scroll
    // section choose handlers.
    DetectDirection m_DetectDirection = DetectDirection::Horizontal;

    GenericEventSystem::CustomEvent<glm::ivec2> OnChangeSection;

    // [0] OnChangeSection, without a name.
    void AddEvents(GenericEventSystem::EventList list) override;

    // The section of a normalized position among `count` sections: 0 to count - 1.
    static int GetSectionIndex(int count, float position);
    glm::ivec2 GetSectionCount() const;
    const glm::ivec2& PreviousIndex() const { return m_PreviousIndex->value; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnScroll(glm::vec2 position);
    // Throws InvalidCastException for an entry of the wrong kind.
    void HandleFocusSection(int section);

    struct SectionIndex {
        glm::ivec2 value{-1, -1};  // nothing reported yet
    };
    engine::Transient<SectionIndex> m_PreviousIndex;
};

// Scales its own object: m_FocusScale when its section is focused, else m_UnfocusScale.
class ScrollSectionScaleAction : public engine::Behaviour, public IScrollSectionFocusHandler {
  public:
    glm::vec3 m_FocusScale{1.2f, 1.2f, 1.2f};
    glm::vec3 m_UnfocusScale{1.0f, 1.0f, 1.0f};

    void OnFocusSection(int sectionIndex) override;
    void OnUnfocusSection() override;
};

class ScrollViewContentMover : public engine::Behaviour {
  public:
    // Scroll rect to track it's moving (must be set).
    engine::Ref<engine::ScrollRect> m_ScrollRect;
    // Transform to move according to scroll rect motion.
    engine::Ref<engine::Transform> m_Movable;
    // Ratio of converting scroll rect move to movable's move.
    glm::vec2 m_MoveRatio{1.0f, 1.0f};

    // Moves the movable by the change of the normalized position since the last notice (the
    // first notice only records it).
    void Move(glm::vec2 scrollNewPosition);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Transient<glm::vec2> m_ScrollPosition;
    // Never cleared: after a disable the next notice moves by the change since the last one.
    engine::Transient<bool> m_IsScrollPositionValid;
};

}  // namespace Kelm::Framework::UI::ScrollManaging
