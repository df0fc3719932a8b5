/*
 * Walks UTF-8 text one encoded character at a time. CharacterLength decides the size of each step,
 * and splitting, counting and the blank test all advance by its result, so they agree on where
 * characters begin. That result is at least 1, so the walks end, and an empty text never reaches
 * it.
 */
#include "framework/foundation/utilities/text_characters.h"

namespace Kelm::Framework::Utilities::detail {
namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0u) == 0x80u;
}

// The code point of a well-formed character of `length` bytes at `pos`.
char32_t Decode(std::string_view text, std::size_t pos, std::size_t length) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    switch (length) {
        case 1:
            // A lone byte 0xA0 must not pass for U+00A0, which is white space; U+FFFD is not, so a
            // text holding such a byte is not blank.
            return byte(0) < 0x80u ? char32_t(byte(0)) : char32_t(0xFFFD);  // a stray byte
        case 2:
            return (char32_t(byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
        case 3:
            // The bytes E3 80 80 give 3 << 12 = 0x3000, the ideographic space.
            return (char32_t(byte(0) & 0x0Fu) << 12) | (char32_t(byte(1) & 0x3Fu) << 6) |
                   (byte(2) & 0x3Fu);
        default:
            return (char32_t(byte(0) & 0x07u) << 18) | (char32_t(byte(1) & 0x3Fu) << 12) |
                   (char32_t(byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu);
    }
}

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

std::size_t CharacterLength(std::string_view text, std::size_t pos) {
    auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = lead < 0x80u              ? 1
                         : (lead & 0xE0u) == 0xC0u ? 2
                         : (lead & 0xF0u) == 0xE0u ? 3
                         : (lead & 0xF8u) == 0xF0u ? 4
                                                   : 1;
    // A character cut off by the end of the text is taken byte by byte; this test also keeps the
    // loop below from reading past the end.
    if (length == 1 || pos + length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[pos + i])))
            return 1;
    }
    return length;
}

std::vector<std::string_view> SplitCharacters(std::string_view text) {
    std::vector<std::string_view> characters;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = CharacterLength(text, pos);
        // The pieces are views into the caller's storage, so they must not outlive it.
        characters.push_back(text.substr(pos, length));
        pos += length;
    }
    return characters;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += CharacterLength(text, pos))
        ++count;
    return count;
}

bool IsBlank(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = CharacterLength(text, pos);
        if (!IsWhiteSpace(Decode(text, pos, length)))
            return false;
        pos += length;
    }
    return true;
}

}  // namespace Kelm::Framework::Utilities::detail
