#pragma once
// Pages: full-screen regions that slide in and out under a page manager (page_manager.h), modal
// pages shown above every manager, and distinctive pages: data assets that stand for a page so
// that objects in other scenes and templates can address it.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/tween.h"
#include "engine/core/behaviour.h"
#include "engine/core/data_asset.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::UI::Paging {

class BasePage;
class DistinctivePage;
class PageManager;
class PageManagerKey;

class IPage {
  public:
    virtual ~IPage() = default;
    virtual GenericEventSystem::CustomEvent<>& OnSwitchInStart() = 0;
    virtual GenericEventSystem::CustomEvent<>& OnSwitchInEnd() = 0;
    virtual GenericEventSystem::CustomEvent<>& OnSwitchOutStart() = 0;
    virtual GenericEventSystem::CustomEvent<>& OnSwitchOutEnd() = 0;
    virtual bool IsSwitchAllowed() const = 0;
    virtual void SwitchIn() = 0;
    virtual void InstantSwitchIn() = 0;
    virtual void SwitchOut() = 0;
    // The page that does the work, or null.
    virtual BasePage* GetPage() = 0;
};

// An engine object read as a page: null when absent; InvalidCastException when it is no IPage.
IPage* AsPage(engine::Object* object);

class BasePage : public engine::Behaviour, public IPage, public GenericEventSystem::IMultipleEvent {
  public:
    // The editor's names of three fields.
    static constexpr const char* DistictiveIDFieldName = "DistictiveID";
    static constexpr const char* SwitchInStartPositionName = "SwitchInStartPosition";
    static constexpr const char* SwitchOutEndPositionName = "SwitchOutEndPosition";

    // Authored.
    engine::Ref<DistinctivePage> m_DistinctiveID;
    // If true, use it's position at the time of start switching in as the switch-in start
    // position.
    bool m_CurrentAsSwitchInStart = false;
    glm::vec2 m_SwitchInStartPosition{0.0f};
    glm::vec2 m_SwitchOutEndPosition{0.0f};
    float switchInDuration = 1.0f;
    std::optional<engine::Ease> switchInEase;  // unset: the tweens' default
    float switchOutDuration = 1.0f;
    std::optional<engine::Ease> switchOutEase;

    GenericEventSystem::CustomEvent<>& OnSwitchInStart() override { return m_OnSwitchInStart; }
    GenericEventSystem::CustomEvent<>& OnSwitchInEnd() override { return m_OnSwitchInEnd; }
    GenericEventSystem::CustomEvent<>& OnSwitchOutStart() override { return m_OnSwitchOutStart; }
    GenericEventSystem::CustomEvent<>& OnSwitchOutEnd() override { return m_OnSwitchOutEnd; }
    BasePage* GetPage() override { return this; }

    // [0] switch-in start, [1] switch-in end, [2] switch-out start, [3] switch-out end.
    void AddEvents(GenericEventSystem::EventList list) override;

    // Slides in from its start point to (0, 0) under `parent` (instant: placed at once); only
    // with the managers' key.
    void SwitchInByManager(const PageManagerKey& key, engine::Transform* parent, bool isInstant);
    // Slides out from (0, 0) to its end point; only with the managers' key.
    void SwitchOutByManager(const PageManagerKey& key);

    // Callbacks for the page's creation: called at once (dropping any collected ones) when the
    // page was created already, else collected until then.
    void AddOnAfterInitialize(const engine::Delegate<void()>& callback);
    void RemoveOnAfterInitialize(const engine::Delegate<void()>& callback);
    bool IsInitialized() const { return m_IsInitialized.Get(); }

  protected:
    BasePage() = default;
    BasePage(const BasePage&) = default;
    void Awake() override;

  private:
    void RaiseSwitchInEnd() { m_OnSwitchInEnd.Invoke(); }
    void RaiseSwitchOutEnd() { m_OnSwitchOutEnd.Invoke(); }

    GenericEventSystem::CustomEvent<> m_OnSwitchInStart;
    GenericEventSystem::CustomEvent<> m_OnSwitchInEnd;
    GenericEventSystem::CustomEvent<> m_OnSwitchOutStart;
    GenericEventSystem::CustomEvent<> m_OnSwitchOutEnd;
    engine::Transient<std::vector<engine::Delegate<void()>>> m_OnAfterInitialize;
    engine::Transient<bool> m_IsInitialized;
};

// A page under a page manager.
class Page : public BasePage {
  public:
    // Authored.
    engine::Ref<PageManager> m_Manager;
    engine::Ref<engine::Object> m_PreviousPage;  // an IPage

    PageManager* Manager() const;
    // Null when unset or when the page it stands for is no Page; InvalidCastException when the
    // object is no IPage.
    Page* PreviousPage() const;

    // The manager's rule; false without a manager.
    bool IsSwitchAllowed() const override;
    void SwitchIn() override;
    void InstantSwitchIn() override;
    // Goes back directly.
    void SwitchOut() override;
};

// A page shown above every manager, at most one at a time.
class ModalPage : public BasePage {
  public:
    // The active manager's rule; false without an active manager.
    bool IsSwitchAllowed() const override;
    void SwitchIn() override;
    void InstantSwitchIn() override;
    void SwitchOut() override;
};

// Menu "KELM/Framework/UI/Paging/DistictivePage", file name "DistictivePage". Forwards the
// linked page's four events to its own and its commands to the page.
class DistinctivePage : public engine::DataAsset,
                        public IPage,
                        public GenericEventSystem::IMultipleEvent {
  public:
    GenericEventSystem::CustomEvent<>& OnSwitchInStart() override { return m_OnSwitchInStart; }
    GenericEventSystem::CustomEvent<>& OnSwitchInEnd() override { return m_OnSwitchInEnd; }
    GenericEventSystem::CustomEvent<>& OnSwitchOutStart() override { return m_OnSwitchOutStart; }
    GenericEventSystem::CustomEvent<>& OnSwitchOutEnd() override { return m_OnSwitchOutEnd; }
    // The linked page's; false without a live one.
    bool IsSwitchAllowed() const override;
    void SwitchIn() override;
    void InstantSwitchIn() override;
    void SwitchOut() override;
    BasePage* GetPage() override { return m_LinkedPage.Get(); }
    // The same four events, in the same order.
    void AddEvents(GenericEventSystem::EventList list) override;

    BasePage* LinkedPage() const { return m_LinkedPage.Get(); }
    // Null unlinks (true). A page is refused with a warning (false) while another live page is
    // linked; a destroyed one counts as no link.
    bool LinkPage(BasePage* page);

  private:
    void ForwardInStart() { m_OnSwitchInStart.Invoke(); }
    void ForwardInEnd() { m_OnSwitchInEnd.Invoke(); }
    void ForwardOutStart() { m_OnSwitchOutStart.Invoke(); }
    void ForwardOutEnd() { m_OnSwitchOutEnd.Invoke(); }

    engine::Ref<BasePage> m_LinkedPage;
    GenericEventSystem::CustomEvent<> m_OnSwitchInStart;
    GenericEventSystem::CustomEvent<> m_OnSwitchInEnd;
    GenericEventSystem::CustomEvent<> m_OnSwitchOutStart;
    GenericEventSystem::CustomEvent<> m_OnSwitchOutEnd;
};

}  // namespace Kelm::Framework::UI::Paging
