#pragma once
// Components that raise an event or call stored actions when the engine creates, starts,
// enables, disables or updates their object, so that designers can hang behaviour on those
// moments without code.
#include <vector>

#include "engine/core/behaviour.h"
#include "framework/events/custom_event.h"
#include "framework/events/multiple_event.h"
#include "framework/wiring/registration/register_data.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

// Calls its stored actions on creation. Entries that do not name a published zero-argument
// action are skipped.
class AwakeEvent : public engine::Behaviour {
  public:
    std::vector<ActionRegisterData> m_Actions;

  protected:
    void Awake() override;
};

// [0] OnStart, raised on start (the first frame after creation).
class StartEvent : public engine::Behaviour, public IMultipleEvent {
  public:
    void AddEvents(EventList list) override;

    CustomEvent<> OnStart;

  protected:
    void Start() override;
};

// [0] OnUpdate, raised every frame.
class UpdateEvent : public engine::Behaviour, public IMultipleEvent {
  public:
    void AddEvents(EventList list) override;

    CustomEvent<> OnUpdate;

  protected:
    void Update() override;
};

}  // namespace Kelm::Framework::GenericEventSystem::Extensions

namespace Kelm::Framework::GenericEventSystem {

// Calls one list of stored actions on enable and another on disable. Entries whose object is
// gone are skipped; an entry that is not a published zero-argument action is an invalid cast.
class EnableEvent : public engine::Behaviour {
  public:
    std::vector<ActionRegisterData> m_OnEnableActions;
    std::vector<ActionRegisterData> m_OnDisableActions;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Kelm::Framework::GenericEventSystem
