/*
 * Checks the basic properties of engine objects and the Ref handles that observe them. A Ref does
 * not own its object: the tests mark an object destroyed, then delete it, and the handle must read
 * absent after either step. Being assigned is separate from being present, and that difference
 * decides which exception a dereference throws. Equality, conversion, casting and handle lifetime
 * are then tested on the same basis.
 */
#include "engine/core/object.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/engine/test_object.h"

namespace {
using engine::Ref;
using engine_test::DerivedTestObject;
using engine_test::TestObject;

TEST(Object, NamesIdsTypeAndText) {
    TestObject a("A");
    DerivedTestObject b("B");
    EXPECT_EQ(a.Name(), "A");
    a.SetName("Renamed");
    EXPECT_EQ(a.ToString(), "Renamed (engine_test.TestObject)");
    EXPECT_EQ(b.GetType().full_name, "engine_test.DerivedTestObject");
    EXPECT_EQ(b.GetType().name, "DerivedTestObject");
    EXPECT_NE(a.GetInstanceID(), b.GetInstanceID());
    EXPECT_TRUE(a.IsAlive());
    // The free function also accepts a null pointer and answers false, which the member function
    // cannot do.
    EXPECT_TRUE(engine::IsAlive(&a));
    EXPECT_FALSE(engine::IsAlive(nullptr));
    a.MarkDestroyedForTest();
    EXPECT_FALSE(a.IsAlive());
    EXPECT_FALSE(engine::IsAlive(&a));

    // The object is already marked destroyed here, but its memory is still valid, so its flags can
    // still be set and read.
    a.SetHideFlags(engine::HideFlags::HideInHierarchy | engine::HideFlags::NotEditable);
    EXPECT_TRUE(engine::HasFlag(a.GetHideFlags(), engine::HideFlags::NotEditable));
    EXPECT_FALSE(engine::HasFlag(a.GetHideFlags(), engine::HideFlags::DontSave));
    EXPECT_TRUE(engine::HasFlag(engine::HideFlags::HideAndDontSave, engine::HideFlags::DontSave));
}

TEST(Ref, AbsentWhenUnsetDestroyedOrReleased) {
    Ref<TestObject> unset;
    EXPECT_FALSE(unset);
    EXPECT_FALSE(unset.IsAssigned());
    EXPECT_EQ(unset.Get(), nullptr);
    EXPECT_TRUE(unset == nullptr);
    // A handle that was never assigned throws NullReferenceException, while one whose object has
    // gone throws MissingReferenceException, as checked further down.
    EXPECT_THROW((void)unset->Name(), engine::NullReferenceException);
    EXPECT_THROW((void)*unset, engine::NullReferenceException);

    auto* object = new TestObject("Live");
    Ref<TestObject> ref(object);
    EXPECT_TRUE(ref);
    EXPECT_EQ(ref.Get(), object);
    EXPECT_EQ(ref->Name(), "Live");

    object->MarkDestroyedForTest();  // destroyed, memory not yet released
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref.IsAssigned());
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(ref.GetObject(), nullptr);
    EXPECT_THROW((void)ref->Name(), engine::MissingReferenceException);

    // After the delete the handle must answer without reading the object's memory, which is no
    // longer there.
    delete object;
    EXPECT_FALSE(ref);
    EXPECT_THROW((void)ref->Name(), engine::MissingReferenceException);
    Ref<TestObject> copy = ref;  // copies of a handle to a released object stay absent
    EXPECT_FALSE(copy);
}

TEST(Ref, AbsentHandlesAreEqualAndLiveOnesCompareByObject) {
    TestObject a("A"), b("B");
    auto* gone = new TestObject("Gone");
    Ref<TestObject> toGone(gone);
    gone->MarkDestroyedForTest();
    delete gone;
    TestObject destroyed("Destroyed");
    Ref<TestObject> toDestroyed(&destroyed);
    destroyed.MarkDestroyedForTest();

    Ref<TestObject> unset;
    // Absent handles compare equal whatever the cause: one was never set, one had its object
    // deleted, and one points at an object that is only marked destroyed.
    EXPECT_TRUE(unset == toGone);
    EXPECT_TRUE(toGone == toDestroyed);
    EXPECT_TRUE(toDestroyed == nullptr);
    EXPECT_TRUE(Ref<TestObject>(&a) == Ref<TestObject>(&a));
    EXPECT_FALSE(Ref<TestObject>(&a) == Ref<TestObject>(&b));
    EXPECT_FALSE(Ref<TestObject>(&a) == unset);
    // Across handle types of one object.
    EXPECT_TRUE(Ref<engine::Object>(&a) == Ref<TestObject>(&a));
}

TEST(Ref, ConvertsToABaseAndCastsDown) {
    DerivedTestObject derived("D");
    derived.value = 7;
    Ref<DerivedTestObject> exact(&derived);
    Ref<TestObject> base = exact;
    Ref<engine::Object> root = base;
    EXPECT_EQ(root.Get(), &derived);
    // The cast down goes by the real type of the object. It succeeds for derived and yields an
    // absent handle for plain, instead of throwing.
    EXPECT_EQ(engine::RefCast<DerivedTestObject>(root)->value, 7);
    TestObject plain("P");
    EXPECT_FALSE(engine::RefCast<DerivedTestObject>(Ref<engine::Object>(&plain)));
    Ref<const TestObject> constRef(&derived);
    EXPECT_EQ(constRef->Name(), "D");

    // All the handles watch one object, so marking it once makes the converted ones absent too,
    // and a cast from an absent handle is absent.
    derived.MarkDestroyedForTest();
    EXPECT_FALSE(base);
    EXPECT_FALSE(engine::RefCast<DerivedTestObject>(root));
}

TEST(Ref, ControlBlockOutlivesTheObjectAndIsFreedWithTheLastHandle) {
    // Handles are copied, moved, assigned and dropped around the object's release; under the
    // address sanitizer any leak or use after free fails the run.
    std::vector<Ref<TestObject>> handles;
    auto* object = new TestObject("Shared");
    for (int i = 0; i < 5; ++i)
        handles.emplace_back(object);
    Ref<TestObject> moved = std::move(handles[0]);
    EXPECT_FALSE(handles[0].IsAssigned());
    handles[1] = handles[2];
    handles[2] = handles[2];  // self-assignment keeps the handle
    EXPECT_EQ(handles[2].Get(), object);
    // Four handles still refer to the object now: three in the vector, whose first element was
    // emptied by the move, and moved itself.
    handles.pop_back();

    object->MarkDestroyedForTest();
    delete object;
    for (const auto& h : handles)
        EXPECT_FALSE(h);
    EXPECT_FALSE(moved);
    handles.clear();
    // This drops the last handle, well after the object was deleted.
    moved = nullptr;

    // An object that never had a handle, or whose handles all went before it.
    delete new TestObject("Lonely");
    auto* early = new TestObject("Early");
    { Ref<TestObject> shortLived(early); }
    delete early;

    // A handle made after the object was marked destroyed reads absent at once.
    TestObject late("Late");
    late.MarkDestroyedForTest();
    EXPECT_FALSE(Ref<TestObject>(&late));
}

}  // namespace
