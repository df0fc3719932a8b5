#pragma once
// Registerors: scene components that turn authored wiring records into live subscriptions at
// fixed moments of their own lifetime, and take them off again. Each subscription also hooks the
// action owner's destruction notice, so that a destroyed handler stops being called.
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/rc.h"
#include "engine/core/transient.h"
#include "framework/events/base_event.h"
#include "framework/events/custom_action.h"
#include "framework/events/multiple_event.h"
#include "framework/wiring/registration/event_unregisteror.h"
#include "framework/wiring/registration/register_data.h"

namespace Kelm::Framework::GenericEventSystem {

class EventRegisteror : public engine::Behaviour {
  public:
    // The authoring tool's identifier of the record array.
    static constexpr int RegistersId = 0;

    // If true register events, otherwise it won't register events anytime.
    bool m_IsActive = true;
    std::vector<RegisterData> m_Registers;

    // Subscribe every record's action to its event (nothing while inactive).
    void RegisterEvents();
    // Take every record's action off its event again, whether or not the registeror is active.
    void UnregisterEvents();

  protected:
    EventRegisteror() = default;
    EventRegisteror(const EventRegisteror&) = default;

    void RegisterEvent(IMultipleEventHandler* handler, int32_t actionIndex,
                       IMultipleEvent* publisher, int32_t eventIndex);

  private:
    using RecordOperation = void (EventRegisteror::*)(IMultipleEventHandler*, int32_t,
                                                      IMultipleEvent*, int32_t);

    // Walks the records, skipping those with an absent object; an object of the wrong kind
    // ends the walk with an invalid cast.
    void WalkRecords(RecordOperation operation);
    void UnregisterEvent(IMultipleEventHandler* handler, int32_t actionIndex,
                         IMultipleEvent* publisher, int32_t eventIndex);
    void LogRecordFailure(const char* pass, IMultipleEventHandler* handler, int32_t actionIndex,
                          IMultipleEvent* publisher, int32_t eventIndex) const;

    // The entry at a published position, or absent (logged) when the position is out of range.
    engine::Rc<BaseAction> GetActionReference(IMultipleEventHandler* handler,
                                              int32_t actionIndex) const;
    BaseEvent* GetEventReference(IMultipleEvent* publisher, int32_t eventIndex) const;

    static void ResetLists();

    // The destruction hooks this registeror subscribed, with their action owner: unregistering a
    // record takes its hook back, so enabling and disabling a registeror again and again (a
    // pooled chunk, a reloaded scene wired to a data asset's action) leaves nothing behind on
    // the owner's destruction notice.
    struct Hook {
        engine::Ref<engine::Object> handler;
        engine::Rc<EventUnregisteror> hook;
    };
    void TakeBackHook(IMultipleEventHandler* handler, BaseEvent* event, const BaseAction& action);
    engine::Transient<std::vector<Hook>> m_Hooks;

    // Scratch lists shared by every registeror and reused by every resolution. A resolution is
    // not re-entrant: a publisher's AddEvents or AddActions must not itself resolve wiring.
    static std::vector<BaseEvent*> m_EventList;
    static std::vector<engine::Rc<BaseAction>> m_ActionList;
    static const bool m_ResetRegistered;
};

// Registers on creation; never unregisters.
class AwakeeEventRegisteror : public EventRegisteror {
  public:
    AwakeeEventRegisteror() { m_IsActive = true; }

  protected:
    void Awake() override { RegisterEvents(); }
};

// Registers on creation, unregisters on destruction.
class DestroyeeEventRegisteror : public EventRegisteror {
  public:
    DestroyeeEventRegisteror() { m_IsActive = true; }

  protected:
    void Awake() override { RegisterEvents(); }
    void OnDestroy() override { UnregisterEvents(); }
};

// Registers on enable, unregisters on disable.
class EnableeEventRegisteror : public EventRegisteror {
  public:
    EnableeEventRegisteror() { m_IsActive = true; }

  protected:
    void OnEnable() override { RegisterEvents(); }
    void OnDisable() override { UnregisterEvents(); }
};

}  // namespace Kelm::Framework::GenericEventSystem
