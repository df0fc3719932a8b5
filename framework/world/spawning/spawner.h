#pragma once
// Spawners place objects made from templates at chosen positions. Spawner<T> keeps one pool of
// reusable objects per template and chooses each spawn's template and position from a spawn
// description (fixed indices or selectors); StagingSpawner<T> runs a list of spawn stages on a
// timed, looping tween sequence. T is the spawned objects' component type, a scene component
// that implements IPoolable<T>. Nothing spawns by itself: authored wiring calls the actions.
#include <concepts>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/tween.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/pools/component_pool.h"
#include "framework/foundation/values/value_interfaces.h"
#include "framework/world/spawning/selectors.h"

namespace Kelm::Framework::Spawning {

// A pooled object that knows its pool: the spawner tells it, and the object returns itself. The
// pool is a component pool; it is named through its base, since T is incomplete where T derives
// from this interface.
template <class T>
class IPoolable : public virtual Values::IValueGetter<T*> {
  public:
    virtual void SetPool(const std::shared_ptr<ObjectPooling::BaseObjectPool<T>>& pool) = 0;
    virtual void PoolSelf() = 0;
};

// How one spawn chooses its template and position (authored inside a stage).
struct SpawnInfo {
    int m_Spawnable = 0;
    // An IIndexSelector (anything else is an invalid cast when consulted); may be unset.
    engine::Ref<engine::Object> m_SpawnableSelector;
    bool m_UseSpawnableSelector = false;
    int m_Position = 0;
    // An IPositionSelector; may be unset.
    engine::Ref<engine::Object> m_PositionSelector;
    bool m_UsePositionSelector = false;
};

struct SpawnStage {
    SpawnInfo m_SpawnInfo;
    // Seconds of the sequence's time to wait after this stage's spawn.
    float m_IdleTime = 0;
};

namespace detail {
template <class S>
S& CastSelector(engine::Object* object) {
    auto* selector = dynamic_cast<S*>(object);
    if (selector == nullptr)
        throw engine::InvalidCastException("Specified cast is not valid.");
    return *selector;
}
}  // namespace detail

template <class T>
requires std::derived_from<T, engine::Component>
class Spawner : public engine::Behaviour,
                public GenericEventSystem::IMultipleEventHandler,
                public GenericEventSystem::IMultipleEvent {
  public:
    using Pool = ObjectPooling::ComponentPool<T>;

    // The spawn points' current world positions, read at each access.
    class PositionList final : public IPositionList {
      public:
        explicit PositionList(const Spawner& owner) : m_Owner(&owner) {}
        int Count() const override { return static_cast<int>(m_Owner->m_Positions.size()); }
        glm::vec3 At(int i) const override {
            if (i < 0 || i >= Count())
                throw engine::ArgumentOutOfRangeException("index");
            return m_Owner->m_Positions[static_cast<size_t>(i)]->Position();
        }

      private:
        const Spawner* m_Owner;
    };

    // Authored.
    std::vector<engine::Ref<T>> m_Spawnables;
    std::vector<engine::Ref<engine::Transform>> m_Positions;
    int m_PoolSize = 1;

    GenericEventSystem::CustomEvent<T*> OnSpawn;

    virtual void RestartSpawning() = 0;
    virtual void StopSpawning() = 0;
    virtual void PlaySpawning() = 0;
    virtual void PauseSpawning() = 0;

    // RestartSpawning, StopSpawning, PlaySpawning, PauseSpawning: through the overridable
    // operations, so a subclass's versions run.
    void AddActions(GenericEventSystem::ActionList list) override {
        list.Add(engine::Bind<&Spawner::RestartSpawning>(this));
        list.Add(engine::Bind<&Spawner::StopSpawning>(this));
        list.Add(engine::Bind<&Spawner::PlaySpawning>(this));
        list.Add(engine::Bind<&Spawner::PauseSpawning>(this));
    }
    // OnSpawn, without a name.
    void AddEvents(GenericEventSystem::EventList list) override { list.Add(&OnSpawn); }
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    int PoolCount() const { return static_cast<int>(m_SpawnablePools->size()); }
    const IPositionList& Positions() const { return **m_PositionList; }

  protected:
    Spawner() = default;

    // The creation hook: the position list and one filled pool per template.
    void Awake() override {
        m_PositionList = std::make_shared<PositionList>(*this);
        m_SpawnablePools->clear();
        for (const engine::Ref<T>& spawnable : m_Spawnables) {
            T* original = spawnable.Get();
            auto pool = std::make_shared<Pool>(
                m_PoolSize, original, ObjectPooling::PoolDeactivationPlugin<T>::Instance(),
                original != nullptr ? original->Name() : std::string(), GetTransform());
            pool->FillPool(m_PoolSize);
            m_SpawnablePools->push_back(std::move(pool));
        }
    }
    // The destruction hook: the destruction notice.
    void OnDestroy() override { m_OnDestroy.Fire(this); }

    // The spawned object, or null when there are no templates.
    virtual T* Spawn(SpawnInfo info) {
        if (m_SpawnablePools->empty())
            return nullptr;
        const std::shared_ptr<Pool>& pool = ChoosePool(info);
        const glm::vec3 position = ChoosePosition(info);
        engine::Ref<T> item = pool->GetObject();
        T* spawned = item.Get();
        engine::Transform* transform = spawned->GetTransform();
        transform->SetPosition(position);
        if (T* original = pool->m_Template.Get())
            transform->SetRotation(original->GetTransform()->Rotation());
        static_cast<IPoolable<T>*>(spawned)->SetPool(pool);
        spawned->GetSceneObject()->SetActive(true);
        OnSpawn.Invoke(spawned);
        return spawned;
    }

    bool HasSpawnables() const { return !m_SpawnablePools->empty(); }

  private:
    const std::shared_ptr<Pool>& ChoosePool(const SpawnInfo& info) const {
        const auto& pools = *m_SpawnablePools;
        const int count = static_cast<int>(pools.size());
        if (info.m_UseSpawnableSelector && info.m_SpawnableSelector) {
            const int index = detail::CastSelector<IIndexSelector>(info.m_SpawnableSelector.Get())
                                  .GetIndex(static_cast<int>(m_Spawnables.size()));
            if (index >= 0 && index < count)
                return pools[static_cast<size_t>(index)];
        }
        if (info.m_Spawnable >= 0 && info.m_Spawnable < count)
            return pools[static_cast<size_t>(info.m_Spawnable)];
        return pools.front();
    }

    glm::vec3 ChoosePosition(const SpawnInfo& info) const {
        if (info.m_UsePositionSelector && info.m_PositionSelector) {
            std::optional<glm::vec3> chosen =
                detail::CastSelector<IPositionSelector>(info.m_PositionSelector.Get())
                    .GetPosition(**m_PositionList);
            if (chosen)
                return *chosen;
        }
        if (info.m_Position >= 0 && info.m_Position < static_cast<int>(m_Positions.size())) {
            if (engine::Transform* point = m_Positions[static_cast<size_t>(info.m_Position)].Get())
                return point->Position();
        }
        return GetTransform()->Position();
    }

    engine::Transient<std::vector<std::shared_ptr<Pool>>> m_SpawnablePools;
    engine::Transient<std::shared_ptr<PositionList>> m_PositionList;
    GenericEventSystem::DestroyNotice m_OnDestroy;
};

template <class T>
requires std::derived_from<T, engine::Component>
class StagingSpawner : public Spawner<T> {
  public:
    // Authored (through a dedicated editor).
    std::vector<SpawnStage> m_Stages;
    int m_StageLoops = 1;

