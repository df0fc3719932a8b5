/*
 * Implements stateless scalar, vector and rotation helpers; apart from the velocity that
 * SmoothDamp writes back, they only return values. Lengths and angles are mostly worked out in
 * double and narrowed to float at the end. Vector code leans on LengthD and Normalized, and
 * rotation code on the quaternion Normalized, which turn unusable input into zero or the identity,
 * so callers test for those values before going on. Many guards are written as a negated
 * comparison, such as !(x > limit), because that form also catches NaN.
 */
#include "engine/math/maths.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {
namespace {

// Lengths in double so that large components do not overflow to infinity when squared.
double LengthD(const glm::vec3& v) {
    double x = v.x, y = v.y, z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}
double LengthD(const glm::vec2& v) {
    double x = v.x, y = v.y;
    return std::sqrt(x * x + y * y);
}

// Inputs already rounded to a whole number (or NaN or infinite).
int WholeToInt(float whole) {
    // The int range is [-2^31, 2^31); both bounds are exact floats.
    if (!(whole >= -2147483648.0f && whole < 2147483648.0f))
        return INT_MIN;
    return static_cast<int>(whole);
}

glm::quat Identity() {
    return glm::quat(1, 0, 0, 0);
}

// fmod keeps the sign of its input, so negative angles need a turn added: 725 gives 5, while -90
// stays -90 and then becomes 270.
float Wrap360(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0)
        a += 360.0f;
    if (a >= 360.0f)  // a tiny negative angle plus 360 rounds to 360
        a -= 360.0f;
    return a + 0.0f;  // no -0
}

}  // namespace

// --- Scalars ---------------------------------------------------------------------------------

float Sign(float v) {
    return v >= 0 || std::isnan(v) ? 1.0f : -1.0f;
}

// NaN fails both tests and comes back unchanged. If min is above max, the min test comes first:
// Clamp(5, 10, 0) gives 10.
float Clamp(float v, float min, float max) {
    if (v < min)
        return min;
    if (v > max)
        return max;
    return v;
}

int Clamp(int v, int min, int max) {
    if (v < min)
        return min;
    if (v > max)
        return max;
    return v;
}

float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
    t = Clamp01(t);
    // At t = 1 the formula can miss b through rounding: from 1e8 to 1, b - a rounds to -1e8 and
    // the sum is 0.
    if (t == 1.0f)
        return b;
    return a + (b - a) * t;
}

float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float InverseLerp(float a, float b, float v) {
    if (a == b)
        return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::isnan(maxDelta))
        return current;
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + Sign(target - current) * maxDelta;
}

bool Approximately(float a, float b) {
    if (a == b)  // also equal infinities, whose difference is NaN
        return true;
    // The tolerance scales with the larger value: about 0.001 at 1000, but 1e-16 when comparing 0
    // with 1e-10, so those two count as different.
    float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kFloatEpsilon * 8);
    return std::fabs(b - a) < tolerance;
}

int TruncToInt(float v) {
    return WholeToInt(std::trunc(v));
}
int FloorToInt(float v) {
    return WholeToInt(std::floor(v));
}
int CeilToInt(float v) {
    return WholeToInt(std::ceil(v));
}
int RoundToInt(float v) {
    return WholeToInt(std::nearbyint(v));
}

int SaturateToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    if (!(deltaTime > 0))
        return current;
    if (!(smoothTime > 1e-4f))
        smoothTime = 1e-4f;
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x) with a cubic in the denominator: x = 1 gives 1 / 2.715 = 0.368. It
    // shrinks toward 0 as the frame gets longer.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float originalTarget = target;
    float maxChange = std::max(maxSpeed, 0.0f) * smoothTime;
    // Limiting the offset limits the speed. From 0 to 100 with smoothTime 0.5 and maxSpeed 10,
    // maxChange is 5, so change is -5 and the working target becomes 5; the real one is kept for
    // the overshoot test.
    float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // For a target away from current, the two comparisons agree when the step has reached or
    // passed it: above it on the way up, at or below it on the way down.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

// --- Vectors ---------------------------------------------------------------------------------

float Magnitude(const glm::vec3& v) {
    return static_cast<float>(LengthD(v));
}
float SqrMagnitude(const glm::vec3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
float Distance(const glm::vec3& a, const glm::vec3& b) {
    return Magnitude(a - b);
}
float Distance(const glm::vec2& a, const glm::vec2& b) {
    return static_cast<float>(LengthD(a - b));
}

glm::vec3 Normalized(const glm::vec3& v) {
    double length = LengthD(v);
    if (!(length > 1e-5) || std::isinf(length))
        return glm::vec3(0.0f);
    return glm::vec3(static_cast<float>(v.x / length), static_cast<float>(v.y / length),
                     static_cast<float>(v.z / length));
}

glm::vec2 Normalized(const glm::vec2& v) {
    double length = LengthD(v);
    if (!(length > 1e-5) || std::isinf(length))
        return glm::vec2(0.0f);
    return glm::vec2(static_cast<float>(v.x / length), static_cast<float>(v.y / length));
}

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return glm::vec3(Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t));
}

