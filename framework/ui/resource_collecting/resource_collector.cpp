/*
 * Turns a resource gain into a burst of icons flying to a meter and splits the gain over their
 * arrivals. The public Collect calls differ only in where the icons appear and all end in
 * CollectFrom, which loads a pooled handler with the gain and gives every icon of the burst the
 * same arrival callback. Each arrival runs HandleReachCoin, which counts it, reports its share
 * and, after the last one, returns the handler to the pool. The pool comes from OnEnable and the
 * icons' holder from OnActiveSceneChanged; without a holder, nothing flies.
 */
#include "framework/ui/resource_collecting/resource_collector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/gtc/constants.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

namespace Kelm::Framework::UI::ResourceCollecting {

namespace {
constexpr int kPoolSize = 10;

// Resource values wrap as the game's integers do instead of overflowing.
int WrappedSum(std::int64_t a, std::int64_t b) {
    // Two ints cannot overflow the 64-bit sum; its low 32 bits are then read as signed, so
    // 2147483647 + 1 gives -2147483648.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(a + b)));
}
}  // namespace

// ---- the handler ----

void CollectResourceEventHandler::Reset(const ResourceFlyInfo& resourceInfo, int flierCount,
                                        int resourceInitial, int resourceIncrease, Pool* pool) {
    // Handlers are reused, so the arrival count and the first flag have to start over, or the next
    // collection would end too early. The callbacks are not cleared here; the last arrival of the
    // previous collection did that.
    m_ResourceInfo = resourceInfo;
    m_FlierCount = flierCount;
    m_ResourceInitial = resourceInitial;
    m_ResourceIncrease = resourceIncrease;
    m_Pool = pool;
    m_ReachedFliers = 0;
    m_FirstFlierReached = false;
}

// Shares follow the order of arrival, not of launch. For a start of 100, a gain of 25 and units of
// 10, the three arrivals report values 100, 110 and 120 with amounts 10, 10 and 5; the value is
// the total before that icon's share. First and last report 100 and 25, the start and the whole
// gain.
void CollectResourceEventHandler::HandleReachCoin() {
    // Held: returning to the pool below may leave the pool as the only owner.
    const engine::Rc<CollectResourceEventHandler> self(this);
    IntResource* resource = m_ResourceInfo.m_Resource.Get();
    const std::int64_t unit = m_ResourceInfo.m_CollectUnit;
    const std::int64_t amount = m_ResourceIncrease;
    const int before = m_ReachedFliers++;
    // What the earlier icons stood for: j units, never more than the whole gain, so no share is
    // negative and the last one takes exactly what is left, whatever the icon count.
    const std::int64_t given =
        std::clamp<std::int64_t>(before * unit, 0, std::max<std::int64_t>(amount, 0));
    if (!m_FirstFlierReached) {
        m_FirstFlierReached = true;
        if (OnReachFirstFlier)
            OnReachFirstFlier(resource, m_ResourceInitial, m_ResourceIncrease);
    }
    const int value = WrappedSum(m_ResourceInitial, given);
    // A single icon takes this branch at once, so its one arrival reports first, any and last, in
    // that order.
    if (m_ReachedFliers >= m_FlierCount) {
        if (OnReachAnyFlier)
            OnReachAnyFlier(resource, value, static_cast<int>(amount - given));
        if (OnReachLastFlier)
            OnReachLastFlier(resource, m_ResourceInitial, m_ResourceIncrease);
        // Dropped before pooling, so the next collection that combines onto this handler does not
        // call this one's listeners too.
        OnReachFirstFlier.Clear();
        OnReachAnyFlier.Clear();
        OnReachLastFlier.Clear();
        if (m_Pool != nullptr) {
            Pool* pool = m_Pool;
            m_Pool = nullptr;
            pool->PoolObject(self);
        }
        return;
    }
    const std::int64_t next =
        std::clamp<std::int64_t>((before + 1) * unit, 0, std::max<std::int64_t>(amount, 0));
    if (OnReachAnyFlier)
        OnReachAnyFlier(resource, value, static_cast<int>(next - given));
}

// ---- the collector ----

void ResourceCollector::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnStartCollecting);
    list.Add(&OnReachFirstFlier);
    list.Add(&OnReachAnyFlier);
    list.Add(&OnReachLastFlier);
}

void ResourceCollector::OnEnable() {
    engine::SceneManager::ActiveSceneChanged().AddListener(
        engine::Bind<&ResourceCollector::OnActiveSceneChanged>(this));
    m_CollectEventHandlers.emplace(kPoolSize);
    m_CollectEventHandlers->FillPool(kPoolSize);
}

void ResourceCollector::OnDisable() {
    engine::SceneManager::ActiveSceneChanged().RemoveListener(
        engine::Bind<&ResourceCollector::OnActiveSceneChanged>(this));
}

