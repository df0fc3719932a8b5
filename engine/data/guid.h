#pragma once
// Globally unique identifiers: random (version 4) values from the operating system's entropy
// source, never from the game's seeded random numbers, so that keys made on different runs and
// devices do not collide. Their text form is 36 characters, 8-4-4-4-12 lower-case hex digits.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Guid {
  public:
    static constexpr size_t kTextLength = 36;

    // The nil identifier (all zero).
    Guid() = default;
    explicit Guid(const std::array<std::uint8_t, 16>& bytes) : m_Bytes(bytes) {}

    // A new random identifier. Throws engine::InvalidOperationException when the system has no
    // entropy to give.
    static Guid New();
    // The text form of a new random identifier.
    static std::string NewText() { return New().ToString(); }

    // Reads the hyphenated 36-character form; hex digits of either case are accepted.
    static std::optional<Guid> Parse(std::string_view text);
    // True when the text is exactly the form this class writes: hyphenated, lower case.
    static bool IsCanonicalText(std::string_view text);

    std::string ToString() const;
    const std::array<std::uint8_t, 16>& Bytes() const { return m_Bytes; }
    bool IsNil() const;
    // The version number in the text's 13th digit (4 for random identifiers).
    int Version() const { return m_Bytes[6] >> 4; }

    friend bool operator==(const Guid&, const Guid&) = default;

  private:
    std::array<std::uint8_t, 16> m_Bytes{};
};

}  // namespace engine
