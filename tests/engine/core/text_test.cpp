/*
 * Pins the exact text ToText produces for numbers, strings, glm vectors, engine objects, enums and
 * ordinary classes. The helper types in engine_test each lead ToText down a different route: a
 * ToString method, an EnumText specialisation, or a fallback to the type name or the number.
 * Expected values are literal strings, so a change in formatting shows up here even if the text
 * would still read back correctly. Pointer cases follow the object's life, since a destroyed
 * object has to print like a null one.
 */
#include "engine/core/text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

#include "tests/engine/test_object.h"

namespace engine_test {
// Has no EnumText specialisation, so ToText falls back on the underlying number: Green gives "5",
// not its position 1.
enum class Colour { Red = 0, Green = 5 };
enum class Named { First, Second };
// An unscoped enum converts to int by itself, so this covers a route the two scoped enums can't
// take.
enum Plain { PlainA = 3 };

struct WithText {
    std::string ToString() const { return "with text"; }
};
// With neither ToString nor an engine base, only the type name is left to print.
struct WithoutText {
    int x = 0;
};
// Derives from RcObject so that MakeRc and Rc can hold it.
struct SharedWithText : engine::RcObject {
    std::string ToString() const { return "shared"; }
};
// Unrelated to engine::Object. The virtual destructor makes it polymorphic, which is what lets the
// real object be found from an Interface pointer at run time.
struct Interface {
    virtual ~Interface() = default;
};
// Interface is the second base, so an Interface pointer to this object need not hold the same
// address as a TestObject pointer to it.
class ObjectWithInterface : public TestObject, public Interface {
  public:
    using TestObject::TestObject;
};
}  // namespace engine_test

// Must stay ahead of the first ToText call on a Named value: a template may not be specialised
// after it has been instantiated implicitly for that type.
template <>
struct engine::EnumText<engine_test::Named> {
    static std::string Of(engine_test::Named v) {
        return v == engine_test::Named::First ? "First" : "Second";
    }
};

