/*
 * Checks the names and the identity of the descriptors that TypeOf returns. Names are written with
 * dots in place of "::", and a short name drops the qualification of the outer type only. The
 * sample types cover nesting, templates, the global namespace and an unnamed one. Descriptors are
 * compared by address because there is one per type, and RegisterTypeName alters that shared one
 * in place.
 */
#include "engine/core/type_info.h"

#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Kelm::Framework::GenericEventSystem {
// The virtual destructor makes the type polymorphic; without it typeid on a base reference would
// report this type instead of the derived one.
struct IMultipleEventHandler {
    virtual ~IMultipleEventHandler() = default;
};
// Takes any number of arguments, including none, which prints as "CustomEvent<>" with the brackets
// kept.
template <class... T>
struct CustomEvent {};
}  // namespace Kelm::Framework::GenericEventSystem

namespace engine_test {
// Gives names nested in a class, which are joined by the same dot as namespaces, and a template
// inside a class.
struct Outer {
    struct Inner {};
    template <class T>
    struct Holder {};
};
template <class T>
struct Box {};
// Two arguments show the separator, a comma and a space.
template <class A, class B>
struct Pair {};
struct Handler : Kelm::Framework::GenericEventSystem::IMultipleEventHandler {};
// Kept for the renaming test alone: the new name stays on the shared descriptor afterwards, so a
// type used by another test would make the results depend on test order.
struct Renamed {};
}  // namespace engine_test

struct NoNamespace {};

