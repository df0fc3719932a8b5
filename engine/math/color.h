#pragma once
// A colour with red, green, blue and alpha channels in [0, 1] (not clamped).
namespace engine {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace engine
