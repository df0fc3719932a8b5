#include "framework/foundation/levels/formula_asset.h"

#include <fmt/format.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "engine/core/exceptions.h"
#include "framework/foundation/utilities/kelm_math.h"

namespace Kelm::Framework::Formulation {

namespace {

// A whole number of periods as an integer: NaN counts 0, counts beyond the integer range the
// range's end.
int PeriodCount(float quotient) {
    const float whole = std::floor(quotient);
    if (std::isnan(whole))
        return 0;
    // 2^31 is exact in float; every float below it converts without overflow.
    if (whole >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (whole < -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(whole);
}

class CalculatingScope {
  public:
    explicit CalculatingScope(bool& flag) : m_Flag(flag) { m_Flag = true; }
    ~CalculatingScope() { m_Flag = false; }
    CalculatingScope(const CalculatingScope&) = delete;
    CalculatingScope& operator=(const CalculatingScope&) = delete;

  private:
    bool& m_Flag;
};

}  // namespace

FormulaAsset::PlotInfo::PlotInfo(std::optional<engine::Curve> curve, float start, float end,
                                 float /*height*/, float plotRate)
    : m_Curve(std::move(curve)), rangeStart(start), rangeEnd(end), rate(plotRate) {}

FormulaAsset::FormulaAsset() : m_Plot(std::nullopt, 0, 10, 10, 0.5f) {}

float LinearFormula::Calculate(float x) const {
    return m_Offset + m_Slope * x;
}

float QuadraticFormula::Calculate(float x) const {
    return m_Constant + (m_Exp1Constant * x + (m_Exp2Constant * x) * x);
}

float PolynomialFormula::Calculate(float x) const {
    if (m_Constants.empty())
        throw engine::InvalidOperationException(
            "The constants are empty in the polynomial formula. Cannot calculate value.");
    float sum = 0;
    float power = 1;
    for (float constant : m_Constants) {
        // A zero term is zero even when the power has overflowed (infinity times 0 is NaN); a
        // NaN power (x is NaN) still makes the sum NaN.
        if (constant != 0 || std::isnan(power))
            sum = sum + power * constant;
        power = power * x;
    }
    return sum;
}

float TableFormula::Calculate(float x) const {
    if (m_Values.empty())
        throw engine::InvalidOperationException(
            "The values are empty in the table formula. Cannot calculate value.");
    const float rounded = m_RoundMode == RoundMode::Floor ? std::floor(x) : std::ceil(x);
    // Compared as floats, so that no value (NaN, infinities, beyond the integer range) is ever
    // converted out of range: NaN fails the first test and reads the first entry.
    const size_t count = m_Values.size();
    if (!(rounded > 1.0f))
        return m_Values.front();
    if (static_cast<double>(rounded) >= static_cast<double>(count))
        return m_Values.back();
    return m_Values[static_cast<size_t>(rounded) - 1];
}

float PeriodicFormula::Calculate(float x) const {
    if (m_Calculating)
        throw engine::InvalidOperationException(
            fmt::format("The periodic formula {} reaches itself through its base formula. Cannot "
                        "calculate value.",
                        ToString()));
    CalculatingScope scope(m_Calculating);
    const FormulaAsset& base = *m_BaseFormula;

    // The editor keeps the period positive; authored data that is not gets the editor's value.
    const float period = m_Period > 0 ? m_Period : std::numeric_limits<float>::denorm_min();
    const float shifted = x - m_PeriodOffset;
    float input = Utilities::KelmMath::PositiveMod(shifted, period);
    const float periods = static_cast<float>(PeriodCount(shifted / period));
    if (m_NormalizePeriodInput)
        input = input / period;
    float value = base.Calculate(input) + m_PeriodOutputGap * periods;
    if (m_ConnectPeriodTerminals) {
        const float end = m_NormalizePeriodInput ? period / period : period;
        const float start = m_NormalizePeriodInput ? 0.0f / period : 0.0f;
        value = value + (base.Calculate(end) - base.Calculate(start)) * periods;
    }
    return value;
}

}  // namespace Kelm::Framework::Formulation
