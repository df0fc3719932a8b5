/*
 * Tests writing records to JSON with ToJson and reading them back over an existing record with
 * FromJsonOverwrite. Each record lists its fields in JsonFields, and that list drives both
 * directions. Reading changes only the fields the text names, and a failure anywhere leaves the
 * record as it was. The bad-text table fixes the error messages, including the path to the field
 * at fault.
 */
#include "engine/data/json.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
using testing::HasSubstr;

struct LevelData {
    int currentlevel = 1;
    int oldLevel = 1;
    int upgradeGameLevelIndex = 0;
    // The order of this list is the order in the output, and the strings are the names in the
    // text. A member left out of it is neither written nor read.
    static constexpr auto JsonFields() {
        return engine::JsonFieldList(
            engine::JsonField("currentlevel", &LevelData::currentlevel),
            engine::JsonField("oldLevel", &LevelData::oldLevel),
            engine::JsonField("upgradeGameLevelIndex", &LevelData::upgradeGameLevelIndex));
    }
};

// The narrow underlying type lets the tests tell two errors apart: 300 doesn't fit the type at
// all, while 2 fits but names no value.
enum class Mode : std::uint8_t { Idle = 0, Running = 1 };
// Gives the first and last valid value. The parameter is unnamed because only its type matters,
// for picking the overload that belongs to Mode.
constexpr engine::JsonEnumRange<Mode> JsonEnumValues(Mode) {
    return {Mode::Idle, Mode::Running};
}

struct Stats {
    int hp = 10;
    float speed = 1.5f;
    static constexpr auto JsonFields() {
        return engine::JsonFieldList(engine::JsonField("hp", &Stats::hp),
                                     engine::JsonField("speed", &Stats::speed));
    }
};

// Has a field of each supported kind, with defaults that differ from zero where possible so that
// tests can tell an untouched field from a cleared one.
struct Everything {
    int i = 1;
    unsigned u = 2;
    std::int64_t wide = 3;
    float f = 0.5f;
    bool b = false;
    std::string s = "text";
    Mode mode = Mode::Idle;
    glm::vec3 v{1, 2, 3};
    glm::ivec2 cell{4, 5};
    Stats stats;
    std::vector<int> ints{7, 8};
    std::vector<Stats> team;
    std::vector<std::string> names;
    static constexpr auto JsonFields() {
        return engine::JsonFieldList(
            engine::JsonField("i", &Everything::i), engine::JsonField("u", &Everything::u),
            engine::JsonField("wide", &Everything::wide), engine::JsonField("f", &Everything::f),
            engine::JsonField("b", &Everything::b), engine::JsonField("s", &Everything::s),
            engine::JsonField("mode", &Everything::mode), engine::JsonField("v", &Everything::v),
            engine::JsonField("cell", &Everything::cell),
            engine::JsonField("stats", &Everything::stats),
            engine::JsonField("ints", &Everything::ints),
            engine::JsonField("team", &Everything::team),
            engine::JsonField("names", &Everything::names));
    }
};

// Whole floats keep a ".0" so they stay recognisable as floats, enums are written as numbers, and
// vectors as objects with named components. The float 0.1f prints as 0.1, not with the extra
// digits it would show as a double.
TEST(Json, WritesFieldsByNameInOrderCompactly) {
    EXPECT_EQ(engine::ToJson(LevelData{}),
              R"({"currentlevel":1,"oldLevel":1,"upgradeGameLevelIndex":0})");
    Everything e;
    e.f = 0.1f;
    e.team = {Stats{3, 2.0f}};
    e.names = {"a\"b"};
    EXPECT_EQ(engine::ToJson(e),
              R"({"i":1,"u":2,"wide":3,"f":0.1,"b":false,"s":"text","mode":0,)"
              R"("v":{"x":1.0,"y":2.0,"z":3.0},"cell":{"x":4,"y":5},"stats":{"hp":10,"speed":1.5},)"
              R"("ints":[7,8],"team":[{"hp":3,"speed":2.0}],"names":["a\"b"]})");
}

