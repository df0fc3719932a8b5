#pragma once
// Formulas: authored data assets that map a number to a number (an upgrade level to a price, an
// encounter number to a stat). All arithmetic is single precision, as authored.
//
// Inputs the arithmetic cannot take give a defined result instead of undefined behaviour:
// linear, quadratic, polynomial and curve formulas follow IEEE arithmetic (NaN in, NaN out); a
// polynomial's zero constants add nothing, also once a power of x has overflowed; the table reads
// NaN and everything at or below 1 as its first entry and everything beyond it (infinity
// included) as its last; the periodic formula reads a period that is not positive as the
// smallest positive float (as the editor does when the asset is edited) and keeps the period
// count inside the integer range (NaN counts 0 periods).
#include <optional>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "engine/data/curve.h"

namespace Kelm::Framework::Formulation {

class FormulaAsset : public engine::DataAsset {
  public:
    // The editor's identifier of m_Plot.
    static constexpr int PlotId = 0;

    // Preview data of the editor's plot tool; nothing at run time reads it.
    struct PlotInfo {
        static constexpr int PlotRangeStartId = 1;
        static constexpr int PlotRangeEndId = 2;
        static constexpr int PlotRateId = 3;

        PlotInfo() = default;
        // The height only sizes the editor's drawing; it is not kept.
        PlotInfo(std::optional<engine::Curve> curve, float start, float end, float height,
                 float plotRate);

        std::optional<engine::Curve> m_Curve;
        float rangeStart = 0;
        float rangeEnd = 0;
        float rate = 0;
    };

    virtual float Calculate(float input) const = 0;

    const PlotInfo& Plot() const { return m_Plot; }

    // Authored, editor-only.
    PlotInfo m_Plot;

  protected:
    FormulaAsset();
};

// Menu "KELM/Framework/Formulation/Formulas/Linear": offset + slope * x.
class LinearFormula : public FormulaAsset {
  public:
    float Calculate(float x) const override;
    float Offset() const { return m_Offset; }
    float Slope() const { return m_Slope; }

    // Authored.
    float m_Offset = 0;
    float m_Slope = 1;
};

// Menu "KELM/Framework/Formulation/Formulas/Quadratic": c + (b * x + (a * x) * x).
class QuadraticFormula : public FormulaAsset {
  public:
    float Calculate(float x) const override;
    float Constant() const { return m_Constant; }
    float Exp1Constant() const { return m_Exp1Constant; }
    float Exp2Constant() const { return m_Exp2Constant; }

    // Authored: c, b and a.
    float m_Constant = 0;
    float m_Exp1Constant = 0;
    float m_Exp2Constant = 0;
};

// Menu "KELM/Framework/Formulation/Formulas/Polynomial": the sum of c_i * x^i.
class PolynomialFormula : public FormulaAsset {
  public:
    // Throws InvalidOperationException when there are no constants.
    float Calculate(float x) const override;

    // Authored: the constant term first.
    std::vector<float> m_Constants;
};

// Menu "KELM/Framework/Formulation/Formulas/Curve": the curve at x.
class CurveFormula : public FormulaAsset {
  public:
    float Calculate(float x) const override { return m_Curve.Evaluate(x); }
    const engine::Curve& Curve() const { return m_Curve; }

    // Authored.
    engine::Curve m_Curve;
};

// Menu "KELM/Framework/Formulation/Formulas/Table": entry k for x rounded to k, entry 1 for x at
// or below 1, the last entry beyond the table.
class TableFormula : public FormulaAsset {
  public:
    enum class RoundMode { Ceil = 0, Floor = 1 };

    // Throws InvalidOperationException when there are no values.
    float Calculate(float x) const override;

    // Authored.
    std::vector<float> m_Values;
    RoundMode m_RoundMode = RoundMode::Ceil;
};

// Menu "KELM/Framework/Formulation/Formulas/Periodic": the base formula repeated every period,
// each whole period adding the output gap and, when connecting, the base formula's rise over one
// period.
class PeriodicFormula : public FormulaAsset {
  public:
    // Throws NullReferenceException without a base formula (MissingReferenceException when it
    // was destroyed), InvalidOperationException when the base formula leads back to this one.
    float Calculate(float x) const override;

    // Authored.
    engine::Ref<FormulaAsset> m_BaseFormula;
    float m_Period = 1;
    float m_PeriodOffset = 0;
    bool m_ConnectPeriodTerminals = false;
    bool m_NormalizePeriodInput = false;
    float m_PeriodOutputGap = 0;

  private:
    // Set while this formula calculates, to catch a chain of base formulas that returns here.
    mutable bool m_Calculating = false;
};

}  // namespace Kelm::Framework::Formulation