glm::vec3 LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * t;
}

namespace {
template <class V>
V MoveTowardsImpl(const V& current, const V& target, float maxDistanceDelta) {
    if (std::isnan(maxDistanceDelta))
        return current;
    V delta = target - current;
    double distance = LengthD(delta);
    // The zero-distance test also covers a negative maxDistanceDelta, which would otherwise reach
    // the division by distance below.
    if (distance == 0 || (maxDistanceDelta >= 0 && distance <= maxDistanceDelta))
        return target;
    return current + delta * static_cast<float>(maxDistanceDelta / distance);
}
}  // namespace

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta) {
    return MoveTowardsImpl(current, target, maxDistanceDelta);
}
glm::vec2 MoveTowards(const glm::vec2& current, const glm::vec2& target, float maxDistanceDelta) {
    return MoveTowardsImpl(current, target, maxDistanceDelta);
}

bool Approximately(const glm::vec3& a, const glm::vec3& b) {
    return SqrMagnitude(a - b) < kVectorEqualSqr;
}
bool Approximately(const glm::vec2& a, const glm::vec2& b) {
    glm::vec2 d = a - b;
    return d.x * d.x + d.y * d.y < kVectorEqualSqr;
}

float Angle(const glm::vec3& from, const glm::vec3& to) {
    double denominator = LengthD(from) * LengthD(to);
    if (!(denominator > 1e-15) || std::isinf(denominator))
        return 0.0f;
    double dot = double(from.x) * to.x + double(from.y) * to.y + double(from.z) * to.z;
    // Rounding can push the ratio just outside [-1, 1], where acos returns NaN.
    double cosine = std::clamp(dot / denominator, -1.0, 1.0);
    return static_cast<float>(std::acos(cosine) * (180.0 / 3.14159265358979323846));
}

glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal) {
    float sqr = glm::dot(onNormal, onNormal);
    if (sqr < 1e-10f)
        return glm::vec3(0.0f);
    return onNormal * (glm::dot(v, onNormal) / sqr);
}

glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal) {
    return v - Project(v, planeNormal);
}

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                     float smoothTime, float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0))
        return current;
    if (!(smoothTime > 1e-4f))
        smoothTime = 1e-4f;
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    glm::vec3 change = current - target;
    glm::vec3 originalTarget = target;
    float maxChange = std::max(maxSpeed, 0.0f) * smoothTime;
    double length = LengthD(change);
    // The offset is shortened as a whole, not per axis, so its direction is kept. Since maxChange
    // is at least 0, length is above 0 whenever the division runs.
    if (length > maxChange)
        change = change * static_cast<float>(maxChange / length);
    glm::vec3 goal = current - change;
    glm::vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 output = goal + (change + temp) * decay;
    // Positive when the new position lies beyond the target as seen from current. With current at
    // 0, target at 10 and output at 10.2 on one axis, the product is 10 * 0.2 = 2, so the move
    // stops at the target.
    if (glm::dot(originalTarget - current, output - originalTarget) > 0) {
        output = originalTarget;
        velocity = glm::vec3(0.0f);
    }
    return output;
}

// --- Rotations -------------------------------------------------------------------------------

glm::quat AngleAxis(float angle, const glm::vec3& axis) {
    glm::vec3 unit = Normalized(axis);
    if (unit == glm::vec3(0.0f))
        return Identity();
    return glm::angleAxis(angle * kDeg2Rad, unit);
}

glm::quat Euler(float x, float y, float z) {
    return Normalized(AngleAxis(y, Axis::kUp) * AngleAxis(x, Axis::kRight) *
                      AngleAxis(z, Axis::kForward));
}
glm::quat Euler(const glm::vec3& angles) {
    return Euler(angles.x, angles.y, angles.z);
}

