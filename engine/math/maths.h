#pragma once
// Vector, quaternion and scalar helpers on glm that gameplay code uses.
//
// Conventions (the whole engine follows them):
// - Left-handed axes: +x right, +y up, +z forward. A rotation of +90 degrees about +y turns +z
//   into +x (a turn to the right); +90 degrees about +x turns +z into -y (looking down).
// - Angles given to and returned from these functions are in degrees.
// - Euler angles (x, y, z) rotate about z first, then x, then y, each about the fixed world axes:
//   Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
//   ToEuler returns each angle in [0, 360).
// - Quaternions are glm::quat, built as glm::quat(w, x, y, z); q and -q are the same rotation and
//   every comparison here treats them so.
// - Degenerate input has a defined result, never NaN from our side: normalising a (near) zero
//   vector gives zero, a look rotation along a zero vector is the identity, and so on (see each
//   function).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// The smallest positive float (denormal); the floor of Approximately's tolerance.
inline constexpr float kFloatEpsilon = 1.401298464e-45f;
// Vectors closer than this (squared distance) are approximately equal.
inline constexpr float kVectorEqualSqr = 1e-10f;
// Rotations whose absolute quaternion dot product exceeds this are approximately equal.
inline constexpr float kQuatEqualDot = 0.999999f;

namespace Axis {
inline constexpr glm::vec3 kRight{1, 0, 0};
inline constexpr glm::vec3 kUp{0, 1, 0};
inline constexpr glm::vec3 kForward{0, 0, 1};
}  // namespace Axis

// --- Scalars ---------------------------------------------------------------------------------

// +1 for v >= 0 (also for -0), -1 otherwise; NaN gives +1.
float Sign(float v);
float Clamp(float v, float min, float max);
int Clamp(int v, int min, int max);
float Clamp01(float v);
// a + (b - a) * t with t clamped to [0, 1]; exact at both ends.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float v);
// Moves current toward target by at most maxDelta, never past it.
float MoveTowards(float current, float target, float maxDelta);
// |b - a| < max(1e-6 * max(|a|, |b|), 8 * kFloatEpsilon): equal up to float rounding.
bool Approximately(float a, float b);

// Float to int conversions with a defined result for every input: NaN and values outside the
// int range give INT_MIN (what the hardware conversion yields), never undefined behaviour.
int TruncToInt(float v);
int FloorToInt(float v);
int CeilToInt(float v);
// Rounds half to even (2.5 -> 2, 3.5 -> 4).
int RoundToInt(float v);

// Integer results that leave the int range stop at its ends instead of wrapping to the other sign.
int SaturateToInt(long long value);
inline int SaturatingAdd(int a, int b) {
    return SaturateToInt(static_cast<long long>(a) + b);
}
inline int SaturatingSubtract(int a, int b) {
    return SaturateToInt(static_cast<long long>(a) - b);
}

// Critically damped smoothing of current toward target (see the vector form).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);

// --- Vectors ---------------------------------------------------------------------------------

float Magnitude(const glm::vec3& v);
float SqrMagnitude(const glm::vec3& v);
float Distance(const glm::vec3& a, const glm::vec3& b);
float Distance(const glm::vec2& a, const glm::vec2& b);
// The unit vector along v; zero when |v| <= 1e-5 (too short to have a direction).
glm::vec3 Normalized(const glm::vec3& v);
glm::vec2 Normalized(const glm::vec2& v);
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
glm::vec3 LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t);
// Moves current toward target by at most maxDistanceDelta, never past it.
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta);
glm::vec2 MoveTowards(const glm::vec2& current, const glm::vec2& target, float maxDistanceDelta);
// Squared distance below kVectorEqualSqr.
bool Approximately(const glm::vec3& a, const glm::vec3& b);
bool Approximately(const glm::vec2& a, const glm::vec2& b);
// Angle in degrees, in [0, 180], between two directions; 0 when either is (near) zero.
float Angle(const glm::vec3& from, const glm::vec3& to);
// v projected on the line along onNormal; zero when onNormal's squared length is below 1e-10.
glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal);
// v minus its part along planeNormal; v itself when the normal is (near) zero.
glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal);

// Critically damped smoothing of current toward target: returns the new position and updates
// velocity. smoothTime is roughly the time to reach the target (at least 1e-4); the move is
// limited to maxSpeed (the offset from the target is cut to maxSpeed * smoothTime). The result
// never overshoots the target; when it would, it lands on the target with zero velocity. A
// deltaTime that is not positive (or NaN) leaves position and velocity unchanged.
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                     float smoothTime, float maxSpeed, float deltaTime);

// --- Rotations -------------------------------------------------------------------------------

// The rotation of angle degrees about axis (normalised here; a zero axis gives the identity).
glm::quat AngleAxis(float angle, const glm::vec3& axis);
// The rotation of the Euler angles (degrees), see the conventions above.
glm::quat Euler(float x, float y, float z);
glm::quat Euler(const glm::vec3& angles);
// The Euler angles (degrees, each in [0, 360)) of a rotation. Near straight up or down the z
// angle is folded into y (z = 0).
glm::vec3 ToEuler(const glm::quat& rotation);
// The rotation whose +z points along forward and whose +y is as close to up as possible. A zero
// forward gives the identity; an up parallel to forward gives the shortest turn from +z.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = Axis::kUp);
// The shortest rotation turning direction from into direction to (identity for zero input).
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
// q scaled to unit length; the identity for a zero or non-finite quaternion.
glm::quat Normalized(const glm::quat& q);
// Spherical interpolation along the shorter arc; t clamped to [0, 1] (Slerp) or not.
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);
// Angle in degrees, in [0, 180], of the turn from a to b; 0 for approximately equal rotations.
float Angle(const glm::quat& a, const glm::quat& b);
// Turns from toward to by at most maxDegreesDelta degrees; returns to when within reach.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta);
// |dot(a, b)| above kQuatEqualDot: the same rotation up to rounding (q and -q are equal).
bool Approximately(const glm::quat& a, const glm::quat& b);

}  // namespace engine