namespace {
// The unnamed namespace leaves no trace in the name, so the full and the short name are both
// "Hidden".
struct Hidden {};

using engine::TypeOf;
using Kelm::Framework::GenericEventSystem::CustomEvent;

// Arguments keep their full names inside a short one: Box<Outer> shortens to
// "Box<engine_test.Outer>", not "Box<Outer>". A pointer gets the name of the type it points to.
TEST(TypeInfo, FullAndShortNames) {
    struct Case {
        const engine::TypeInfo& info;
        const char* full;
        const char* name;
    };
    const Case cases[] = {
        {TypeOf<Kelm::Framework::GenericEventSystem::IMultipleEventHandler>(),
         "Kelm.Framework.GenericEventSystem.IMultipleEventHandler", "IMultipleEventHandler"},
        {TypeOf<NoNamespace>(), "NoNamespace", "NoNamespace"},
        {TypeOf<Hidden>(), "Hidden", "Hidden"},
        {TypeOf<engine_test::Outer::Inner>(), "engine_test.Outer.Inner", "Inner"},
        {TypeOf<engine_test::Box<int>>(), "engine_test.Box<int>", "Box<int>"},
        {TypeOf<engine_test::Box<engine_test::Outer>>(), "engine_test.Box<engine_test.Outer>",
         "Box<engine_test.Outer>"},
        {TypeOf<engine_test::Outer::Holder<engine_test::Outer::Inner>>(),
         "engine_test.Outer.Holder<engine_test.Outer.Inner>", "Holder<engine_test.Outer.Inner>"},
        {TypeOf<engine_test::Pair<engine_test::Box<float>, bool>>(),
         "engine_test.Pair<engine_test.Box<float>, bool>", "Pair<engine_test.Box<float>, bool>"},
        {TypeOf<CustomEvent<int, float>>(),
         "Kelm.Framework.GenericEventSystem.CustomEvent<int, float>", "CustomEvent<int, float>"},
        {TypeOf<CustomEvent<>>(), "Kelm.Framework.GenericEventSystem.CustomEvent<>",
         "CustomEvent<>"},
        // Object references are named by their type, as arguments of events too.
        {TypeOf<engine_test::Outer*>(), "engine_test.Outer", "Outer"},
        {TypeOf<CustomEvent<engine_test::Outer*>>(),
         "Kelm.Framework.GenericEventSystem.CustomEvent<engine_test.Outer>",
         "CustomEvent<engine_test.Outer>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.info.full_name, c.full);
        EXPECT_EQ(c.info.name, c.name);
    }
}

// std::string and the glm vectors are aliases of template instantiations, whose derived names
// would be long and differ between compilers. The fixed names have to apply at any depth, as in
// Box<Box<string>>.
TEST(TypeInfo, LibraryTypesHaveFixedNamesAlsoAsTemplateArguments) {
    struct Case {
        const engine::TypeInfo& info;
        const char* full;
    };
    const Case cases[] = {
        {TypeOf<int>(), "int"},
        {TypeOf<float>(), "float"},
        {TypeOf<bool>(), "bool"},
        {TypeOf<void>(), "void"},
        {TypeOf<long>(), "long"},
        {TypeOf<std::string>(), "string"},
        {TypeOf<glm::vec2>(), "Vector2"},
        {TypeOf<glm::vec3>(), "Vector3"},
        {TypeOf<glm::vec4>(), "Vector4"},
        {TypeOf<glm::ivec2>(), "Vector2Int"},
        {TypeOf<glm::ivec3>(), "Vector3Int"},
        {TypeOf<glm::quat>(), "Quaternion"},
        {TypeOf<CustomEvent<std::string>>(),
         "Kelm.Framework.GenericEventSystem.CustomEvent<string>"},
        {TypeOf<CustomEvent<glm::vec2, glm::vec3, glm::vec4>>(),
         "Kelm.Framework.GenericEventSystem.CustomEvent<Vector2, Vector3, Vector4>"},
        {TypeOf<CustomEvent<glm::ivec2, glm::ivec3, glm::quat>>(),
         "Kelm.Framework.GenericEventSystem.CustomEvent<Vector2Int, Vector3Int, Quaternion>"},
        {TypeOf<engine_test::Box<engine_test::Box<std::string>>>(),
         "engine_test.Box<engine_test.Box<string>>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.info.full_name, c.full);
}

// Code may compare descriptors by address only if the template form and the typeid form lead to
// the same object. A top-level const is dropped, as typeid does, while different template
// arguments give different descriptors.
TEST(TypeInfo, DescriptorsAreUniqueAndFollowTheDynamicType) {
    EXPECT_EQ(&TypeOf<engine_test::Handler>(), &TypeOf(typeid(engine_test::Handler)));
    EXPECT_EQ(&TypeOf<const engine_test::Handler>(), &TypeOf<engine_test::Handler>());
    EXPECT_NE(&TypeOf<engine_test::Box<int>>(), &TypeOf<engine_test::Box<float>>());

    engine_test::Handler handler;
    // The static type here is the interface, so the check below passes only if the lookup follows
    // the dynamic type.
    const Kelm::Framework::GenericEventSystem::IMultipleEventHandler& base = handler;
    EXPECT_EQ(&TypeOf(typeid(base)), &TypeOf<engine_test::Handler>());
}

TEST(TypeInfo, RegisteredNamesReplaceDerivedOnes) {
    // Held by reference on purpose: a copy would keep the old name and hide whether the renaming
    // reached the descriptor.
    const engine::TypeInfo& before = TypeOf<engine_test::Renamed>();
    EXPECT_EQ(before.full_name, "engine_test.Renamed");
    engine::RegisterTypeName(typeid(engine_test::Renamed), "Other.Space.Chosen");
    // The same descriptor, renamed in place.
    EXPECT_EQ(&TypeOf<engine_test::Renamed>(), &before);
    EXPECT_EQ(before.full_name, "Other.Space.Chosen");
    // The short name is derived again from the registered one, as the part after its last dot.
    EXPECT_EQ(before.name, "Chosen");
}

// Dots inside angle brackets don't count when shortening: cutting "A.B<C.D, E>" at its very last
// dot would leave "D, E>". An empty argument list adds no brackets here, unlike "CustomEvent<>"
// above.
TEST(TypeInfo, ShortAndGenericNameHelpers) {
    EXPECT_EQ(engine::ShortTypeName("A.B<C.D, E>"), "B<C.D, E>");
    EXPECT_EQ(engine::ShortTypeName("Plain"), "Plain");
    EXPECT_EQ(engine::ShortTypeName("A.B.C"), "C");
    EXPECT_EQ(engine::GenericTypeName("Action", {}), "Action");
    EXPECT_EQ(engine::GenericTypeName("Action", {&TypeOf<int>(), &TypeOf<engine_test::Outer>()}),
              "Action<int, engine_test.Outer>");
    EXPECT_EQ(engine::GenericTypeName("List", {&TypeOf<glm::vec3>()}), "List<Vector3>");
}

}  // namespace
