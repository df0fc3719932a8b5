#pragma once
// Authored curves: keys of (time, value, in tangent, out tangent), evaluated as a cubic Hermite
// spline between neighbouring keys. Before the first key the curve holds the first value, after
// the last key the last value; one key is a constant, no keys evaluate to 0. A key whose time or
// value is not finite is logged when it is given, kept in the list (after the others) and never
// used, so it cannot turn the whole curve into NaN.
#include <vector>

namespace engine {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key

    CurveKey() = default;
    CurveKey(float keyTime, float keyValue) : time(keyTime), value(keyValue) {}
    CurveKey(float keyTime, float keyValue, float in, float out)
        : time(keyTime), value(keyValue), inTangent(in), outTangent(out) {}

    friend bool operator==(const CurveKey&, const CurveKey&) = default;
};

class Curve {
  public:
    Curve() = default;
    // The keys are kept sorted by time (keys of equal time keep their given order).
    explicit Curve(std::vector<CurveKey> keys);

    // A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static Curve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static Curve Constant(float timeStart, float timeEnd, float value);

    // The value at a time. An infinite (or NaN, logged) tangent on either side of a segment makes
    // it a step that holds the earlier key's value; a time that is not a number gives NaN.
    float Evaluate(float time) const;

    const std::vector<CurveKey>& Keys() const { return m_Keys; }
    int Length() const { return static_cast<int>(m_Keys.size()); }
    // Inserts in time order and returns the new key's index.
    int AddKey(const CurveKey& key);
    int AddKey(float time, float value) { return AddKey(CurveKey(time, value)); }
    // Throws engine::ArgumentOutOfRangeException for an index outside the keys.
    void RemoveKey(int index);
    const CurveKey& operator[](int index) const;

    friend bool operator==(const Curve&, const Curve&) = default;

  private:
    std::vector<CurveKey> m_Keys;
};

}  // namespace engine
