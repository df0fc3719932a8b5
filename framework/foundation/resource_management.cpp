/*
 * Steps an integer resource up or down, or sets it outright, writing each result through the
 * target's SetValue. Sums and differences are formed in 64 bits and clamped to the int range
 * first.
 */
#include "framework/foundation/resource_management.h"

#include <cstdint>

namespace Kelm::Framework::PrimaryResourceSystem {

namespace {
// Sums that leave the int range stop at its ends: a count never wraps to the other sign.
int Saturated(std::int64_t value) {
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
int Add(int a, int b) {
    // Widening one operand makes the whole addition 64-bit. As plain ints, 2147483647 + 1 would
    // overflow before Saturated saw it; here it becomes 2147483648 and is cut back to 2147483647.
    return Saturated(std::int64_t{a} + b);
}
int Subtract(int a, int b) {
    return Saturated(std::int64_t{a} - b);
}
}  // namespace

void IntResourceManagement::Increase() {
    IntResource& target = *m_TargetResource;
    target.SetValue(Add(target.GetValue(), Unit));
}

void IntResourceManagement::Increase(int amount) {
    IntResource& target = *m_TargetResource;
    target.SetValue(Add(amount, target.GetValue()));
}

void IntResourceManagement::Decrease() {
    IntResource& target = *m_TargetResource;
    target.SetValue(Subtract(target.GetValue(), Unit));
}

void IntResourceManagement::Decrease(int amount) {
    IntResource& target = *m_TargetResource;
    // The sign of the amount is not checked, so a negative one raises the value: 5 minus -3 gives
    // 8.
    target.SetValue(Subtract(target.GetValue(), amount));
}

void IntResourceManagement::Set() {
    m_TargetResource->SetValue(Unit);
}

void IntResourceManagement::Set(int value) {
    m_TargetResource->SetValue(value);
}

}  // namespace Kelm::Framework::PrimaryResourceSystem