namespace {

using engine::ToText;
using engine_test::TestObject;

// The cases sit where a shortcut would fail: INT_MIN can't be negated in an int, 4000000000 is
// above INT_MAX and would turn negative as a signed int, and a char prints as its character rather
// than its code.
TEST(Text, Integers) {
    EXPECT_EQ(ToText(0), "0");
    EXPECT_EQ(ToText(-42), "-42");
    EXPECT_EQ(ToText(INT_MIN), "-2147483648");
    // This expectation relies on long having 64 bits.
    EXPECT_EQ(ToText(LONG_MAX), "9223372036854775807");
    EXPECT_EQ(ToText(4000000000u), "4000000000");
    EXPECT_EQ(ToText(static_cast<short>(-7)), "-7");
    EXPECT_EQ(ToText('x'), "x");
}

// The digits are the fewest that read back to the same float, so 1/3 needs eight of them. The
// exponent has a sign and at least two digits. Both 12345678 and 1e7 have eight integer digits,
// but 1e7 has a single significant digit and would need padding zeros, so only it takes an
// exponent.
TEST(Text, FloatsInShortestRoundTripForm) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {3.5f, "3.5"},
        {3.0f, "3"},
        {-2.5f, "-2.5"},
        {0.1f, "0.1"},
        {1.0f / 3, "0.33333334"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        // Plain decimals up to seven integer digits, also where an exponent would be shorter.
        {100000.0f, "100000"},
        {1000000.0f, "1000000"},
        {123456.7f, "123456.7"},
        {12345678.0f, "12345678"},  // more digits than seven need no exponent
        {1e7f, "1E+07"},
        {-3e9f, "-3E+09"},
        {FLT_MAX, "3.4028235E+38"},
        // Small values: plain down to four leading zeros.
        {0.001f, "0.001"},
        {0.0001f, "0.0001"},
        {0.00012f, "0.00012"},
        {0.00001f, "1E-05"},
        {1.5e-7f, "1.5E-07"},
        {std::numeric_limits<float>::denorm_min(), "1E-45"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToText(c.value), c.text);
}

// Doubles switch to an exponent later than floats: 1e14 has fifteen integer digits and stays
// plain, 1e15 has sixteen and doesn't. The sum 0.1 + 0.2 isn't the double nearest 0.3, so it needs
// seventeen digits.
TEST(Text, DoublesUseFifteenPlainDigits) {
    EXPECT_EQ(ToText(0.1), "0.1");
    EXPECT_EQ(ToText(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(ToText(1e14), "100000000000000");
    EXPECT_EQ(ToText(1e15), "1E+15");
    EXPECT_EQ(ToText(1e-300), "1E-300");
    EXPECT_EQ(ToText(-0.0), "-0");
}

// Random bit patterns, unlike evenly spread values, reach every range of exponents and both signs.
// The fixed seed repeats the same sequence, so a failure can be reproduced.
TEST(Text, FloatTextsReadBackToTheSameValue) {
    std::mt19937 generator(5);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 20000; ++i) {
        uint32_t b = bits(generator);
        float value;
        std::memcpy(&value, &b, sizeof value);
        // NaN never equals itself, and the words for non-finite values are covered by the table
        // above.
        if (!std::isfinite(value))
            continue;
        std::string text = ToText(value);
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
    }
}

// A string literal converts to bool more readily than to a string class, so without an overload of
// its own "literal" would print as "True". The typed null matters because building a string from a
// null char pointer is undefined.
TEST(Text, BooleansAndStrings) {
    EXPECT_EQ(ToText(true), "True");
    EXPECT_EQ(ToText(false), "False");
    EXPECT_EQ(ToText(std::string("as is")), "as is");
    EXPECT_EQ(ToText(std::string_view("view")), "view");
    EXPECT_EQ(ToText("literal"), "literal");
    EXPECT_EQ(ToText(static_cast<const char*>(nullptr)), "null");
    EXPECT_EQ(ToText(nullptr), "null");
}

// Components are rounded, not cut: -2.126 gives -2.13 and 0.006 gives 0.01. Integer vectors carry
// no decimals. The quaternion constructor takes w first while the text puts it last, so quat(1, 0,
// 0, 0) ends in 1.00.
TEST(Text, VectorsAndQuaternionsWithTwoDecimals) {
    EXPECT_EQ(ToText(glm::vec2(1, 2.5f)), "(1.00, 2.50)");
    EXPECT_EQ(ToText(glm::vec3(1, -2.126f, 1234.5f)), "(1.00, -2.13, 1234.50)");
    EXPECT_EQ(ToText(glm::vec4(0, 0.004f, 0.006f, 1)), "(0.00, 0.00, 0.01, 1.00)");
    EXPECT_EQ(ToText(glm::ivec2(1, -2)), "(1, -2)");
    EXPECT_EQ(ToText(glm::ivec3(1, -2, 3)), "(1, -2, 3)");
    // x, y, z, then w.
    EXPECT_EQ(ToText(glm::quat(1, 0, 0, 0)), "(0.00, 0.00, 0.00, 1.00)");
    EXPECT_EQ(ToText(glm::vec3(std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(), 0)),
              "(NaN, Infinity, 0.00)");
}

// The name in brackets comes from the object's dynamic type, so a derived object seen through a
// base pointer still prints as DerivedTestObject. The hero is allocated by hand so that the test
// decides when its memory goes away.
TEST(Text, EngineObjectsAliveDestroyedAndNull) {
    auto* hero = new TestObject("Hero");
    engine_test::DerivedTestObject derived("Sub");
    engine::Ref<TestObject> ref(hero);
    EXPECT_EQ(ToText(hero), "Hero (engine_test.TestObject)");
    EXPECT_EQ(ToText(static_cast<const engine::Object*>(hero)), "Hero (engine_test.TestObject)");
    EXPECT_EQ(ToText(&derived), "Sub (engine_test.DerivedTestObject)");
    EXPECT_EQ(ToText(static_cast<TestObject*>(&derived)), "Sub (engine_test.DerivedTestObject)");
    EXPECT_EQ(ToText(ref), "Hero (engine_test.TestObject)");

    hero->MarkDestroyedForTest();
    EXPECT_EQ(ToText(hero), "null");  // destroyed but not yet released
    EXPECT_EQ(ToText(ref), "null");
    // From here hero dangles and may not be passed to ToText; only ref can still be asked, and it
    // has to answer without touching the freed object.
    delete hero;
    EXPECT_EQ(ToText(ref), "null");
    EXPECT_EQ(ToText(engine::Ref<TestObject>()), "null");
    EXPECT_EQ(ToText(static_cast<TestObject*>(nullptr)), "null");
}

TEST(Text, Enums) {
    EXPECT_EQ(ToText(engine_test::Colour::Green), "5");
    EXPECT_EQ(ToText(engine_test::Named::Second), "Second");
    EXPECT_EQ(ToText(engine_test::PlainA), "3");
}

TEST(Text, PlainClassesByToStringOrTypeName) {
    engine_test::WithText with;
    engine_test::WithoutText without;
    EXPECT_EQ(ToText(with), "with text");
    EXPECT_EQ(ToText(without), "engine_test.WithoutText");
    // A pointer prints what it points to, never an address.
    EXPECT_EQ(ToText(&with), "with text");
    EXPECT_EQ(ToText(&without), "engine_test.WithoutText");
    EXPECT_EQ(ToText(static_cast<engine_test::WithText*>(nullptr)), "null");
    EXPECT_EQ(ToText(engine::MakeRc<engine_test::SharedWithText>()), "shared");
    EXPECT_EQ(ToText(engine::Rc<engine_test::SharedWithText>()), "null");
    EXPECT_EQ(ToText(std::make_shared<engine_test::WithoutText>()), "engine_test.WithoutText");

    // Through an interface pointer, an engine object still prints as one, and as null once gone.
    engine_test::ObjectWithInterface object("Iface");
    // The conversion may shift the address, so ToText has to recover the engine object from the
    // dynamic type.
    engine_test::Interface* asInterface = &object;
    EXPECT_EQ(ToText(asInterface), "Iface (engine_test.ObjectWithInterface)");
    object.MarkDestroyedForTest();
    EXPECT_EQ(ToText(asInterface), "null");
}

}  // namespace
