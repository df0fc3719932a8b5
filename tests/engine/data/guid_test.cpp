/*
 * Checks that Guid generates, parses and writes the hyphenated text form. Parse accepts hex digits
 * in either case, while ToString writes lower case and IsCanonicalText accepts lower case only.
 * Text of any other shape is refused by both.
 */
#include "engine/data/guid.h"

#include <set>

#include <gtest/gtest.h>

namespace {

TEST(Guid, NewTextIsHyphenatedLowerCaseRandomVersion4) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        std::string text = engine::Guid::NewText();
        // 32 hex digits and four hyphens. Checked first because the fixed positions below are read
        // without a bounds check.
        ASSERT_EQ(text.size(), 36u);
        ASSERT_TRUE(engine::Guid::IsCanonicalText(text)) << text;
        // Index 14 opens the third group and holds the version. Index 19 opens the fourth, where
        // the variant bits 10 leave only 8, 9, a or b.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        seen.insert(text);
    }
    // A repeated text would leave the set smaller.
    EXPECT_EQ(seen.size(), 2000u);
}

TEST(Guid, ParsesEitherCaseAndWritesLowerCase) {
    auto guid = engine::Guid::Parse("0123ABCD-89ef-4a5B-8c6d-FEDCBA987654");
    ASSERT_TRUE(guid.has_value());
    EXPECT_EQ(guid->ToString(), "0123abcd-89ef-4a5b-8c6d-fedcba987654");
    // Bytes follow the order of the text: the first pair 01 is byte 0, the last pair 54 is byte
    // 15.
    EXPECT_EQ(guid->Bytes()[0], 0x01);
    EXPECT_EQ(guid->Bytes()[15], 0x54);
    EXPECT_EQ(guid->Version(), 4);
    EXPECT_FALSE(engine::Guid::IsCanonicalText("0123ABCD-89ef-4a5B-8c6d-FEDCBA987654"));
    EXPECT_TRUE(engine::Guid::IsCanonicalText("0123abcd-89ef-4a5b-8c6d-fedcba987654"));

    EXPECT_TRUE(engine::Guid().IsNil());
    EXPECT_EQ(engine::Guid().ToString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(engine::Guid::Parse("00000000-0000-0000-0000-000000000000"), engine::Guid());
}

// Several entries are 36 characters long, such as those with braces, spaces or a misplaced hyphen,
// so checking the length alone wouldn't refuse them.
TEST(Guid, RejectsTextOfAnyOtherForm) {
    const char* bad[] = {
        "",
        "0123abcd-89ef-4a5b-8c6d-fedcba98765",      // short
        "0123abcd-89ef-4a5b-8c6d-fedcba9876543",    // long
        "0123abcd89ef-4a5b-8c6d-fedcba9876543",     // hyphen missing
        "0123abc-d89ef-4a5b-8c6d-fedcba987654",     // hyphen misplaced
        "0123abcg-89ef-4a5b-8c6d-fedcba987654",     // not hex
        "{123abcd-89ef-4a5b-8c6d-fedcba98765}",     // braces
        "0123abcd 89ef 4a5b 8c6d fedcba987654",     // spaces
        "0123abcd-89ef-4a5b-8c6d-fedcba98765\xC3",  // not ASCII
    };
    for (const char* text : bad) {
        EXPECT_FALSE(engine::Guid::Parse(text).has_value()) << text;
        EXPECT_FALSE(engine::Guid::IsCanonicalText(text)) << text;
    }
}

}  // namespace
