#pragma once
// An item: an upgradable resource with a bought flag and a buy cost, raising one event when the
// flag or the level changes.
#include <string>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "framework/events/custom_event.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/resources/int_resource.h"
#include "framework/foundation/resources/upgradable_resource.h"

namespace Kelm::Framework::PrimaryResourceSystem {

class BaseItemResource : public BaseUpgradableResource {
  public:
    using ItemListener = engine::Delegate<void(bool, int)>;

    virtual void AddOnChangeItem(const ItemListener& listener) = 0;
    virtual void RemoveOnChangeItem(const ItemListener& listener) = 0;
    virtual bool IsBought() const = 0;
    virtual int BuyCost() const = 0;
    virtual void Buy() = 0;

  protected:
    BaseItemResource() = default;
};

// Menu "KELM/Framework/PrimaryResourceSystem/ItemResource". Needs m_Item and m_IsBought: every
// operation throws a null-reference error without them.
class ItemResource : public BaseItemResource, public GenericEventSystem::IMultipleEvent {
  public:
    ItemResource() = default;

    // Both the item and the flag are stored.
    bool IsStored() const override;
    // The item's storage id immediately followed by the flag's.
    std::string StorageId() const override;
    int Level() const override;
    void SetLevel(int level) override;
    int MaxLevel() const override;
    int UpgradeCost() const override;
    void AddOnChangeLevel(const LevelListener& listener) override;
    void RemoveOnChangeLevel(const LevelListener& listener) override;
    // The item's first, then the flag's.
    void Save() override;
    void Load() override;
    void Initialize() override;

    // The first listener added here makes the item forward the flag's and the level's changes
    // to m_OnChangeItem; removing the last listener stops it. Listeners that wiring adds to the
    // published event directly hear only what an accessor listener has switched on.
    void AddOnChangeItem(const ItemListener& listener) override;
    void RemoveOnChangeItem(const ItemListener& listener) override;
    bool IsBought() const override;
    int BuyCost() const override { return m_BuyCost; }
    // Sets the flag; the caller checks and spends BuyCost.
    void Buy() override;

    UpgradableResource* Item() const { return m_Item.Get(); }

    // [0] m_OnChangeItem, without a name.
    void AddEvents(GenericEventSystem::EventList list) override;

    // Authored.
    engine::Ref<UpgradableResource> m_Item;
    engine::Ref<BoolResource> m_IsBought;
    int m_BuyCost = 0;

  private:
    void OnItemLevelChanged(int level);
    void OnBoughtChanged(bool isBought);

    // (isBought, level).
    GenericEventSystem::CustomEvent<bool, int> m_OnChangeItem;
    // Whether the two forwarding handlers are subscribed, so they are never subscribed twice.
    bool m_Forwarding = false;
};

}  // namespace Kelm::Framework::PrimaryResourceSystem
