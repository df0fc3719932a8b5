/*
 * Treats a linked int resource as a level between 1 and a maximum, and derives a cost and a float
 * value from it in equal steps per level. The level is kept only in that resource, which also
 * supplies the key, the storage and the change event. Reads and writes both clamp, so a value out
 * of range is never seen as a level. Without a linked resource the level reads as 1 and changes do
 * nothing, but StorageId and Initialize need the link.
 */
#include "framework/foundation/resources/upgradable_resource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/math/maths.h"
#include "framework/events/custom_action.h"

namespace Kelm::Framework::PrimaryResourceSystem {

namespace {
constexpr int kIntMax = std::numeric_limits<int>::max();

}  // namespace

void BaseUpgradableResource::Upgrade(int step) {
    // A negative step lowers the level, and SetLevel clamps the sum: level 3 with step -5 gives
    // -2, which is set as 1.
    SetLevel(engine::SaturatingAdd(Level(), step));
}

bool UpgradableResource::IsStored() const {
    const IntResource* level = m_Level.Get();
    return level != nullptr && level->IsStored();
}

std::string UpgradableResource::StorageId() const {
    return m_Level->StorageId();
}

int UpgradableResource::Level() const {
    const IntResource* level = m_Level.Get();
    if (level == nullptr)
        return 1;
    return std::clamp(level->GetValue(), 1, MaxLevel());
}

void UpgradableResource::SetLevel(int level) {
    if (IntResource* resource = m_Level.Get())
        resource->SetValue(std::clamp(level, 1, MaxLevel()));
}

int UpgradableResource::MaxLevel() const {
    // A maximum below 1 means no limit. It also keeps the upper bound from falling below 1, which
    // std::clamp requires.
    return m_MaxLevel >= 1 ? m_MaxLevel : kIntMax;
}

int UpgradableResource::UpgradeCost() const {
    // Widened to 64 bits before multiplying, so the product cannot overflow int. With an initial
    // cost of 100 and an increase of 50, level 3 costs 100 + 50 * 2 = 200.
    return engine::SaturateToInt(static_cast<std::int64_t>(m_InitialCost) +
                                 static_cast<std::int64_t>(m_CostIncrease) * (Level() - 1));
}

// The listener goes in as the plain action the delegate overload would make; handing it over
// made here spares g++ 12 a false free-nonheap-object warning.
void UpgradableResource::AddOnChangeLevel(const LevelListener& listener) {
    if (IntResource* level = m_Level.Get())
        level->OnChangeValue.AddListener(
            engine::MakeRc<GenericEventSystem::CustomAction<int>>(listener));
}

void UpgradableResource::RemoveOnChangeLevel(const LevelListener& listener) {
    if (IntResource* level = m_Level.Get())
        level->OnChangeValue.RemoveListener(
            engine::MakeRc<GenericEventSystem::CustomAction<int>>(listener));
}

void UpgradableResource::Save() {
    if (IntResource* level = m_Level.Get())
        level->Save();
}

void UpgradableResource::Load() {
    if (IntResource* level = m_Level.Get())
        level->Load();
}

void UpgradableResource::Initialize() {
    m_Level->Initialize();
    // Writes the level back through the clamp: with a maximum of 5, an initial value of 9 becomes
    // 5 in the resource itself.
    SetLevel(m_Level->GetValue());
}

float UpgradableResource::CalculatedValue() const {
    return m_InitialValue + m_UpgradeValue * static_cast<float>(Level() - 1);
}

void UpgradableResource::SetCalculatedValue(float value) {
    // With no change per level every level has the same value, and the division below would be by
    // zero.
    if (m_UpgradeValue == 0.0f) {
        SetLevel(1);
        return;
    }
    // The inverse of CalculatedValue, rounded down to whole steps: from 10 with 2.5 per level, the
    // value 16 gives floor(2.4) = 2 steps, so level 3, whose value is 15. The range is checked
    // while the number is still a float, because converting one that does not fit into int is
    // undefined.
    const float steps = std::floor((value - m_InitialValue) / m_UpgradeValue);
    // Out of the level range (or not a number): the nearest end of it.
    if (std::isnan(steps) || steps < 0.0f)
        SetLevel(1);
    else if (steps >= static_cast<float>(MaxLevel() - 1))
        SetLevel(MaxLevel());
    else
        SetLevel(static_cast<int>(steps) + 1);
}

}  // namespace Kelm::Framework::PrimaryResourceSystem
