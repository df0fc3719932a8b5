/*
 * Computes remainders whose sign the caller chooses, where % and fmod follow the dividend. The
 * public overloads only pick the sign side and hand over to a template: the integer ones pass
 * through Magnitude and Wrap in the wider type, the floating ones apply fmod twice. A cyclic sum
 * is the same remainder taken of number plus addition.
 */
#include "framework/foundation/utilities/kelm_math.h"

#include <cmath>
#include <string>

#include "engine/core/exceptions.h"

namespace Kelm::Framework::Utilities {
namespace {

// Each integer type computes in one twice as wide.
template <class T>
struct Wide;
template <>
struct Wide<int> {
    using Type = int64_t;
};
template <>
struct Wide<int64_t> {
    using Type = __int128;
};

template <class T>
typename Wide<T>::Type Magnitude(T value, const char* paramName) {
    // Must come before any %, since integer division by zero is undefined behaviour.
    if (value == 0)
        throw engine::ArgumentOutOfRangeException(paramName, "Attempted to divide by zero.");
    using W = typename Wide<T>::Type;
    // Widened before the negation: -2147483648 has no positive counterpart in int.
    return value < 0 ? -static_cast<W>(value) : static_cast<W>(value);
}

// The remainder of value by u, moved by +u or -u and taken again: the result lies in [0, u) or
// (-u, 0], inside T's range since u is at most T's largest magnitude.
template <class T>
T Wrap(typename Wide<T>::Type value, typename Wide<T>::Type u, bool positive) {
    // With u = 3, value -7 gives -1, then 2, and stays 2; value 7 on the negative side gives 1,
    // then -2. The second % matters for 6, where 0 + 3 must fall back to 0.
    return static_cast<T>((value % u + (positive ? u : -u)) % u);
}

template <class T>
T IntegerMod(T dividend, T divisor, bool positive) {
    return Wrap<T>(dividend, Magnitude(divisor, "divisor"), positive);
}

template <class T>
T IntegerAddCyclic(T number, T addition, T unit, bool positive) {
    using W = typename Wide<T>::Type;
    // One widened operand makes the whole addition wide, so 2147483647 + 1 does not overflow.
    return Wrap<T>(static_cast<W>(number) + addition, Magnitude(unit, "unit"), positive);
}

template <class F>
F FloatingMod(F dividend, F divisor, bool positive) {
    const F u = std::fabs(divisor);
    // The outer fmod also catches rounding: a tiny negative remainder plus u can round to u
    // itself, which becomes 0.
    return std::fmod(std::fmod(dividend, u) + (positive ? u : -u), u);
}

template <class F>
F FloatingAddCyclic(F number, F addition, F unit, bool positive) {
    const F u = std::fabs(unit);
    // Added in F, so a small addition to a large number can be lost to rounding.
    const F sum = number + addition;
    return std::fmod(std::fmod(sum, u) + (positive ? u : -u), u);
}

}  // namespace

int KelmMath::PositiveMod(int a, int d) {
    return IntegerMod(a, d, true);
}
float KelmMath::PositiveMod(float a, float d) {
    return FloatingMod(a, d, true);
}
int64_t KelmMath::PositiveMod(int64_t a, int64_t d) {
    return IntegerMod(a, d, true);
}
double KelmMath::PositiveMod(double a, double d) {
    return FloatingMod(a, d, true);
}

int KelmMath::NegativeMod(int a, int d) {
    return IntegerMod(a, d, false);
}
float KelmMath::NegativeMod(float a, float d) {
    return FloatingMod(a, d, false);
}
int64_t KelmMath::NegativeMod(int64_t a, int64_t d) {
    return IntegerMod(a, d, false);
}
double KelmMath::NegativeMod(double a, double d) {
    return FloatingMod(a, d, false);
}

int KelmMath::AddCyclic(int n, int add, int unit) {
    // The sign of n decides, not that of the sum: (1, -3, 5) gives 3, and (-1, 3, 5) gives -3.
    return IntegerAddCyclic(n, add, unit, n >= 0);
}
float KelmMath::AddCyclic(float n, float add, float unit) {
    return FloatingAddCyclic(n, add, unit, !(n < 0));
}
int64_t KelmMath::AddCyclic(int64_t n, int64_t add, int64_t unit) {
    return IntegerAddCyclic(n, add, unit, n >= 0);
}
double KelmMath::AddCyclic(double n, double add, double unit) {
    return FloatingAddCyclic(n, add, unit, !(n < 0));
}

int KelmMath::AddCyclic(int n, int add, int unit, bool isPositiveResult) {
    return IntegerAddCyclic(n, add, unit, isPositiveResult);
}
float KelmMath::AddCyclic(float n, float add, float unit, bool isPositiveResult) {
    return FloatingAddCyclic(n, add, unit, isPositiveResult);
}
int64_t KelmMath::AddCyclic(int64_t n, int64_t add, int64_t unit, bool isPositiveResult) {
    return IntegerAddCyclic(n, add, unit, isPositiveResult);
}
double KelmMath::AddCyclic(double n, double add, double unit, bool isPositiveResult) {
    return FloatingAddCyclic(n, add, unit, isPositiveResult);
}

}  // namespace Kelm::Framework::Utilities
