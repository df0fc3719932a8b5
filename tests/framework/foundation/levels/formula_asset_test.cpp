// Formulas: the values of each kind in single precision, the empty-data errors, and inputs the
// arithmetic cannot take (NaN, infinities, values beyond the integer range, bad periods).
#include "framework/foundation/levels/formula_asset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/exceptions.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/data/curve.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace formula_test {
using namespace Kelm::Framework::Formulation;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Creates a formula asset named after its type and then runs setup on it, so fields are assigned
// after creation. The name matters to the circular-base test, which expects it in the error text.
// An empty setup would throw when called.
template <class F>
F* Make(std::function<void(F&)> setup) {
    F* formula = engine::DataAsset::Create<F>(engine::TypeOf<F>().name);
    setup(*formula);
    return formula;
}

// Exact comparison (NaN equals NaN): the formulas promise single-precision results, not close
// ones.
void ExpectSame(float actual, float expected) {
    // NaN compares unequal to itself, so it needs its own branch; other values go through
    // EXPECT_EQ, which allows no tolerance.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << actual;
    else
        EXPECT_EQ(actual, expected);
}

// One point of a formula: the input and the exact float it must give.
struct Case {
    float x;
    float expected;
};

// Checks the points in order, tracing the formula's name and the input so that a failure inside
// ExpectSame can be told apart from its neighbours.
void ExpectCases(const FormulaAsset& formula, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << formula.Name() << " at " << c.x);
        ExpectSame(formula.Calculate(c.x), c.expected);
    }
}

class Formulas : public foundation_test::FoundationTest {};

TEST_F(Formulas, LinearAndQuadratic) {
    auto* linear = Make<LinearFormula>([](LinearFormula& f) {
        f.m_Offset = 0.1f;
        f.m_Slope = 0.2f;
    });
    // 0.1f + 0.2f * 3 is 0.70000005f in float; in double it would round to 0.7f.
    ExpectCases(*linear, {{0, 0.1f}, {3, 0.70000005f}, {-0.5f, 0}, {kNaN, kNaN}, {kInf, kInf}});

    auto* quadratic = Make<QuadraticFormula>([](QuadraticFormula& f) {
        f.m_Constant = 1;
        f.m_Exp1Constant = 2;
        f.m_Exp2Constant = 3;
    });
    // At 2 the sum is 1 + 2 * 2 + 3 * 4 = 17, and at -1 it is 1 - 2 + 3 = 2.
    ExpectCases(*quadratic, {{0, 1}, {2, 17}, {-1, 2}, {0.5f, 2.75f}, {kNaN, kNaN}});

    // An untouched linear formula has offset 0 and slope 1, so it returns its input. The periodic
    // tests rely on this for their base.
    auto* defaults = Make<LinearFormula>([](LinearFormula&) {});
    ExpectCases(*defaults, {{0, 0}, {7.5f, 7.5f}});
    EXPECT_EQ(defaults->Offset(), 0);
    EXPECT_EQ(defaults->Slope(), 1);
}

TEST_F(Formulas, PolynomialSumsTheConstantsTimesPowersOfX) {
    auto* polynomial = Make<PolynomialFormula>([](PolynomialFormula& f) {
        f.m_Constants = {1, 2, 3};
    });
    // The constant at index i multiplies x to the power i, lowest power first: {1, 2, 3} at 2
    // gives 1 + 4 + 12 = 17.
    ExpectCases(*polynomial, {{2, 17}, {0, 1}, {-1, 2}, {kNaN, kNaN}});

    // A zero constant adds nothing even where x's power has overflowed to infinity, but a NaN x
    // still gives NaN.
    auto* sparse = Make<PolynomialFormula>([](PolynomialFormula& f) {
        f.m_Constants = {5, 0, 0, 0};
    });
    // The square of 1e20 is already beyond the float range, and 0 times infinity is NaN, so plain
    // multiplication would turn the expected 5 into NaN.
    ExpectCases(*sparse, {{1e20f, 5}, {kInf, 5}, {-kInf, 5}, {3, 5}, {kNaN, kNaN}});
    auto* zero = Make<PolynomialFormula>([](PolynomialFormula& f) { f.m_Constants = {0, 0}; });
    ExpectCases(*zero, {{2, 0}, {kInf, 0}, {kNaN, kNaN}});
    // With a single constant the input has no influence, so even NaN gives 4, unlike the
    // two-constant case above.
    auto* constant = Make<PolynomialFormula>([](PolynomialFormula& f) { f.m_Constants = {4}; });
    ExpectCases(*constant, {{kNaN, 4}, {kInf, 4}});
}

