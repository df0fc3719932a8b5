#include "framework/foundation/utilities/multiline_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/exceptions.h"

namespace {

using Kelm::Framework::Utilities::MultilineText;

struct WrapCase {
    std::string input;
    int rowLength;
    std::string expected;
};

TEST(MultilineText, WrapsWordsIntoRows) {
    const std::vector<WrapCase> cases = {
        {"hello big world", 10, "hello big \nworld "},
        {"one two", 100, "one two "},
        {"abc", 3, "abc "},
        {"ab cd", 4, "ab \ncd "},  // the trailing space counts toward the next row's test
        {"ab cd", 5, "ab cd "},
        // Words longer than a row are cut into row-long pieces.
        {"abcdefgh", 3, "abc \ndef \ngh "},
        {"abcdef", 3, "abc \ndef "},
        {"x abcdefg", 4, "x \nabcd \nefg "},
        // Two spaces give an empty word between them.
        {"a  b", 3, "a  \nb "},
        {" a", 5, " a "},
        {"a ", 5, "a  "},
        {"ab c", 1, "a \nb \nc "},
        // Characters, not bytes, are counted and cut.
        {"\u00e9t\u00e9 ok", 3, "\u00e9t\u00e9 \nok "},
        {"\u00e9\u00e9\u00e9\u00e9\u00e9", 2, "\u00e9\u00e9 \n\u00e9\u00e9 \n\u00e9 "},
        // An empty input is returned unchanged.
        {"", 10, ""},
        {"", 0, ""},
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(MultilineText::SplitLineToMultiline(c.input, c.rowLength), c.expected)
            << '"' << c.input << "\" in rows of " << c.rowLength;
}

TEST(MultilineText, RowsMustHoldACharacter) {
    // A row of 0 would never shorten a word, so it would never end.
    EXPECT_THROW(MultilineText::SplitLineToMultiline("word", 0),
                 engine::ArgumentOutOfRangeException);
    EXPECT_THROW(MultilineText::SplitLineToMultiline("word", -3),
                 engine::ArgumentOutOfRangeException);
}

}  // namespace
