#include "engine/data/curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text.h"

namespace engine {
namespace {
bool EarlierThan(const CurveKey& a, const CurveKey& b) {
    return a.time < b.time;
}

// A key at an infinite or undefined time or value cannot take part in a segment: every
// interpolation through it would be NaN.
bool IsUsable(const CurveKey& key) {
    return std::isfinite(key.time) && std::isfinite(key.value);
}

void CheckKey(const CurveKey& key) {
    if (!IsUsable(key))
        Log::Error(
            fmt::format("Curve: the key ({}, {}) has a time or value that is not finite; "
                        "it is kept but ignored.",
                        ToText(key.time), ToText(key.value)));
    else if (std::isnan(key.inTangent) || std::isnan(key.outTangent))
        Log::Error(
            fmt::format("Curve: the key ({}, {}) has a tangent that is not a number; its "
                        "segments hold the earlier key's value.",
                        ToText(key.time), ToText(key.value)));
}
}  // namespace

Curve::Curve(std::vector<CurveKey> keys) : m_Keys(std::move(keys)) {
    // Unusable keys cannot be ordered with the others; they sort last and are never reached.
    std::stable_sort(m_Keys.begin(), m_Keys.end(), [](const CurveKey& a, const CurveKey& b) {
        if (!IsUsable(a) || !IsUsable(b))
            return IsUsable(a) && !IsUsable(b);
        return a.time < b.time;
    });
    for (const CurveKey& key : m_Keys)
        CheckKey(key);
}

Curve Curve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    float slope = timeEnd == timeStart ? 0.0f : (valueEnd - valueStart) / (timeEnd - timeStart);
    return Curve(
        {CurveKey(timeStart, valueStart, 0, slope), CurveKey(timeEnd, valueEnd, slope, 0)});
}

Curve Curve::Constant(float timeStart, float timeEnd, float value) {
    return Curve({CurveKey(timeStart, value), CurveKey(timeEnd, value)});
}

float Curve::Evaluate(float time) const {
    if (std::isnan(time))
        return std::numeric_limits<float>::quiet_NaN();
    // Only keys with a finite time and value take part.
    auto end = std::find_if(m_Keys.begin(), m_Keys.end(),
                            [](const CurveKey& key) { return !IsUsable(key); });
    if (end == m_Keys.begin())
        return 0.0f;
    const CurveKey& first = *m_Keys.begin();
    const CurveKey& last = *(end - 1);
    if (time <= first.time)
        return first.value;
    if (time >= last.time)
        return last.value;

    // The segment [k0, k1) holding the time; it has a positive length since k0.time < time.
    auto next = std::upper_bound(m_Keys.begin(), end, CurveKey(time, 0), EarlierThan);
    const CurveKey& k0 = *(next - 1);
    const CurveKey& k1 = *next;
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent))
        return k0.value;

    float dt = k1.time - k0.time;
    float s = (time - k0.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    float m0 = k0.outTangent * dt;
    float m1 = k1.inTangent * dt;
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

int Curve::AddKey(const CurveKey& key) {
    // After every key of equal or earlier time, before the first later one (or an unusable one,
    // which stay last).
    CheckKey(key);
    auto at = std::find_if(m_Keys.begin(), m_Keys.end(), [&](const CurveKey& existing) {
        return !IsUsable(existing) || (IsUsable(key) && existing.time > key.time);
    });
    auto inserted = m_Keys.insert(at, key);
    return static_cast<int>(inserted - m_Keys.begin());
}

void Curve::RemoveKey(int index) {
    if (index < 0 || index >= Length())
        throw ArgumentOutOfRangeException("index");
    m_Keys.erase(m_Keys.begin() + index);
}

const CurveKey& Curve::operator[](int index) const {
    if (index < 0 || index >= Length())
        throw IndexOutOfRangeException();
    return m_Keys[index];
}

}  // namespace engine
