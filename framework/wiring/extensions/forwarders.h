#pragma once
// Forwarders: actions that raise an event of their own, so that one wired call can fan out to
// many listeners, scale a value on the way, or travel through a shared data asset.
#include "engine/core/data_asset.h"
#include "framework/events/custom_event.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

// [0] Do raises [0] OnDone.
class EventForwarder : public EventableBehaviour {
  public:
    void AddEvents(EventList list) override;
    void AddActions(ActionList list) override;

    void Do() { OnDone.Invoke(); }

  private:
    CustomEvent<> OnDone;
};

// [0] Forward(value) raises [0] OnForward with m_Multiply times the value.
class FloatMultiplierForwarder : public EventableBehaviour {
  public:
    void AddEvents(EventList list) override;
    void AddActions(ActionList list) override;

    void Forward(float value) { OnForward.Invoke(m_Multiply * value); }

    float m_Multiply = 1;

    CustomEvent<float> OnForward;
};

// A bool event carried by a data asset, so that scene objects and templates that refer to the
// asset meet through it: [0] RaiseEvent(value) raises [0] m_Event with the value.
// Menu "KELM/Framework/GenericEventSystem/Primary/BoolEvent", file name "BoolEvent". The
// destruction notice is sent when the asset is disabled and when it is destroyed.
class BoolEvent : public engine::DataAsset, public IMultipleEventHandler, public IMultipleEvent {
  public:
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }
    void AddEvents(EventList list) override;

    void RaiseEvent(bool value) { m_Event.Invoke(value); }

    CustomEvent<bool> m_Event;

  protected:
    void OnDisable() override { m_OnDestroy.Fire(this); }
    void OnDestroy() override { m_OnDestroy.Fire(this); }

  private:
    DestroyNotice m_OnDestroy;
};

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
