/*
 * Walks the text word by word, gathering pieces in a current row that moves to the result when the
 * next piece does not fit. Lengths count the pieces SplitCharacters returns, not bytes.
 */
#include "framework/foundation/utilities/multiline_text.h"

#include <string_view>
#include <vector>

#include "engine/core/exceptions.h"
#include "framework/foundation/utilities/text_characters.h"

namespace Kelm::Framework::Utilities {

std::string MultilineText::SplitLineToMultiline(const std::string& input, int rowLength) {
    if (input.empty())
        return input;
    if (rowLength < 1)
        throw engine::ArgumentOutOfRangeException("rowLength",
                                                  "A row must hold at least one character.");
    const auto rowCharacters = static_cast<std::size_t>(rowLength);

    std::string result;
    std::string line;
    std::size_t lineCharacters = 0;
    std::string_view rest = input;
    while (true) {
        const std::size_t space = rest.find(' ');
        std::vector<std::string_view> word = detail::SplitCharacters(rest.substr(0, space));
        // The pieces of one word: row-long cuts, then what is left.
        std::size_t start = 0;
        // Runs at least once, so an empty word between two adjacent spaces still adds its space.
        do {
            const std::size_t length = std::min(word.size() - start, rowCharacters);
            // With rowLength 5, "ab cd" fits (3 + 2) and leaves the count at 6, so the next word
            // starts a new row; the trailing space may exceed the limit.
            if (lineCharacters + length > rowCharacters) {
                result += line;
                result += '\n';
                line.clear();
                lineCharacters = 0;
            }
            for (std::size_t i = start; i < start + length; ++i)
                line += word[i];
            line += ' ';
            lineCharacters += length + 1;
            start += length;
        } while (start < word.size());
        if (space == std::string_view::npos)
            break;
        rest.remove_prefix(space + 1);
    }
    // The last row is still in line, as only a following piece moves it.
    return result + line;
}

}  // namespace Kelm::Framework::Utilities
