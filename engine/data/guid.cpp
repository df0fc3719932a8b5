/*
 * Fills sixteen bytes from the kernel's random source, stamps the version and variant bits into
 * them, and converts such byte arrays to and from hyphenated text. Parsing and printing take the
 * bytes in the same order, high half first, so parsed text prints back the same apart from letter
 * case. The canonical check is built on the parser and adds a rule about case.
 */
#include "engine/data/guid.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

#include "engine/core/exceptions.h"

namespace engine {
namespace {
constexpr char kHexDigits[] = "0123456789abcdef";

// Character indexes of the hyphens in the 36-character text; they must agree with the byte
// positions ToString uses.
bool IsHyphenPosition(size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Returns false if the device cannot be opened or stops early; a read of 0 bytes ends the loop,
// which would otherwise spin forever.
bool FillFromUrandom(std::uint8_t* out, size_t size) {
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t filled = 0;
    while (filled < size) {
        ssize_t count = ::read(fd, out + filled, size - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        filled += static_cast<size_t>(count);
    }
    ::close(fd);
    return filled == size;
}

// getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop resumes
// at the first unfilled byte.
void FillRandom(std::uint8_t* out, size_t size) {
    size_t filled = 0;
    while (filled < size) {
        ssize_t count = ::getrandom(out + filled, size - filled, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break;
        filled += static_cast<size_t>(count);
    }
    // Kernels without getrandom still have the device.
    if (filled < size && !FillFromUrandom(out + filled, size - filled))
        throw InvalidOperationException("No entropy source is available to make a new GUID.");
}
}  // namespace

Guid Guid::New() {
    std::array<std::uint8_t, 16> bytes;
    FillRandom(bytes.data(), bytes.size());
    // Replaces the high half and keeps the random low half: 0xB7 becomes 0x47.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // the standard variant
    return Guid(bytes);
}

std::optional<Guid> Guid::Parse(std::string_view text) {
    if (text.size() != kTextLength)
        return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    size_t digit = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsHyphenPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            continue;
        }
        int value = HexValue(text[i]);
        if (value < 0)
            return std::nullopt;
        // Even digits fill the high half, odd ones the low half: "4f" gives 0x40, then 0x4f. The
        // fixed length less four hyphens leaves 32 digits, so the index stays below 16.
        bytes[digit / 2] =
            static_cast<std::uint8_t>(bytes[digit / 2] | (digit % 2 == 0 ? value << 4 : value));
        ++digit;
    }
    return Guid(bytes);
}

bool Guid::IsCanonicalText(std::string_view text) {
    if (!Parse(text))
        return false;
    for (char c : text) {
        if (c >= 'A' && c <= 'F')
            return false;
    }
    return true;
}

std::string Guid::ToString() const {
    std::string text;
    text.reserve(kTextLength);
    for (size_t i = 0; i < m_Bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kHexDigits[m_Bytes[i] >> 4];
        text += kHexDigits[m_Bytes[i] & 0x0F];
    }
    return text;
}

bool Guid::IsNil() const {
    for (std::uint8_t byte : m_Bytes) {
        if (byte != 0)
            return false;
    }
    return true;
}

}  // namespace engine
