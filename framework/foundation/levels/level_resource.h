#pragma once
// Upgrade levels: storable resources holding an integer level that starts at 1, grows by
// upgrades, can be reset and raises OnChange with the new level. Changing the level never saves;
// the level reaches the store through Save (explicit, or the auto-save at disable).
#include "engine/core/delegate.h"
#include "engine/data/json.h"
#include "engine/math/maths.h"
#include "framework/events/custom_event.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/resources/custom_storable.h"
#include "framework/foundation/resources/resource_interfaces.h"
#include "framework/foundation/resources/storable_resource.h"
#include "framework/foundation/values/runtime_distinguishable.h"
#include "framework/foundation/values/value_interfaces.h"

namespace Kelm::Framework::LevelUpgrading {

class ILevel {
  public:
    using ChangeListener = engine::Delegate<void(int)>;

    virtual ~ILevel() = default;
    virtual int Level() const = 0;
    // Listeners take the new level.
    virtual void AddOnChange(const ChangeListener& listener) = 0;
    virtual void RemoveOnChange(const ChangeListener& listener) = 0;
    virtual void Upgrade(int increase) = 0;
    virtual void ResetLevel() = 0;
};

class ILevelResource : public virtual ILevel,
                       public virtual PrimaryResourceSystem::IStorableResource {};

class LevelResource : public PrimaryResourceSystem::StorableResource,
                      public ILevelResource,
                      public Values::IValueGetter<int> {
  public:
    // [0] OnChange, without a name.
    void AddEvents(GenericEventSystem::EventList list) override;
    // [0] ResetLevel, [1] Upgrade, [2] Upgrade(int). Save and Load are not published.
    void AddActions(GenericEventSystem::ActionList list) override;

    void AddOnChange(const ChangeListener& listener) final { m_OnChange.AddListener(listener); }
    void RemoveOnChange(const ChangeListener& listener) final {
        m_OnChange.RemoveListener(listener);
    }
    // Changes the level, then raises OnChange with the level read after the change (also when
    // it did not change).
    void Upgrade(int increase) override;
    void ResetLevel() final;
    int GetValue() const final { return Level(); }
    int Level() const override = 0;

    void Upgrade() { Upgrade(1); }

  protected:
    LevelResource() = default;

    virtual void ResetLevelInternal() = 0;
    virtual void UpgradeInternal(int increase) = 0;

    GenericEventSystem::CustomEvent<int> m_OnChange;
};

// Menu "KELM/Framework/LevelUpgrading/LevelResource", file name LevelResource.
class NormalLevelResource : public LevelResource {
  public:
    NormalLevelResource() = default;

    // The holder's initialisation; no event, no save.
    void Initialize() override;
    bool IsStored() const override;
    void Save() override;
    // Takes the stored level without raising OnChange. A stored level is outside input: one
    // below 1 is read as 1 (and reported); an entry of another kind keeps the level as it is.
    void Load() override;
    int Level() const override { return m_Level.Value(); }

    // Authored.
    Values::DistinguishableInt m_Level{1};

  protected:
    void ResetLevelInternal() override { m_Level.SetValue(1); }
    // No bounds, as designed: a negative increase lowers the level, also below 1. Only the end
    // of the integer range is kept.
    void UpgradeInternal(int increase) override {
        m_Level.SetValue(engine::SaturatingAdd(m_Level.Value(), increase));
    }
};

// The value holder of a level record; it has nothing of its own.
template <class TLevel>
class DistinguishableLevelOf : public Values::RuntimeDistinguishable<TLevel> {
  public:
    using Values::RuntimeDistinguishable<TLevel>::RuntimeDistinguishable;
};

// A level kept in a plain record stored as JSON. What the record holds and how the level follows
// from it is the subclass's, as is IsStored.
template <engine::JsonRecord TLevel>
class CustomLevelResource
    : public PrimaryResourceSystem::CustomStorable<TLevel, DistinguishableLevelOf<TLevel>>,
      public Values::IValueGetter<int>,
      public ILevelResource {
  public:
    using DistinguishableLevel = DistinguishableLevelOf<TLevel>;

    // [0] OnChange, without a name.
    void AddEvents(GenericEventSystem::EventList list) override {
        PrimaryResourceSystem::StorableResource::AddEvents(list);
        list.Add(&m_OnChange);
    }
    // [0] ResetLevel, [1] Upgrade, [2] Upgrade(int). Save and Load are not published.
    void AddActions(GenericEventSystem::ActionList list) override {
        this->PrimaryResourceSystem::BaseResource::AddActions(list);
        list.Add(engine::Bind<&CustomLevelResource::ResetLevel>(this));
        list.Add(engine::Bind<static_cast<void (CustomLevelResource::*)()>(
                     &CustomLevelResource::Upgrade)>(this));
        list.Add(engine::Bind<static_cast<void (CustomLevelResource::*)(int)>(
                     &CustomLevelResource::Upgrade)>(this));
    }

    int GetValue() const override { return Level(); }
    void AddOnChange(const ILevel::ChangeListener& listener) override {
        m_OnChange.AddListener(listener);
    }
    void RemoveOnChange(const ILevel::ChangeListener& listener) override {
        m_OnChange.RemoveListener(listener);
    }
    void Upgrade(int increase) override {
        UpgradeInternal(increase);
        m_OnChange.Invoke(Level());
    }
    void ResetLevel() override {
        ResetLevelInternal();
        m_OnChange.Invoke(Level());
    }
    int Level() const override = 0;

    void Upgrade() { Upgrade(1); }

  protected:
    CustomLevelResource() = default;

    virtual void ResetLevelInternal() = 0;
    virtual void UpgradeInternal(int increase) = 0;

    GenericEventSystem::CustomEvent<int> m_OnChange;
};

}  // namespace Kelm::Framework::LevelUpgrading
