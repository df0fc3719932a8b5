#pragma once
// Texts are UTF-8. Operations that count, cut or reorder characters work on whole encoded
// characters so that they never split one; a byte that does not start a well-formed character
// counts as a character of its own and is kept as it is.
#include <cstddef>
#include <string_view>
#include <vector>

namespace Kelm::Framework::Utilities::detail {

// The byte length (1 to 4) of the character that starts at `pos` (pos < text.size()).
std::size_t CharacterLength(std::string_view text, std::size_t pos);

// The text cut into its characters, in order.
std::vector<std::string_view> SplitCharacters(std::string_view text);

// The number of characters in the text.
std::size_t CharacterCount(std::string_view text);

// True when the text is empty or holds only white space (the Unicode White_Space set).
bool IsBlank(std::string_view text);

}  // namespace Kelm::Framework::Utilities::detail