// JSON has no literals for NaN or infinity, so these are written as quoted words, which reading a
// float field accepts again.
TEST(Json, FloatsAreShortestAndNonFiniteOnesAreWords) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {-0.0f, "-0.0"},
        {FLT_MAX, "3.4028235e+38"},
        {FLT_TRUE_MIN, "1e-45"},
        {std::numeric_limits<float>::quiet_NaN(), "\"NaN\""},
        {std::numeric_limits<float>::infinity(), "\"Infinity\""},
        {-std::numeric_limits<float>::infinity(), "\"-Infinity\""},
    };
    for (const Case& c : cases) {
        Stats stats{0, c.value};
        std::string text = engine::ToJson(stats);
        EXPECT_EQ(text, std::string(R"({"hp":0,"speed":)") + c.text + "}") << c.text;
        // Starts from other values, so the checks pass only if reading really stores the field.
        Stats back{5, 5.0f};
        ASSERT_TRUE(engine::FromJsonOverwrite(text, back)) << text;
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(back.speed));
        } else {
            EXPECT_EQ(back.speed, c.value) << c.text;
            // -0.0 compares equal to 0.0, so only the sign bit shows whether the sign was kept.
            EXPECT_EQ(std::signbit(back.speed), std::signbit(c.value)) << c.text;
        }
    }
}

// Uses the limits of each integer type and the smallest normal float, where a detour through a
// narrower type or through a double would lose the value.
TEST(Json, ARecordReadsBackWhatItWrote) {
    Everything e;
    e.i = std::numeric_limits<int>::min();
    e.u = std::numeric_limits<unsigned>::max();
    e.wide = std::numeric_limits<std::int64_t>::max();
    e.f = -1.17549435e-38f;
    e.b = true;
    // The zero character is appended on its own because one inside a literal would end the string
    // there. The last two bytes are a single UTF-8 character.
    e.s = std::string("line\nnul") + '\0' + "\xC3\xA9";
    e.mode = Mode::Running;
    e.v = {0.25f, -7.5f, 1e20f};
    e.cell = {-1, 2};
    e.stats = {99, 0.3f};
    // A new Everything holds 7 and 8 here, so reading the empty list has to clear them.
    e.ints = {};
    e.team = {Stats{1, 1.0f}, Stats{2, 2.5f}};
    e.names = {"", "x"};
    std::string text = engine::ToJson(e);
    Everything back;
    ASSERT_TRUE(engine::FromJsonOverwrite(text, back));
    // Comparing the texts covers every listed field at once. The direct comparisons below catch a
    // value lost while writing, which would look the same in both texts.
    EXPECT_EQ(engine::ToJson(back), text);
    EXPECT_EQ(back.s, e.s);
    EXPECT_EQ(back.wide, e.wide);
    EXPECT_EQ(back.v, e.v);
}

TEST(Json, OnlyTheFieldsTheTextNamesAreOverwritten) {
    LevelData level{4, 3, 9};
    // Unknown names are skipped together with whatever is nested under them.
    ASSERT_TRUE(engine::FromJsonOverwrite(R"({"oldLevel":5, "unknown": [1, {"x": null}]})", level));
    EXPECT_EQ(level.currentlevel, 4);
    EXPECT_EQ(level.oldLevel, 5);
    EXPECT_EQ(level.upgradeGameLevelIndex, 9);

    Everything e;
    e.team = {Stats{1, 1.0f}, Stats{2, 2.0f}, Stats{3, 3.0f}};
    ASSERT_TRUE(engine::FromJsonOverwrite(
        R"({"stats":{"hp":3},"v":{"y":9},"team":[{"speed":4}],"ints":[]})", e));
    // Nested records and vectors keep what the text leaves out ...
    EXPECT_EQ(e.stats.hp, 3);
    EXPECT_EQ(e.stats.speed, 1.5f);
    EXPECT_EQ(e.v, glm::vec3(1, 9, 3));
    // ... while a list is replaced as a whole, its records starting from their defaults.
    ASSERT_EQ(e.team.size(), 1u);
    // The old first record had hp 1; getting 10 shows that the element was built afresh rather
    // than merged into the old one.
    EXPECT_EQ(e.team[0].hp, 10);
    EXPECT_EQ(e.team[0].speed, 4.0f);
    EXPECT_TRUE(e.ints.empty());
    EXPECT_EQ(e.i, 1);

    ASSERT_TRUE(engine::FromJsonOverwrite("{}", e));
    EXPECT_EQ(e.stats.hp, 3);
}