TEST_F(Formulas, CurveIsTheCurveAtX) {
    // The line runs from 10 at x = 1 to 50 at x = 5, so 3 gives 30. Inputs outside that span take
    // the nearer end value: -2 gives 10 and 9 gives 50.
    auto* curve = Make<CurveFormula>(
        [](CurveFormula& f) { f.m_Curve = engine::Curve::Linear(1, 10, 5, 50); });
    ExpectCases(*curve, {{1, 10}, {3, 30}, {5, 50}, {-2, 10}, {9, 50}, {kNaN, kNaN}});
    EXPECT_EQ(curve->Curve(), engine::Curve::Linear(1, 10, 5, 50));
    // A curve formula left unset gives 0, whereas a polynomial or table without data throws.
    auto* empty = Make<CurveFormula>([](CurveFormula&) {});
    ExpectCases(*empty, {{3, 0}});
}

TEST_F(Formulas, TableReadsTheEntryOfTheRoundedInputClampedToTheTable) {
    auto* ceil = Make<TableFormula>([](TableFormula& f) { f.m_Values = {2, 4, 8}; });
    EXPECT_EQ(ceil->m_RoundMode, TableFormula::RoundMode::Ceil);
    // Entries count from 1: 1.2 rounds up to 2 and reads 4, and 2.0001 rounds up to 3 and reads 8.
    // Results below 1 or above 3 read the first or last entry, and NaN reads the first.
    ExpectCases(*ceil, {{0.2f, 2},
                        {1, 2},
                        {1.2f, 4},
                        {2, 4},
                        {2.0001f, 8},
                        {7, 8},
                        {-5, 2},
                        // Beyond the integer range and the non-numbers, never converted.
                        {3e9f, 8},
                        {-3e9f, 2},
                        {std::numeric_limits<float>::max(), 8},
                        {kInf, 8},
                        {-kInf, 2},
                        {kNaN, 2}});

    auto* floor = Make<TableFormula>([](TableFormula& f) {
        f.m_Values = {2, 4, 8};
        f.m_RoundMode = TableFormula::RoundMode::Floor;
    });
    // The same table rounded down: 1.9 becomes 1 and reads 2, 2.9 becomes 2 and reads 4, and 0.5
    // becomes 0, which is clamped to the first entry.
    ExpectCases(*floor, {{1.9f, 2}, {2.0f, 4}, {2.9f, 4}, {3, 8}, {0.5f, 2}, {kInf, 8}, {kNaN, 2}});

    auto* single = Make<TableFormula>([](TableFormula& f) { f.m_Values = {6}; });
    ExpectCases(*single, {{-1, 6}, {1, 6}, {100, 6}});
}

TEST_F(Formulas, EmptyPolynomialOrTableCannotCalculate) {
    auto* polynomial = Make<PolynomialFormula>([](PolynomialFormula&) {});
    auto* table = Make<TableFormula>([](TableFormula&) {});
    // A try block is used instead of EXPECT_THROW so that the message can be compared too;
    // ADD_FAILURE catches the case where nothing is thrown.
    try {
        polynomial->Calculate(1);
        ADD_FAILURE() << "no error";
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(),
                     "The constants are empty in the polynomial formula. Cannot calculate value.");
    }
    try {
        table->Calculate(1);
        ADD_FAILURE() << "no error";
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(),
                     "The values are empty in the table formula. Cannot calculate value.");
    }
}