// Overlay canvases beat camera ones, and camera ones beat world ones, whatever their sorting
// order: an overlay of order 0 wins over a camera canvas of order 50. Within the first two kinds
// the highest order wins, and >= gives a tie to the later canvas. World canvases are a last
// resort, taken in list order.
engine::Canvas* ResourceCollector::ChooseCanvas() {
    const std::vector<engine::Canvas*> canvases = engine::Canvas::AllCanvases();
    engine::Canvas* best = nullptr;
    bool overlayMet = false;
    for (engine::Canvas* canvas : canvases) {
        switch (canvas->GetRenderMode()) {
            case engine::RenderMode::ScreenSpaceOverlay:
                // The first overlay is taken whatever came before; then only overlays compete.
                if (!overlayMet || canvas->SortingOrder() >= best->SortingOrder())
                    best = canvas;
                overlayMet = true;
                break;
            case engine::RenderMode::ScreenSpaceCamera:
                if (!overlayMet &&
                    (best == nullptr || canvas->SortingOrder() >= best->SortingOrder()))
                    best = canvas;
                break;
            case engine::RenderMode::WorldSpace:
                break;
        }
    }
    if (best != nullptr)
        return best;
    for (engine::Canvas* canvas : canvases)
        if (canvas->GetRenderMode() == engine::RenderMode::WorldSpace)
            return canvas;
    return nullptr;
}

void ResourceCollector::OnActiveSceneChanged(engine::Scene /*previous*/, engine::Scene /*next*/) {
    // Dropped first, so a scene without a usable canvas or template leaves no holder, and
    // CollectFrom does nothing.
    m_FlyingResourcesParent = nullptr;
    engine::Canvas* canvas = ChooseCanvas();
    engine::RectTransform* holderTemplate = m_FliersParentTemplate.Get();
    if (canvas == nullptr || holderTemplate == nullptr)
        return;
    engine::RectTransform* holder =
        engine::Instantiate(holderTemplate, canvas->GetTransform(), false);
    engine::Transform* transform = holder->GetTransform();
    transform->SetLocalScale(glm::vec3(1.0f));
    transform->SetAsLastSibling();
    holder->Stretch();
    m_FlyingResourcesParent = holder;
}

// The first matching entry wins if a resource is listed twice. The result points into
// m_FlyingResources, so it is not to be kept over a change to that list.
const ResourceFlyInfo* ResourceCollector::FindInfo(const IntResource* resource) const {
    // An entry whose own resource is unset or destroyed also reads null and would match a null
    // argument.
    if (resource == nullptr)
        return nullptr;
    for (const ResourceFlyInfo& info : m_FlyingResources)
        if (info.m_Resource.Get() == resource)
            return &info;
    return nullptr;
}

float ResourceCollector::GetMinCollectDuration(const IntResource* resource) const {
    const ResourceFlyInfo* info = FindInfo(resource);
    const FlyingResource* flier = info ? info->m_Flier.Get() : nullptr;
    return flier ? flier->m_MoveDuration : DefaultMinCollectDuration;
}

// Computed from the flier template: a move time of 1 and a start delay of up to 2 give 3 here, 1
// as the minimum and 2 as the meter reach duration, the difference of the two.
float ResourceCollector::GetMaxCollectDuration(const IntResource* resource) const {
    const ResourceFlyInfo* info = FindInfo(resource);
    const FlyingResource* flier = info ? info->m_Flier.Get() : nullptr;
    return flier ? flier->m_MoveDuration + flier->m_MaxStartDelay : DefaultMaxCollectDuration;
}

float ResourceCollector::GetMaxMeterReachDuration(const IntResource* resource) const {
    const ResourceFlyInfo* info = FindInfo(resource);
    const FlyingResource* flier = info ? info->m_Flier.Get() : nullptr;
    return flier ? GetMaxCollectDuration(resource) - flier->m_MoveDuration
                 : DefaultMaxCollectDuration - DefaultMinCollectDuration;
}

void ResourceCollector::Collect(IntResource* resource, int initialValue, int amount,
                                const ReachCallback& onReachFirstFlier,
                                const ReachCallback& onReachAnyFlier,
                                const ReachCallback& onReachLastFlier) {
    CollectFrom(resource, initialValue, amount, {m_DefaultSpawnX, m_DefaultSpawnY, 0.0f}, true,
                onReachFirstFlier, onReachAnyFlier, onReachLastFlier);
}

void ResourceCollector::CollectFromViewport(IntResource* resource, int initialValue, int amount,
                                            const glm::vec3& viewportPosition,
                                            const ReachCallback& onReachFirstFlier,
                                            const ReachCallback& onReachAnyFlier,
                                            const ReachCallback& onReachLastFlier) {
    CollectFrom(resource, initialValue, amount, viewportPosition, true, onReachFirstFlier,
                onReachAnyFlier, onReachLastFlier);
}

// Needs a main camera, which turns the point into viewport coordinates and back; without one an
// error is logged and nothing flies.
void ResourceCollector::CollectFromWorld(IntResource* resource, int initialValue, int amount,
                                         const glm::vec3& spawnWorldPosition,
                                         const ReachCallback& onReachFirstFlier,
                                         const ReachCallback& onReachAnyFlier,
                                         const ReachCallback& onReachLastFlier) {
    CollectFrom(resource, initialValue, amount, spawnWorldPosition, false, onReachFirstFlier,
                onReachAnyFlier, onReachLastFlier);
}

