#pragma once
// Scene components over the collector's notifications: one filters them to a single resource,
// the other blocks input while icons fly.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/ui_elements.h"
#include "framework/events/custom_event.h"
#include "framework/events/multiple_event.h"
#include "framework/ui/resource_collecting/resource_collector.h"

namespace Kelm::Framework::UI::ResourceCollecting {

class ResourceCollectingEvents : public engine::Behaviour,
                                 public GenericEventSystem::IMultipleEvent {
  public:
    // Authored; the collector must be set.
    engine::Ref<ResourceCollector> m_ResourceCollector;
    // Resource which events for that resource is filtered.
    engine::Ref<IntResource> m_Resource;

    GenericEventSystem::CustomEvent<> OnStartCollecting;
    // The notification's amount.
    GenericEventSystem::CustomEvent<int> OnReachFirstResource;
    GenericEventSystem::CustomEvent<int> OnReachEachResource;
    GenericEventSystem::CustomEvent<int> OnReachLastResource;

    // [0] OnStartCollecting, [1] OnReachFirstResource, [2] OnReachEachResource,
    // [3] OnReachLastResource.
    void AddEvents(GenericEventSystem::EventList list) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void StartCollecting(IntResource* resource);
    void ReachFirst(IntResource* resource, int value, int amount);
    void ReachAny(IntResource* resource, int value, int amount);
    void ReachLast(IntResource* resource, int value, int amount);
};

// Enables the block when icons start flying and disables it when the last one arrives, for
// every resource.
class ResourceCollectorBlock : public engine::Behaviour {
  public:
    engine::Ref<ResourceCollector> m_ResourceCollector;
    // A UI graphic that catches input while enabled.
    engine::Ref<engine::Graphic> m_Block;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Block(IntResource* resource);
    void Unblock(IntResource* resource, int value, int amount);
};

}  // namespace Kelm::Framework::UI::ResourceCollecting
