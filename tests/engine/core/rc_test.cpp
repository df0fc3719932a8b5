/*
 * Checks when a counted object dies and how its count moves as holders are copied, moved, cleared
 * and released. Tracked adds one to the caller's counter in its destructor, so a test can tell
 * whether the object went at the expected moment, neither early nor twice.
 */
#include "engine/core/rc.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

struct Tracked : engine::RcObject {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    // Makes a new holder from a plain this: the count lives in the object, so the holder joins the
    // existing ones instead of starting a count of its own.
    engine::Rc<Tracked> Self() { return engine::Rc<Tracked>(this); }
    // Not owned: the counter has to outlive the object, and a copied Tracked reports its death to
    // the same counter.
    int* deaths;
};
struct DerivedTracked : Tracked {
    using Tracked::Tracked;
};

TEST(Rc, SharedOwnershipReleasesWithTheLastHolder) {
    int deaths = 0;
    {
        auto a = engine::MakeRc<Tracked>(&deaths);
        EXPECT_EQ(a->RcCount(), 1u);
        {
            auto b = a;
            engine::Rc<Tracked> c;
            c = b;
            EXPECT_EQ(a->RcCount(), 3u);
            EXPECT_TRUE(a == c);
        }
        EXPECT_EQ(a->RcCount(), 1u);
        EXPECT_EQ(deaths, 0);
        // Self-assignment keeps it alive (through a reference, as it comes about in real code).
        const engine::Rc<Tracked>& same = a;
        a = same;
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(a->RcCount(), 1u);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(Rc, MovesConversionsAndNull) {
    int deaths = 0;
    auto a = engine::MakeRc<DerivedTracked>(&deaths);
    engine::Rc<Tracked> base = a;  // copy to a base
    EXPECT_EQ(base->RcCount(), 2u);
    engine::Rc<Tracked> moved = std::move(base);
    EXPECT_FALSE(base);
    EXPECT_TRUE(base == nullptr);
    EXPECT_EQ(moved->RcCount(), 2u);
    engine::Rc<Tracked> fromDerivedMove = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(moved->RcCount(), 2u);
    moved = nullptr;
    EXPECT_EQ(deaths, 0);
    fromDerivedMove = nullptr;
    EXPECT_EQ(deaths, 1);
}

TEST(Rc, SelfReferenceFromAMemberAndRelease) {
    int deaths = 0;
    auto a = engine::MakeRc<Tracked>(&deaths);
    {
        engine::Rc<Tracked> self = a->Self();
        EXPECT_EQ(self->RcCount(), 2u);
        a = nullptr;  // the member-made holder keeps it alive
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);

    auto b = engine::MakeRc<Tracked>(&deaths);
    Tracked* raw = b.Release();
    EXPECT_FALSE(b);
    EXPECT_EQ(raw->RcCount(), 1u);  // released from the holder, not from ownership
    // Release handed its count to the caller, so this call balances it, and the count going from 1
    // to 0 destroys the object.
    raw->RcRelease();
    EXPECT_EQ(deaths, 2);
}

TEST(Rc, CopyingTheObjectDoesNotCopyItsCount) {
    int deaths = 0;
    auto a = engine::MakeRc<Tracked>(&deaths);
    auto extra = a;
    auto copy = engine::MakeRc<Tracked>(*a);
    EXPECT_EQ(copy->RcCount(), 1u);
    *copy = *a;  // assignment keeps the target's own count
    EXPECT_EQ(copy->RcCount(), 1u);
    EXPECT_EQ(a->RcCount(), 2u);
}

}  // namespace
