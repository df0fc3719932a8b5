/*
 * Joins an upgradable resource and a bought flag into one item. Level calls go to the first,
 * purchase calls to the second, and saving, loading and initializing run on both. While forwarding
 * is on, a change in either half raises the shared event with the new value of that half and the
 * current value of the other.
 */
#include "framework/foundation/resources/item_resource.h"

namespace Kelm::Framework::PrimaryResourceSystem {

bool ItemResource::IsStored() const {
    // An item with only one half in the store counts as not stored.
    return m_Item->IsStored() && m_IsBought->IsStored();
}

std::string ItemResource::StorageId() const {
    return m_Item->StorageId() + m_IsBought->StorageId();
}

int ItemResource::Level() const {
    return m_Item->Level();
}

void ItemResource::SetLevel(int level) {
    m_Item->SetLevel(level);
}

int ItemResource::MaxLevel() const {
    return m_Item->MaxLevel();
}

int ItemResource::UpgradeCost() const {
    return m_Item->UpgradeCost();
}

void ItemResource::AddOnChangeLevel(const LevelListener& listener) {
    m_Item->AddOnChangeLevel(listener);
}

void ItemResource::RemoveOnChangeLevel(const LevelListener& listener) {
    m_Item->RemoveOnChangeLevel(listener);
}

void ItemResource::Save() {
    m_Item->Save();
    m_IsBought->Save();
}

void ItemResource::Load() {
    m_Item->Load();
    m_IsBought->Load();
}

void ItemResource::Initialize() {
    m_Item->Initialize();
    m_IsBought->Initialize();
}

void ItemResource::AddOnChangeItem(const ItemListener& listener) {
    // Both references are resolved before anything is subscribed, so a missing one throws without
    // leaving half of the forwarding on.
    UpgradableResource& item = *m_Item;
    BoolResource& isBought = *m_IsBought;
    // A listener wired to the published event before this one must not keep the forwarding
    // off, so the test is whether it is on, not whether the event has listeners.
    if (!m_Forwarding) {
        item.AddOnChangeLevel(engine::Bind<&ItemResource::OnItemLevelChanged>(this));
        isBought.OnChangeValue.AddListener(engine::Bind<&ItemResource::OnBoughtChanged>(this));
        m_Forwarding = true;
    }
    m_OnChangeItem.AddListener(listener);
}

void ItemResource::RemoveOnChangeItem(const ItemListener& listener) {
    UpgradableResource& item = *m_Item;
    BoolResource& isBought = *m_IsBought;
    m_OnChangeItem.RemoveListener(listener);
    // Counted after the removal: with two different listeners, removing one leaves 1 and
    // forwarding goes on, removing the other leaves 0 and ends it.
    if (m_Forwarding && m_OnChangeItem.ListenerCount() == 0) {
        // The delegate is built anew here, so the removal relies on two bindings of the same
        // method and object being equal.
        item.RemoveOnChangeLevel(engine::Bind<&ItemResource::OnItemLevelChanged>(this));
        isBought.OnChangeValue.RemoveListener(engine::Bind<&ItemResource::OnBoughtChanged>(this));
        m_Forwarding = false;
    }
}

bool ItemResource::IsBought() const {
    return m_IsBought->GetValue();
}

void ItemResource::Buy() {
    m_IsBought->SetValue(true);
}

void ItemResource::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&m_OnChangeItem);
}

void ItemResource::OnItemLevelChanged(int level) {
    m_OnChangeItem.Invoke(m_IsBought->GetValue(), level);
}

void ItemResource::OnBoughtChanged(bool isBought) {
    // Buying an item at level 3 raises (true, 3).
    m_OnChangeItem.Invoke(isBought, m_Item->Level());
}

}  // namespace Kelm::Framework::PrimaryResourceSystem
