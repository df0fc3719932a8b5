#pragma once
// The flying resource-collect effect: a gain of an integer resource shown as a burst of icons
// around a point of the screen or of the world that fly to the resource's meter. Callers hear
// the first arrival, each arrival (with the value before that icon's share and the share) and
// the last one; the shares add up to the whole gain.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/data_asset.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/rc.h"
#include "engine/core/scene.h"
#include "engine/ui/rect_transform.h"
#include "framework/events/custom_event.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/links/built_in_links.h"
#include "framework/foundation/pools/object_pool.h"
#include "framework/foundation/resources/int_resource.h"
#include "framework/ui/resource_collecting/flying_resource.h"

namespace Kelm::Framework::UI::ResourceCollecting {

using ::Kelm::Framework::PrimaryResourceSystem::IntResource;
// (resource, a resource value, an amount)
using ReachCallback = engine::Delegate<void(IntResource*, int, int)>;

struct ResourceFlyInfo {
    // The resource to assign flying information to.
    engine::Ref<IntResource> m_Resource;
    // Object which flies to the corresponding meter.
    engine::Ref<FlyingResource> m_Flier;
    // Amount of resource to be shown in one flying resource (at least 1).
    int m_CollectUnit = 1;
    // Transform asset corresponding to the resource meter transform in the UI which flyint
    // resources will be moved to.
    engine::Ref<ComponentAssetLinking::TransformAssetLink> m_Meter;
};

struct CollectHandlerPool;

// The bookkeeping of one collect in flight; pooled.
class CollectResourceEventHandler : public engine::RcObject {
  public:
    using Pool = CollectHandlerPool;

    engine::MulticastDelegate<void(IntResource*, int, int)> OnReachFirstFlier;
    engine::MulticastDelegate<void(IntResource*, int, int)> OnReachAnyFlier;
    engine::MulticastDelegate<void(IntResource*, int, int)> OnReachLastFlier;

    void Reset(const ResourceFlyInfo& resourceInfo, int flierCount, int resourceInitial,
               int resourceIncrease, Pool* pool);
    // One icon arrived: the first also reports the whole gain as first; every one reports the
    // value before its share and the share; the last one takes what is left, reports the whole
    // gain as last, then the handler clears its callbacks and returns to its pool. Shares never
    // go below 0 and always add up to the gain, whatever the icon count.
    void HandleReachCoin();

    int ReachedFliers() const { return m_ReachedFliers; }

  private:
    ResourceFlyInfo m_ResourceInfo;
    int m_FlierCount = 0;
    int m_ResourceInitial = 0;
    int m_ResourceIncrease = 0;
    Pool* m_Pool = nullptr;
    int m_ReachedFliers = 0;
    bool m_FirstFlierReached = false;
};

// The handlers' pool (a named type, so the handler can refer to it before it is complete).
struct CollectHandlerPool : ObjectPooling::ObjectPool<CollectResourceEventHandler> {
    using ObjectPool::ObjectPool;
};

// Menu "KELM/Framework/UI/ResourceCollecting/ResourceCollector", file name "ResourceCollector".
class ResourceCollector : public engine::DataAsset, public GenericEventSystem::IMultipleEvent {
  public:
    static constexpr float DefaultMinCollectDuration = 1.0f;
    static constexpr float DefaultMaxCollectDuration = 3.0f;

    // Authored.
    std::vector<ResourceFlyInfo> m_FlyingResources;
    // Max view port distance to the chosen position which the flying resources can spawn.
    float m_MaxDistanceRangeToCenter = 0.07f;
    // Min view port distance to the chosen position which the flying resources can spawn.
    float m_MinDistanceRangeToCenter = 0.03f;
    // Max delay for start flying for each flying resource.
    float m_MaxFlyDelay = 2.0f;
    // Default view port x / y position for spawning flying resources.
    float m_DefaultSpawnX = 0.5f;
    float m_DefaultSpawnY = 0.5f;
    engine::Ref<engine::RectTransform> m_FliersParentTemplate;

    GenericEventSystem::CustomEvent<IntResource*> OnStartCollecting;
    GenericEventSystem::CustomEvent<IntResource*, int, int> OnReachFirstFlier;
    GenericEventSystem::CustomEvent<IntResource*, int, int> OnReachAnyFlier;
    GenericEventSystem::CustomEvent<IntResource*, int, int> OnReachLastFlier;

    // [0] OnStartCollecting, [1] OnReachFirstFlier, [2] OnReachAnyFlier, [3] OnReachLastFlier.
    void AddEvents(GenericEventSystem::EventList list) override;

    // The live holder of the icons, or null.
    engine::RectTransform* FlyinResourcesParent() const { return m_FlyingResourcesParent.Get(); }

    // Around the default viewport point.
    void Collect(IntResource* resource, int initialValue, int amount,
                 const ReachCallback& onReachFirstFlier = {},
                 const ReachCallback& onReachAnyFlier = {},
                 const ReachCallback& onReachLastFlier = {});
    // Around a viewport point (x and y in 0..1).
    void CollectFromViewport(IntResource* resource, int initialValue, int amount,
                             const glm::vec3& viewportPosition,
                             const ReachCallback& onReachFirstFlier = {},
                             const ReachCallback& onReachAnyFlier = {},
                             const ReachCallback& onReachLastFlier = {});
    // Around the screen point of a world position (seen by the main camera).
    void CollectFromWorld(IntResource* resource, int initialValue, int amount,
                          const glm::vec3& spawnWorldPosition,
                          const ReachCallback& onReachFirstFlier = {},
                          const ReachCallback& onReachAnyFlier = {},
                          const ReachCallback& onReachLastFlier = {});

    float GetMinCollectDuration(const IntResource* resource) const;
    float GetMaxCollectDuration(const IntResource* resource) const;
    float GetMaxMeterReachDuration(const IntResource* resource) const;

    // The canvas the icons fly on: the top screen canvas, else the first world canvas, else null.
    static engine::Canvas* ChooseCanvas();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnActiveSceneChanged(engine::Scene previous, engine::Scene next);
    const ResourceFlyInfo* FindInfo(const IntResource* resource) const;
    void CollectFrom(IntResource* resource, int initialValue, int amount, const glm::vec3& position,
                     bool isViewport, const ReachCallback& onReachFirstFlier,
                     const ReachCallback& onReachAnyFlier, const ReachCallback& onReachLastFlier);
    void RaiseFirst(IntResource* resource, int value, int amount) {
        OnReachFirstFlier.Invoke(resource, value, amount);
    }
    void RaiseAny(IntResource* resource, int value, int amount) {
        OnReachAnyFlier.Invoke(resource, value, amount);
    }
    void RaiseLast(IntResource* resource, int value, int amount) {
        OnReachLastFlier.Invoke(resource, value, amount);
    }

    std::optional<CollectHandlerPool> m_CollectEventHandlers;
    engine::Ref<engine::RectTransform> m_FlyingResourcesParent;
};

}  // namespace Kelm::Framework::UI::ResourceCollecting
