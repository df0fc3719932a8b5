#pragma once
// The random source. Gameplay draws from one process-wide, seedable source (Random) so that a
// seeded run repeats exactly; the order of draws is part of the behaviour, so every operation
// below documents how many draws it takes.
//
// Generator: Marsaglia's xorshift128 over four 32-bit words (period 2^128 - 1). A seed is spread
// over the four words with the splitmix32 finaliser; the state is never all zero.
//
// Ranges:
// - Range(int min, int max): uniform in [min, max), the upper bound excluded; min when
//   min >= max (an empty range), still taking its one draw so that later draws do not shift.
// - Range(float min, float max) and Value(): both ends included; min == max gives min exactly.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct RandomState {
    uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    friend bool operator==(const RandomState&, const RandomState&) = default;
};

// A random source of its own; Random below is the process-wide one.
class RandomSource {
  public:
    // The seed the process-wide source starts from (and returns to on a static-state reset).
    static constexpr int kDefaultSeed = 0x1234567;

    constexpr RandomSource() : RandomSource(kDefaultSeed) {}
    constexpr explicit RandomSource(int seed) : m_State(StateFromSeed(seed)) {}

    void InitState(int seed) { m_State = StateFromSeed(seed); }
    const RandomState& State() const { return m_State; }
    // An all-zero state would only ever yield zeros; it is replaced by the state of seed 0.
    void SetState(const RandomState& state);

    // The next 32 raw bits (one draw).
    uint32_t NextUInt();
    // Uniform in [min, maxExclusive); min when min >= maxExclusive. One draw.
    int Range(int min, int maxExclusive);
    // Uniform in [min, max], both ends included (also when min > max). One draw.
    float Range(float min, float max);
    // Uniform in [0, 1], both ends included. One draw.
    float Value();
    // A uniform point inside (or on) the unit circle. Two draws: angle, then radius.
    glm::vec2 InsideUnitCircle();
    // A uniform point on the unit sphere. Two draws: height, then angle.
    glm::vec3 OnUnitSphere();
    // A uniform point inside (or on) the unit sphere. Three draws: those of OnUnitSphere, then
    // the radius.
    glm::vec3 InsideUnitSphere();

    static constexpr RandomState StateFromSeed(int seed) {
        uint32_t x = static_cast<uint32_t>(seed);
        RandomState state{Mix(x += 0x9E3779B9u), Mix(x += 0x9E3779B9u), Mix(x += 0x9E3779B9u),
                          Mix(x += 0x9E3779B9u)};
        if (state == RandomState{})
            state.s0 = 1;
        return state;
    }

  private:
    static constexpr uint32_t Mix(uint32_t z) {
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        return z ^ (z >> 16);
    }

    RandomState m_State;
};

// The process-wide source. It starts from RandomSource::kDefaultSeed, so a headless run is
// reproducible; engine::StaticState::ResetAll() returns it there.
class Random {
  public:
    static void InitState(int seed);
    static RandomState State();
    static void SetState(const RandomState& state);

    static int Range(int min, int maxExclusive);
    static float Range(float min, float max);
    static float Value();
    static glm::vec2 InsideUnitCircle();
    static glm::vec3 OnUnitSphere();
    static glm::vec3 InsideUnitSphere();

    // The source behind the static operations.
    static RandomSource& Source();
};

}  // namespace engine