// Read as a double, 3.4028235e+38 lies slightly above FLT_MAX, so comparing the two directly would
// refuse text that ToJson itself writes. It rounds to FLT_MAX as a float, whereas 3.4028236e+38 is
// past the midpoint to the next step and is refused.
TEST(Json, ReadsTheShortestTextOfTheLargestFloatButNothingBeyondIt) {
    Stats stats;
    ASSERT_TRUE(engine::FromJsonOverwrite(R"({"speed": -3.4028235e+38})", stats));
    EXPECT_EQ(stats.speed, -FLT_MAX);
    EXPECT_FALSE(engine::FromJsonOverwrite(R"({"speed": 3.4028236e+38})", stats));
}

// What counts is the value, not the spelling: 4e2 is the whole number 400 and fits an unsigned
// field, though it is written in exponent form.
TEST(Json, AcceptsWholeNumbersWrittenAsFloatsAndIntegersIntoFloats) {
    Everything e;
    ASSERT_TRUE(engine::FromJsonOverwrite(
        R"({"i": -3.0, "u": 4e2, "f": 2, "wide": -9223372036854775808, "stats": {"speed": "Infinity"}})",
        e));
    EXPECT_EQ(e.i, -3);
    EXPECT_EQ(e.u, 400u);
    EXPECT_EQ(e.f, 2.0f);
    EXPECT_EQ(e.wide, std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(std::isinf(e.stats.speed));
}

struct BadText {
    const char* name;
    const char* text;
    // Only a part, so the wording around it can change without breaking the case.
    const char* error;  // part of the error text
};
void PrintTo(const BadText& bad, std::ostream* out) {
    *out << bad.text;
}

class JsonBadTextTest : public testing::TestWithParam<BadText> {};

// The record starts with values that aren't the defaults, so both a partial write and a reset to
// defaults would show up in the comparison with the text taken beforehand.
TEST_P(JsonBadTextTest, FailsWithAClearErrorAndChangesNothing) {
    Everything e;
    e.i = 42;
    e.team = {Stats{1, 1.0f}};
    const std::string before = engine::ToJson(e);
    engine::JsonResult result = engine::FromJsonOverwrite(GetParam().text, e);
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.error, HasSubstr(GetParam().error));
    EXPECT_EQ(engine::ToJson(e), before);
}