    GenericEventSystem::CustomEvent<> OnCompleteLoops;
    GenericEventSystem::CustomEvent<> OnCompleteEachLoop;

    int CurrentStage() const { return *m_CurrentStage; }
    bool IsSpawning() const { return m_StageSequence->IsPlaying(); }

    // From stage 0 on a new sequence (the old one ends without its completion); nothing without
    // templates or stages.
    void RestartSpawning() override {
        if (!this->HasSpawnables() || m_Stages.empty())
            return;
        m_StageSequence->Kill(false);
        *m_CurrentStage = 0;
        engine::Sequence sequence = engine::Tween::NewSequence();
        for (const SpawnStage& stage : m_Stages) {
            sequence.AppendCallback(engine::Bind<&StagingSpawner::SpawnStageNow>(this));
            sequence.AppendInterval(stage.m_IdleTime);
        }
        sequence.SetEase(engine::Ease::Linear);
        sequence.SetLoops(m_StageLoops);
        sequence.SetAutoKill(true);
        sequence.SetTarget(this);
        sequence.OnStepComplete(engine::Bind<&StagingSpawner::RaiseCompleteEachLoop>(this));
        sequence.OnComplete(engine::Bind<&StagingSpawner::RaiseCompleteLoops>(this));
        *m_StageSequence = sequence;
        sequence.Play();
    }
    // The handle refers to nothing once its sequence has ended, so a stale one is never reached.
    void StopSpawning() override {
        m_StageSequence->Kill(false);
        *m_StageSequence = engine::TweenHandle();
    }
    void PlaySpawning() override {
        if (m_StageSequence->IsActive())
            m_StageSequence->Play();
        else
            RestartSpawning();
    }
    void PauseSpawning() override { m_StageSequence->Pause(); }

    // OnSpawn, OnCompleteLoops, OnCompleteEachLoop, without names.
    void AddEvents(GenericEventSystem::EventList list) override {
        Spawner<T>::AddEvents(list);
        list.Add(&OnCompleteLoops);
        list.Add(&OnCompleteEachLoop);
    }

  protected:
    StagingSpawner() = default;

  private:
    void SpawnStageNow() {
        const int stage = *m_CurrentStage;
        if (stage < 0 || stage >= static_cast<int>(m_Stages.size()))
            return;  // the stages were changed while the sequence ran
        this->Spawn(m_Stages[static_cast<size_t>(stage)].m_SpawnInfo);
        *m_CurrentStage = (stage + 1) % static_cast<int>(m_Stages.size());
    }
    void RaiseCompleteEachLoop() { OnCompleteEachLoop.Invoke(); }
    void RaiseCompleteLoops() { OnCompleteLoops.Invoke(); }

    engine::Transient<int> m_CurrentStage;
    engine::Transient<engine::TweenHandle> m_StageSequence;
};

}  // namespace Kelm::Framework::Spawning
