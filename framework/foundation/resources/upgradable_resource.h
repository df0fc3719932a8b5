#pragma once
// Something with a level from 1 to a maximum, a value and an upgrade cost that grow by a fixed
// step per level. The level itself lives in an int resource and is stored through it.
#include <string>

#include "engine/core/data_asset.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "framework/foundation/resources/int_resource.h"
#include "framework/foundation/resources/resource_interfaces.h"

namespace Kelm::Framework::PrimaryResourceSystem {

class BaseUpgradableResource : public engine::DataAsset, public IStorableResource {
  public:
    using LevelListener = engine::Delegate<void(int)>;

    bool IsStored() const override = 0;
    std::string StorageId() const override = 0;
    virtual int Level() const = 0;
    virtual void SetLevel(int level) = 0;
    virtual int MaxLevel() const = 0;
    virtual int UpgradeCost() const = 0;
    virtual void AddOnChangeLevel(const LevelListener& listener) = 0;
    virtual void RemoveOnChangeLevel(const LevelListener& listener) = 0;
    void Save() override = 0;
    void Load() override = 0;
    void Initialize() override = 0;

    // All through the Level setter. A level at the end of the int range stays there.
    void Upgrade() { Upgrade(1); }
    void Downgrade() { Upgrade(-1); }
    void Upgrade(int step);
    void ResetUpgrade() { SetLevel(1); }

  protected:
    BaseUpgradableResource() = default;
};

// Menu "KELM/Framework/PrimaryResourceSystem/UpgradableResource".
class UpgradableResource : public BaseUpgradableResource {
  public:
    UpgradableResource() = default;

    // m_Level's IsStored; false without it.
    bool IsStored() const override;
    // m_Level's storage id; needs m_Level.
    std::string StorageId() const override;
    // The held level, read as 1 .. MaxLevel (a stored level is outside input); 1 without m_Level.
    int Level() const override;
    // Sets the level clamped into 1 .. MaxLevel on m_Level, which raises its change event and,
    // with auto-save, stores it; nothing without m_Level.
    void SetLevel(int level) override;
    // m_MaxLevel when it is 1 or more, else no limit (the largest int).
    int MaxLevel() const override;
    // m_InitialCost + m_CostIncrease * (Level - 1), held within the int range.
    int UpgradeCost() const override;
    // Listens to m_Level's change event; nothing without m_Level.
    void AddOnChangeLevel(const LevelListener& listener) override;
    void RemoveOnChangeLevel(const LevelListener& listener) override;
    void Save() override;
    void Load() override;
    // m_Level's Initialize, then the level set again clamped; needs m_Level.
    void Initialize() override;

    // m_InitialValue + m_UpgradeValue * (Level - 1).
    float CalculatedValue() const;
    // The level whose step the value reaches, (v - m_InitialValue) / m_UpgradeValue rounded down,
    // plus 1, clamped. With a step of 0 every level has the same value, and the level becomes 1.
    void SetCalculatedValue(float value);
    float InitialValue() const { return m_InitialValue; }

    // Authored.
    engine::Ref<IntResource> m_Level;
    float m_InitialValue = 0;
    // Added per level.
    float m_UpgradeValue = 0;
    // Below 1: no limit.
    int m_MaxLevel = 0;
    int m_InitialCost = 0;
    // Added per level.
    int m_CostIncrease = 0;
};

}  // namespace Kelm::Framework::PrimaryResourceSystem