// Uses the identity as the base formula, so a result shows directly which input the base was given
// plus what was added for whole periods.
class PeriodicFormulas : public foundation_test::FoundationTest {
  protected:
    void SetUp() override {
        // The base set-up resets the engine, so it must run before the identity asset is created.
        FoundationTest::SetUp();
        m_Identity = Make<LinearFormula>([](LinearFormula&) {});
    }
    // Assigns the base before running setup, so a test may still replace it. Capturing setup by
    // reference is sound because Make calls the lambda before it returns.
    PeriodicFormula* Periodic(std::function<void(PeriodicFormula&)> setup) {
        return Make<PeriodicFormula>([&](PeriodicFormula& f) {
            f.m_BaseFormula = m_Identity;
            setup(f);
        });
    }
    LinearFormula* m_Identity = nullptr;
};

TEST_F(PeriodicFormulas, RepeatsTheBaseEveryPeriodAddingTheGapPerWholePeriod) {
    auto* gap = Periodic([](PeriodicFormula& f) {
        f.m_Period = 10;
        f.m_PeriodOutputGap = 5;
    });
    // 25 is two whole periods with 5 left, so 5 + 2 * 5 = 15. Periods are counted downwards for
    // negative input: -5 lies in period -1 with remainder 5, giving 5 - 5 = 0.
    ExpectCases(*gap, {{25, 15}, {-5, 0}, {0, 0}, {10, 5}, {9.5f, 9.5f}, {-10, -5}});

    auto* connected = Periodic([](PeriodicFormula& f) {
        f.m_Period = 10;
        f.m_ConnectPeriodTerminals = true;
    });
    // Connecting makes the identity continuous again: 5 + (10 - 0) * 2.
    ExpectCases(*connected, {{25, 25}, {-5, -5}, {10, 10}});

    auto* offset = Periodic([](PeriodicFormula& f) {
        f.m_Period = 4;
        f.m_PeriodOffset = 1;
        f.m_PeriodOutputGap = 100;
    });
    // The offset moves where periods start, and the base sees the distance from that start. 10 is
    // 9 past the offset: two periods and 1 left, so 1 + 200 = 201. 0 lies in period -1 with 3
    // left, so 3 - 100 = -97.
    ExpectCases(*offset, {{1, 0}, {4, 3}, {5, 100}, {10, 201}, {0, -97}});
}

TEST_F(PeriodicFormulas, NormalisingFeedsTheBaseTheFractionOfThePeriod) {
    auto* normalised = Periodic([](PeriodicFormula& f) {
        f.m_Period = 4;
        f.m_NormalizePeriodInput = true;
        f.m_PeriodOutputGap = 10;
    });
    // 6 is one period and 2 left; the base gets 2 / 4 = 0.5 and the gap adds 10. For -1 the
    // remainder is 3, so 0.75 - 10 = -9.25.
    ExpectCases(*normalised, {{1, 0.25f}, {6, 10.5f}, {-1, -9.25f}});

    auto* connected = Periodic([](PeriodicFormula& f) {
        f.m_Period = 4;
        f.m_NormalizePeriodInput = true;
        f.m_ConnectPeriodTerminals = true;
    });
    // The rise over one normalised period is B(1) - B(0) = 1.
    ExpectCases(*connected, {{6, 1.5f}, {9, 2.25f}});
}

