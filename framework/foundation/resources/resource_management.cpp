/*
 * Changes an int resource by reading its value, adding or subtracting, and passing the result to
 * SetValue; the forms without an argument use the authored Unit. Results stop at the limits of int
 * instead of wrapping, so the largest int plus 1 stays the largest int.
 */
#include "framework/foundation/resources/resource_management.h"

#include "engine/math/maths.h"

namespace Kelm::Framework::PrimaryResourceSystem {

void IntResourceManagement::Increase() {
    IntResource& target = *m_TargetResource;
    target.SetValue(engine::SaturatingAdd(target.GetValue(), Unit));
}

void IntResourceManagement::Increase(int amount) {
    IntResource& target = *m_TargetResource;
    target.SetValue(engine::SaturatingAdd(amount, target.GetValue()));
}

void IntResourceManagement::Decrease() {
    IntResource& target = *m_TargetResource;
    target.SetValue(engine::SaturatingSubtract(target.GetValue(), Unit));
}

void IntResourceManagement::Decrease(int amount) {
    IntResource& target = *m_TargetResource;
    // A negative amount raises the value: 10 minus -3 gives 13.
    target.SetValue(engine::SaturatingSubtract(target.GetValue(), amount));
}

void IntResourceManagement::Set() {
    m_TargetResource->SetValue(Unit);
}

void IntResourceManagement::Set(int value) {
    m_TargetResource->SetValue(value);
}

}  // namespace Kelm::Framework::PrimaryResourceSystem
