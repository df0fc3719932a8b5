/*
 * Connects two components to a ResourceCollector while they are enabled. One passes the
 * collector's notifications on only if they concern its own resource, dropping the value and
 * keeping the amount; the other turns a graphic on at the start of a collection and off at a last
 * arrival. Each OnDisable undoes its OnEnable listener by listener, so the two lists must stay in
 * step.
 */
#include "framework/ui/resource_collecting/resource_collecting_events.h"

namespace Kelm::Framework::UI::ResourceCollecting {

namespace {
// Listeners go in as the plain actions the delegate overloads would make; made here they spare
// g++ 12 a false free-nonheap-object warning.
template <class... T>
engine::Rc<GenericEventSystem::CustomAction<T...>> AsAction(
    const engine::Delegate<void(T...)>& listener) {
    return engine::MakeRc<GenericEventSystem::CustomAction<T...>>(listener);
}
}  // namespace

void ResourceCollectingEvents::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnStartCollecting);
    list.Add(&OnReachFirstResource);
    list.Add(&OnReachEachResource);
    list.Add(&OnReachLastResource);
}

void ResourceCollectingEvents::OnEnable() {
    ResourceCollector& collector = *m_ResourceCollector;
    collector.OnStartCollecting.AddListener(
        AsAction(engine::Bind<&ResourceCollectingEvents::StartCollecting>(this)));
    collector.OnReachFirstFlier.AddListener(
        AsAction(engine::Bind<&ResourceCollectingEvents::ReachFirst>(this)));
    collector.OnReachAnyFlier.AddListener(
        AsAction(engine::Bind<&ResourceCollectingEvents::ReachAny>(this)));
    collector.OnReachLastFlier.AddListener(
        AsAction(engine::Bind<&ResourceCollectingEvents::ReachLast>(this)));
}

void ResourceCollectingEvents::OnDisable() {
    ResourceCollector* collector = m_ResourceCollector.Get();
    // On teardown the collector may be gone before this component, and then there is nothing left
    // to unhook from.
    if (collector == nullptr)
        return;
    collector->OnStartCollecting.RemoveListener(
        AsAction(engine::Bind<&ResourceCollectingEvents::StartCollecting>(this)));
    collector->OnReachFirstFlier.RemoveListener(
        AsAction(engine::Bind<&ResourceCollectingEvents::ReachFirst>(this)));
    collector->OnReachAnyFlier.RemoveListener(
        AsAction(engine::Bind<&ResourceCollectingEvents::ReachAny>(this)));
    collector->OnReachLastFlier.RemoveListener(
        AsAction(engine::Bind<&ResourceCollectingEvents::ReachLast>(this)));
}

// Matches by identity: another resource object is filtered out even if its contents are equal.
void ResourceCollectingEvents::StartCollecting(IntResource* resource) {
    if (resource == m_Resource.Get())
        OnStartCollecting.Invoke();
}

// The amount here is the whole gain, as in ReachLast, not the first icon's share: 25 for a gain of
// 25 in units of 10.
void ResourceCollectingEvents::ReachFirst(IntResource* resource, int /*value*/, int amount) {
    if (resource == m_Resource.Get())
        OnReachFirstResource.Invoke(amount);
}

// The amount is the share of the icon that just arrived; the same gain of 25 comes as 10, 10 and
// 5, in that order.
void ResourceCollectingEvents::ReachAny(IntResource* resource, int /*value*/, int amount) {
    if (resource == m_Resource.Get())
        OnReachEachResource.Invoke(amount);
}

void ResourceCollectingEvents::ReachLast(IntResource* resource, int /*value*/, int amount) {
    if (resource == m_Resource.Get())
        OnReachLastResource.Invoke(amount);
}

void ResourceCollectorBlock::OnEnable() {
    ResourceCollector& collector = *m_ResourceCollector;
    // The collector raises the start only after it has launched at least one icon, so a refused
    // collection does not enable the block.
    collector.OnStartCollecting.AddListener(
        AsAction(engine::Bind<&ResourceCollectorBlock::Block>(this)));
    collector.OnReachLastFlier.AddListener(
        AsAction(engine::Bind<&ResourceCollectorBlock::Unblock>(this)));
}

void ResourceCollectorBlock::OnDisable() {
    ResourceCollector* collector = m_ResourceCollector.Get();
    if (collector == nullptr)
        return;
    collector->OnStartCollecting.RemoveListener(
        AsAction(engine::Bind<&ResourceCollectorBlock::Block>(this)));
    collector->OnReachLastFlier.RemoveListener(
        AsAction(engine::Bind<&ResourceCollectorBlock::Unblock>(this)));
}

void ResourceCollectorBlock::Block(IntResource* /*resource*/) {
    // An unset or destroyed graphic is skipped.
    if (engine::Graphic* block = m_Block.Get())
        block->SetEnabled(true);
}

void ResourceCollectorBlock::Unblock(IntResource* /*resource*/, int /*value*/, int /*amount*/) {
    if (engine::Graphic* block = m_Block.Get())
        block->SetEnabled(false);
}

}  // namespace Kelm::Framework::UI::ResourceCollecting