TEST_F(PeriodicFormulas, InputsAndPeriodsTheArithmeticCannotTakeGiveDefinedValues) {
    auto* gap = Periodic([](PeriodicFormula& f) {
        f.m_Period = 10;
        f.m_PeriodOutputGap = 1;
    });
    // The period count stays inside the integer range: 2^31 - 1 periods at most; NaN counts none.
    const float maxPeriods = 2147483648.0f;  // INT_MAX as a float
    ExpectCases(*gap, {{1e30f, std::fmod(1e30f, 10.0f) + maxPeriods},
                       {-1e30f, 10 - std::fmod(1e30f, 10.0f) - maxPeriods},
                       {kNaN, kNaN}});
    EXPECT_TRUE(std::isnan(gap->Calculate(kInf))) << "no remainder of an infinite input";

    // Without a gap, a period count out of range adds exactly nothing.
    auto* noGap = Periodic([](PeriodicFormula& f) { f.m_Period = 10; });
    ExpectCases(*noGap, {{3e20f, std::fmod(3e20f, 10.0f)}});

    // A period that is not positive is the smallest positive float, as the editor makes it.
    for (float period : {0.0f, -3.0f, kNaN}) {
        SCOPED_TRACE(period);
        auto* bad = Periodic([&](PeriodicFormula& f) {
            f.m_Period = period;
            f.m_PeriodOutputGap = 1;
        });
        // Any ordinary input spans more of these tiny periods than the count can hold, so 2.5
        // gives the largest count times the gap of 1, and -2.5 its negative. Only 0 counts no
        // periods.
        ExpectCases(*bad, {{0, 0}, {2.5f, maxPeriods}, {-2.5f, -maxPeriods}});
    }
}

TEST_F(PeriodicFormulas, AMissingOrCircularBaseCannotCalculate) {
    // A base that was never assigned raises NullReferenceException, while one assigned and later
    // destroyed raises MissingReferenceException, as checked next.
    auto* none = Make<PeriodicFormula>([](PeriodicFormula&) {});
    EXPECT_THROW(none->Calculate(1), engine::NullReferenceException);

    auto* gone = Periodic([](PeriodicFormula&) {});
    engine::Destroy(m_Identity);
    engine::PlayerLoop::Step(0.1f);
    EXPECT_THROW(gone->Calculate(1), engine::MissingReferenceException);

    // The first formula must exist before the second can point to it, so the loop is closed
    // afterwards by assigning its base directly.
    auto* a = Make<PeriodicFormula>([](PeriodicFormula&) {});
    auto* b = Make<PeriodicFormula>([&](PeriodicFormula& f) { f.m_BaseFormula = a; });
    a->m_BaseFormula = b;
    try {
        a->Calculate(1);
        ADD_FAILURE() << "no error";
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(),
                     "The periodic formula PeriodicFormula (Kelm.Framework.Formulation."
                     "PeriodicFormula) reaches itself through its base formula. Cannot calculate "
                     "value.");
    }
    // The failed calculation leaves nothing behind: once the chain is broken it calculates.
    auto* identity = Make<LinearFormula>([](LinearFormula&) {});
    b->m_BaseFormula = identity;
    // The input now passes through both periodic formulas to the identity and comes back as 0.5. A
    // mark left by the exception would make this call report a circle again.
    EXPECT_EQ(a->Calculate(0.5f), 0.5f);
}

TEST_F(Formulas, EveryKindStartsWithTheSamePreview) {
    std::vector<FormulaAsset*> formulas = {
        Make<LinearFormula>([](auto&) {}),     Make<QuadraticFormula>([](auto&) {}),
        Make<PolynomialFormula>([](auto&) {}), Make<CurveFormula>([](auto&) {}),
        Make<TableFormula>([](auto&) {}),      Make<PeriodicFormula>([](auto&) {})};
    for (FormulaAsset* formula : formulas) {
        SCOPED_TRACE(formula->Name());
        const FormulaAsset::PlotInfo& plot = formula->Plot();
        // No preview curve exists on a new asset; only the default range of 0 to 10 and the rate
        // of 0.5 are set.
        EXPECT_FALSE(plot.m_Curve.has_value());
        EXPECT_EQ(plot.rangeStart, 0);
        EXPECT_EQ(plot.rangeEnd, 10);
        EXPECT_EQ(plot.rate, 0.5f);
    }
}

}  // namespace formula_test