glm::vec3 ToEuler(const glm::quat& rotation) {
    glm::mat3 m = glm::mat3_cast(Normalized(rotation));
    // R(row, col) = m[col][row]. For R = Ry * Rx * Rz: R12 = -sin x, R10 = cos x sin z,
    // R11 = cos x cos z, R02 = cos x sin y, R22 = cos x cos y.
    auto R = [&](int row, int col) { return static_cast<double>(m[col][row]); };
    // cosX is a length and so never negative, which puts x in [-90, 90] before wrapping. Angles
    // beyond that read back as other angles for the same rotation: Euler(120, 0, 0) returns (60,
    // 180, 180).
    double cosX = std::sqrt(R(1, 0) * R(1, 0) + R(1, 1) * R(1, 1));
    double x = std::atan2(-R(1, 2), cosX);
    double y, z;
    if (cosX > 1e-4) {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else {
        // Looking straight up or down: only y + z (or y - z) is defined; put it all in y.
        y = std::atan2(-R(2, 0), R(0, 0));
        // With z = 0 the first column of Ry * Rx is (cos y, 0, -sin y), which is what the atan2
        // for y reads.
        z = 0;
    }
    constexpr double kToDeg = 180.0 / 3.14159265358979323846;
    return glm::vec3(Wrap360(static_cast<float>(x * kToDeg)),
                     Wrap360(static_cast<float>(y * kToDeg)),
                     Wrap360(static_cast<float>(z * kToDeg)));
}

glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to) {
    glm::vec3 a = Normalized(from);
    glm::vec3 b = Normalized(to);
    if (a == glm::vec3(0.0f) || b == glm::vec3(0.0f))
        return Identity();
    float d = glm::dot(a, b);
    if (d >= 1.0f - 1e-6f)
        return Identity();
    if (d <= -1.0f + 1e-6f) {
        // Opposite directions: half a turn about any axis perpendicular to a.
        glm::vec3 axis = glm::cross(a, Axis::kRight);
        // If a runs along the x axis, its cross product with kRight vanishes; kUp is then at a
        // right angle to a and gives a usable axis.
        if (SqrMagnitude(axis) < 1e-6f)
            axis = glm::cross(a, Axis::kUp);
        return AngleAxis(180.0f, axis);
    }
    glm::vec3 c = glm::cross(a, b);
    // (1 + cos, sin * axis) is a multiple of the half-angle quaternion (cos half, sin half *
    // axis), so normalising is enough. For a right angle d = 0, and w becomes 1 / sqrt(2) = 0.707.
    return Normalized(glm::quat(1.0f + d, c.x, c.y, c.z));
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    glm::vec3 f = Normalized(forward);
    if (f == glm::vec3(0.0f))
        return Identity();
    glm::vec3 right = glm::cross(up, f);
    if (SqrMagnitude(right) < 1e-12f)
        return FromToRotation(Axis::kForward, f);
    right = Normalized(right);
    // The squared test above lets lengths from 1e-6 up pass, but Normalized returns zero up to
    // 1e-5; this catches the gap between them.
    if (right == glm::vec3(0.0f))
        return FromToRotation(Axis::kForward, f);
    glm::vec3 trueUp = glm::cross(f, right);
    return Normalized(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

glm::quat Normalized(const glm::quat& q) {
    double lengthSqr =
        double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z;
    if (!(lengthSqr > 1e-24) || std::isinf(lengthSqr))
        return Identity();
    double length = std::sqrt(lengthSqr);
    return glm::quat(static_cast<float>(q.w / length), static_cast<float>(q.x / length),
                     static_cast<float>(q.y / length), static_cast<float>(q.z / length));
}

glm::quat SlerpUnclamped(const glm::quat& from, const glm::quat& to, float t) {
    glm::quat a = Normalized(from);
    glm::quat b = Normalized(to);
    float cosine = glm::dot(a, b);
    if (cosine < 0) {  // take the shorter arc
        b = -b;
        cosine = -cosine;
    }
    if (cosine > 0.9995f) {
        // Nearly the same rotation: a normalised linear blend is exact enough and avoids
        // dividing by a vanishing sine.
        return Normalized(glm::quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t,
                                    a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
    }
    // Here cosine lies in [0, 0.9995], so acos has valid input and sinTheta is at least about
    // 0.03.
    float theta = std::acos(cosine);
    float sinTheta = std::sin(theta);
    // theta is half the turn, since quaternions carry half angles. For a 90-degree turn at t = 0.5
    // it is 45 degrees, and both weights are 0.383 / 0.707 = 0.541.
    float wa = std::sin((1.0f - t) * theta) / sinTheta;
    float wb = std::sin(t * theta) / sinTheta;
    return Normalized(glm::quat(wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y,
                                wa * a.z + wb * b.z));
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

bool Approximately(const glm::quat& a, const glm::quat& b) {
    // A dot product of 0.999999 is a turn of about 0.16 degrees, so smaller turns count as equal;
    // Angle then reports 0 and RotateTowards jumps to its goal.
    return std::fabs(glm::dot(Normalized(a), Normalized(b))) > kQuatEqualDot;
}

float Angle(const glm::quat& a, const glm::quat& b) {
    if (Approximately(a, b))
        return 0.0f;
    // The turn between them is r = a^-1 * b; its angle from atan2 keeps precision for small turns,
    // where acos of the dot product would not.
    glm::quat r = glm::conjugate(Normalized(a)) * Normalized(b);
    double s = std::sqrt(double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z);
    double angle = 2.0 * std::atan2(s, std::fabs(double(r.w)));
    return static_cast<float>(angle * (180.0 / 3.14159265358979323846));
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta) {
    if (std::isnan(maxDegreesDelta))
        return from;
    float angle = Angle(from, to);
    if (angle == 0.0f)
        return to;
    // With 90 degrees to go and a limit of 30, t is 1/3. A negative limit gives a negative t, and
    // SlerpUnclamped then turns away from the goal.
    float t = maxDegreesDelta / angle;
    if (t >= 1.0f)
        return to;
    return SlerpUnclamped(from, to, t);
}

}  // namespace engine
