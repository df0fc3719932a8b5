#pragma once
// Remainders with a fixed sign and cyclic sums, for indexes that wrap around a count and for
// periodic values.
//
// u is |divisor| (or |unit|). Integer forms work in a wider type, so that neither the smallest
// value nor a sum beyond the type's range overflows: the result is the true remainder. A divisor
// or unit of 0 throws ArgumentOutOfRangeException. Floating forms keep IEEE arithmetic in their
// own precision: a unit of 0, or an infinite or NaN argument, gives NaN.
#include <cstdint>

namespace Kelm::Framework::Utilities {

class KelmMath {
  public:
    KelmMath() = delete;

    // ((a % u) + u) % u, in [0, u).
    static int PositiveMod(int dividend, int divisor);
    static float PositiveMod(float dividend, float divisor);
    static int64_t PositiveMod(int64_t dividend, int64_t divisor);
    static double PositiveMod(double dividend, double divisor);

    // ((a % u) - u) % u, in (-u, 0].
    static int NegativeMod(int dividend, int divisor);
    static float NegativeMod(float dividend, float divisor);
    static int64_t NegativeMod(int64_t dividend, int64_t divisor);
    static double NegativeMod(double dividend, double divisor);

    // (number + addition) wrapped into the unit, on the sign side of number: [0, u) when
    // number >= 0, (-u, 0] when number < 0.
    static int AddCyclic(int number, int addition, int unit);
    static float AddCyclic(float number, float addition, float unit);
    static int64_t AddCyclic(int64_t number, int64_t addition, int64_t unit);
    static double AddCyclic(double number, double addition, double unit);

    // The same, on the side chosen by isPositiveResult.
    static int AddCyclic(int number, int addition, int unit, bool isPositiveResult);
    static float AddCyclic(float number, float addition, float unit, bool isPositiveResult);
    static int64_t AddCyclic(int64_t number, int64_t addition, int64_t unit, bool isPositiveResult);
    static double AddCyclic(double number, double addition, double unit, bool isPositiveResult);
};

}  // namespace Kelm::Framework::Utilities
