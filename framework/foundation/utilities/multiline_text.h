#pragma once
// Wraps a line of words into rows for text fields that do not wrap by themselves.
#include <string>

namespace Kelm::Framework::Utilities {

class MultilineText {
  public:
    MultilineText() = delete;

    // Splits the input at every single space and fills rows of at most rowLength characters:
    // a word longer than a row is cut into row-long pieces; every word is followed by one space,
    // which counts toward the next row's test; rows are joined with "\n". An empty input is
    // returned unchanged; a rowLength below 1 throws ArgumentOutOfRangeException (no row could
    // hold a character).
    static std::string SplitLineToMultiline(const std::string& input, int rowLength);
};

}  // namespace Kelm::Framework::Utilities