void ResourceCollector::CollectFrom(IntResource* resource, int initialValue, int amount,
                                    const glm::vec3& position, bool isViewport,
                                    const ReachCallback& onReachFirstFlier,
                                    const ReachCallback& onReachAnyFlier,
                                    const ReachCallback& onReachLastFlier) {
    engine::RectTransform* holder = m_FlyingResourcesParent.Get();
    const ResourceFlyInfo* info = FindInfo(resource);
    // These refusals, and the one below for a gain or unit of zero or less, are silent and run
    // none of the callbacks, so a caller waiting for the last arrival hears nothing.
    if (holder == nullptr || info == nullptr)
        return;
    // The icon count in whole numbers: as floats, gains beyond 2^24 would round.
    const int unit = info->m_CollectUnit;
    if (amount <= 0 || unit <= 0)
        return;
    // Rounds up so that a remainder gets an icon: 25 in units of 10 is (25 + 9) / 10 = 3. In 64
    // bits because the sum can pass the int range; the quotient is at most the amount, so it fits
    // again.
    const int count = static_cast<int>((static_cast<std::int64_t>(amount) + unit - 1) / unit);
    FlyingResource* flier = info->m_Flier.Get();
    ComponentAssetLinking::TransformAssetLink* meterLink = info->m_Meter.Get();
    engine::Transform* meter = meterLink ? meterLink->LinkedObject() : nullptr;
    engine::Camera* camera = isViewport ? nullptr : engine::Camera::Main();
    if (flier == nullptr || meter == nullptr || (!isViewport && camera == nullptr)) {
        engine::Log::Error(
            fmt::format("{0}: nothing flies for {1}: its flier, its meter's transform{2} is "
                        "missing.",
                        engine::ToText(this), engine::ToText(resource),
                        isViewport ? "" : " or the main camera"),
            this);
        return;
    }

    engine::Rc<CollectResourceEventHandler> handler = m_CollectEventHandlers->GetObject();
    handler->Reset(*info, count, initialValue, amount, &*m_CollectEventHandlers);
    if (onReachFirstFlier)
        handler->OnReachFirstFlier.Combine(onReachFirstFlier);
    handler->OnReachFirstFlier.Combine(engine::Bind<&ResourceCollector::RaiseFirst>(this));
    if (onReachAnyFlier)
        handler->OnReachAnyFlier.Combine(onReachAnyFlier);
    handler->OnReachAnyFlier.Combine(engine::Bind<&ResourceCollector::RaiseAny>(this));
    if (onReachLastFlier)
        handler->OnReachLastFlier.Combine(onReachLastFlier);
    handler->OnReachLastFlier.Combine(engine::Bind<&ResourceCollector::RaiseLast>(this));

    // Owns a reference to the handler, keeping it alive for as long as an icon may still report.
    const engine::Delegate<void()> arrival =
        engine::BindOwned<&CollectResourceEventHandler::HandleReachCoin>(handler);
    const engine::Transform* holderTransform = holder->GetTransform();
    const engine::Rect rect = holder->GetRect();
    const glm::vec2 pivot = holder->Pivot();
    const glm::vec3 lossy = holderTransform->LossyScale();
    glm::vec3 viewport = position;
    // Converted once; z keeps the depth, so the way back puts the icons at the same distance from
    // the camera.
    if (!isViewport)
        viewport = camera->WorldToViewportPoint(position);
    for (int k = 1; k <= count; ++k) {
        // Equal steps around a circle, with k = count at the full turn: four icons sit at 90, 180,
        // 270 and 360 degrees. The random distance is in viewport units.
        const float angle =
            2.0f * glm::pi<float>() * static_cast<float>(k) / static_cast<float>(count);
        const float distance =
            engine::Random::Range(m_MinDistanceRangeToCenter, m_MaxDistanceRangeToCenter);
        const glm::vec2 offset(std::cos(angle) * distance, std::sin(angle) * distance);
        glm::vec3 world;
        if (isViewport) {
            const glm::vec2 v(viewport.x + offset.x, viewport.y + offset.y);
            // Measured from the pivot, where the holder's position lies: with pivot 0.5, width 800
            // and scale 1, x = 0.75 lands (0.75 - 0.5) * 800 = 200 to the right, before the
            // rotation.
            world = holderTransform->Position() +
                    holderTransform->Rotation() * glm::vec3((v.x - pivot.x) * rect.width * lossy.x,
                                                            (v.y - pivot.y) * rect.height * lossy.y,
                                                            0.0f);
        } else {
            world = camera->ViewportToWorldPoint(
                {viewport.x + offset.x, viewport.y + offset.y, viewport.z});
        }
        FlyingResource* icon =
            engine::Instantiate(flier, const_cast<engine::Transform*>(holderTransform), true);
        icon->GetTransform()->SetPosition(world);
        // Must precede StartMovement, which draws its random delay from this field.
        icon->m_MaxStartDelay = m_MaxFlyDelay;
        icon->StartMovement(meter, arrival);
    }
    OnStartCollecting.Invoke(resource);
}

}  // namespace Kelm::Framework::UI::ResourceCollecting
