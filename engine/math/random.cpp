/*
 * Draws reproducible pseudo-random numbers, points and directions from a four-word state.
 * RandomSource does the work, and NextUInt is the step that advances the state; the Random
 * functions forward to one shared source, which the registered callback puts back to the default
 * seed. The same state and the same order of calls give the same results, so adding, dropping or
 * reordering draws shifts the values that follow.
 */
#include "engine/math/random.h"

#include <algorithm>
#include <cmath>

#include "engine/core/static_state.h"

namespace engine {
namespace {

// Value() uses the top 23 bits: k / (2^23 - 1) is exactly 0 at k = 0 and exactly 1 at the top.
constexpr uint32_t kValueSteps = (1u << 23) - 1;
constexpr double kTwoPi = 6.28318530717958647692;

RandomSource g_Source;  // constant-initialised, so usable from any static initialiser

[[maybe_unused]] const bool g_Registered =
    StaticState::Register("engine.Random", [] { g_Source.InitState(RandomSource::kDefaultSeed); });

}  // namespace

// Shifts and xors of zero words give zero, so NextUInt could never leave an all-zero state; the
// state for seed 0 takes its place.
void RandomSource::SetState(const RandomState& state) {
    m_State = state == RandomState{} ? StateFromSeed(0) : state;
}

uint32_t RandomSource::NextUInt() {
    uint32_t t = m_State.s0 ^ (m_State.s0 << 11);
    m_State.s0 = m_State.s1;
    m_State.s1 = m_State.s2;
    m_State.s2 = m_State.s3;
    m_State.s3 = m_State.s3 ^ (m_State.s3 >> 19) ^ t ^ (t >> 8);
    return m_State.s3;
}

int RandomSource::Range(int min, int maxExclusive) {
    // Drawn before the empty-range test so that a call uses one draw whatever its arguments.
    uint32_t bits = NextUInt();
    if (min >= maxExclusive)
        return min;
    // Multiply-shift maps the 32 bits onto the span with one draw; the bias is below span / 2^32.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // For Range(0, 10), bits = 2^31 gives 5 and the largest bits give 9, so maxExclusive is never
    // reached.
    int64_t offset = static_cast<int64_t>((static_cast<uint64_t>(bits) * span) >> 32);
    return static_cast<int>(min + offset);
}

float RandomSource::Range(float min, float max) {
    uint32_t k = NextUInt() >> 9;
    if (k == 0 || min == max)
        return min;
    if (k == kValueSteps)
        return max;
    // In double, so that a span like [-FLT_MAX, FLT_MAX] does not overflow.
    double t = static_cast<double>(k) / kValueSteps;
    float value = static_cast<float>(min + (static_cast<double>(max) - min) * t);
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

float RandomSource::Value() {
    return static_cast<float>(NextUInt() >> 9) / kValueSteps;
}

glm::vec2 RandomSource::InsideUnitCircle() {
    double angle = Value() * kTwoPi;
    // Area grows with the square of the radius, so the root spreads points evenly: a draw of 0.25
    // gives radius 0.5, which encloses a quarter of the disc.
    double radius = std::sqrt(static_cast<double>(Value()));
    return glm::vec2(static_cast<float>(std::cos(angle) * radius),
                     static_cast<float>(std::sin(angle) * radius));
}

glm::vec3 RandomSource::OnUnitSphere() {
    // Bands of equal height on a sphere have equal area, so a uniform z covers it evenly.
    double z = 2.0 * Value() - 1.0;
    double angle = Value() * kTwoPi;
    double ring = std::sqrt(std::max(0.0, 1.0 - z * z));
    return glm::vec3(static_cast<float>(ring * std::cos(angle)),
                     static_cast<float>(ring * std::sin(angle)), static_cast<float>(z));
}

glm::vec3 RandomSource::InsideUnitSphere() {
    glm::vec3 direction = OnUnitSphere();
    // Volume grows with the cube of the radius, hence the cube root: a draw of 0.125 gives radius
    // 0.5.
    return direction * static_cast<float>(std::cbrt(static_cast<double>(Value())));
}

void Random::InitState(int seed) {
    g_Source.InitState(seed);
}
RandomState Random::State() {
    return g_Source.State();
}
void Random::SetState(const RandomState& state) {
    g_Source.SetState(state);
}
int Random::Range(int min, int maxExclusive) {
    return g_Source.Range(min, maxExclusive);
}
float Random::Range(float min, float max) {
    return g_Source.Range(min, max);
}
float Random::Value() {
    return g_Source.Value();
}
glm::vec2 Random::InsideUnitCircle() {
    return g_Source.InsideUnitCircle();
}
glm::vec3 Random::OnUnitSphere() {
    return g_Source.OnUnitSphere();
}
glm::vec3 Random::InsideUnitSphere() {
    return g_Source.InsideUnitSphere();
}
RandomSource& Random::Source() {
    return g_Source;
}

}  // namespace engine