// Many cases sit one step past a limit, such as 2147483648 for an int. The 64-bit float case is
// subtler: 9.223372036854775807e18 rounds to 2^63 as a double, one above the largest value, so a
// check that lets the rounded limit through would overflow. Nested errors carry the whole path, as
// in "team[1].hp".
const BadText kBadTexts[] = {
    {"Empty", "", "parse error"},
    {"Truncated", R"({"i":)", "parse error"},
    {"TrailingGarbage", R"({"i":1} x)", "parse error"},
    {"NaNLiteral", R"({"f":NaN})", "parse error"},
    {"TopLevelArray", "[1]", "expected an object, found an array"},
    {"TopLevelNull", "null", "expected an object, found null"},
    {"IntFromString", R"({"i":"3"})", "field \"i\": expected an integer, found a string"},
    {"IntFromNull", R"({"i":null})", "field \"i\": expected an integer, found null"},
    {"IntHuge", R"({"i":1e300})", "field \"i\": the number 1E+300 is out of range"},
    {"IntJustBeyond", R"({"i":2147483648})", "out of range (-2147483648 to 2147483647)"},
    {"IntJustBelow", R"({"i":-2147483649})", "out of range"},
    {"IntFraction", R"({"i":1.5})", "expected an integer, found the fraction 1.5"},
    {"Int64Beyond", R"({"wide":9223372036854775808})", "field \"wide\": the number"},
    {"Int64FloatAtLimit", R"({"wide":9.223372036854775807e18})", "out of range"},
    {"UnsignedNegative", R"({"u":-1})", "field \"u\": the number -1 is out of range (0 to"},
    {"UnsignedBeyond", R"({"u":4294967296})", "out of range (0 to 4294967295)"},
    {"UnsignedNegativeFloat", R"({"u":-1.0})", "out of range"},
    {"EnumBeyondItsType", R"({"mode":300})",
     "field \"mode\": the number 300 is out of range (0 to 255)"},
    {"EnumNamingNoValue", R"({"mode":2})", "field \"mode\": the number 2 names no value (0 to 1)"},
    {"FloatBeyondRange", R"({"f":1e39})",
     "field \"f\": the number 1E+39 is out of the float range"},
    {"FloatOverflowingDouble", R"({"f":1e400})", "number overflow"},
    {"FloatFromBool", R"({"f":true})", "expected a number, found a boolean"},
    {"FloatFromOtherWord", R"({"f":"nan"})", "expected a number, found a string"},
    {"BoolFromInt", R"({"b":1})", "field \"b\": expected a boolean, found an integer"},
    {"StringFromNumber", R"({"s":5})", "field \"s\": expected a string"},
    {"VectorFromArray", R"({"v":[1,2,3]})", "field \"v\": expected an object, found an array"},
    {"VectorComponent", R"({"v":{"z":"up"}})", "field \"v.z\": expected a number"},
    {"NestedFromArray", R"({"stats":[]})", "field \"stats\": expected an object"},
    {"NestedField", R"({"stats":{"hp":0.5}})", "field \"stats.hp\": expected an integer"},
    {"ListFromObject", R"({"ints":{}})", "field \"ints\": expected an array, found an object"},
    {"ListElement", R"({"ints":[1,"a"]})", "field \"ints[1]\": expected an integer"},
    {"ListOfRecords", R"({"team":[{},{"hp":"x"}]})", "field \"team[1].hp\": expected an integer"},
    // A failure late in the text leaves the earlier, valid fields unapplied too.
    {"LateFailure", R"({"i":7,"team":[],"s":5})", "field \"s\""},
    {"InvalidUtf8", "{\"s\":\"\xFF\"}", "parse error"},
};

INSTANTIATE_TEST_SUITE_P(Cases, JsonBadTextTest, testing::ValuesIn(kBadTexts),
                         [](const testing::TestParamInfo<BadText>& info) {
                             // Becomes part of the test's name, so the names in the table must be
                             // unique and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// Writing doesn't fail on a bad byte: 0xFF becomes the three bytes of U+FFFD. The original byte is
// lost, but the text is valid and can be read back.
TEST(Json, StringsThatAreNotUtf8AreWrittenWithReplacementCharacters) {
    Everything e;
    e.s = "ok\xFF";
    std::string text = engine::ToJson(e);
    EXPECT_THAT(text, HasSubstr("\"s\":\"ok\xEF\xBF\xBD\""));
    Everything back;
    EXPECT_TRUE(engine::FromJsonOverwrite(text, back));
}

// One stack frame for each of the 100000 levels could exhaust the stack. The error names ints[0]
// because the outermost element is already an array where an integer belongs, so the field reader
// has no reason to go deeper.
TEST(Json, DeeplyNestedTextIsAnErrorNotACrash) {
    std::string text = R"({"ints":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    Everything e;
    engine::JsonResult result = engine::FromJsonOverwrite(text, e);
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.error, HasSubstr("field \"ints[0]\""));
}

}  // namespace
