#pragma once
// The three primary resources: an integer, a float and a boolean, each kept in its authored value
// holder and stored under the resource's key (the boolean as the integer 1 or 0).
#include "framework/foundation/resources/value_resource.h"
#include "framework/foundation/values/runtime_distinguishable.h"

namespace Kelm::Framework::PrimaryResourceSystem {

// Menu "KELM/Framework/PrimaryResourceSystem/IntResource".
class IntResource : public ValueResource<int> {
  public:
    IntResource() = default;

    // Starts from the holder's value and raises OnChangeValue with it, without saving.
    void Initialize() override;
    // Whether the store has an entry under the key.
    bool IsStored() const override;
    void Save() override;
    // Sets the stored value, when there is one (so OnChangeValue is raised and, with auto-save,
    // the value is written back).
    void Load() override;
    int GetValue() const override { return m_Value.Value(); }

    Values::DistinguishableInt m_Value;

  protected:
    void SetValueInternal(int value) override { m_Value.SetValue(value); }
};

// Menu "KELM/Framework/PrimaryResourceSystem/FloatResource".
class FloatResource : public ValueResource<float> {
  public:
    FloatResource() = default;

    void Initialize() override;
    bool IsStored() const override;
    void Save() override;
    void Load() override;
    float GetValue() const override { return m_Value.Value(); }

    Values::DistinguishableFloat m_Value;

  protected:
    void SetValueInternal(float value) override { m_Value.SetValue(value); }
};

// Menu "KELM/Framework/PrimaryResourceSystem/BoolResource".
class BoolResource : public ValueResource<bool> {
  public:
    BoolResource() = default;

    // [0] Save, [1] Load, [2] SetValue, [3] SetTrue, [4] SetFalse.
    void AddActions(GenericEventSystem::ActionList list) override;
    void Initialize() override;
    bool IsStored() const override;
    void Save() override;
    // Any stored integer other than 0 reads as true.
    void Load() override;
    bool GetValue() const override { return m_Value.Value(); }

    void SetTrue() { SetValue(true); }
    void SetFalse() { SetValue(false); }

    Values::DistinguishableBool m_Value;

  protected:
    void SetValueInternal(bool value) override { m_Value.SetValue(value); }
};

}  // namespace Kelm::Framework::PrimaryResourceSystem
