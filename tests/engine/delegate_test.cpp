/*
 * Checks that delegates compare and hash by the object and method they were bound to, and that
 * they can be called and name their method.
 */
#include "engine/delegate.h"

#include <gtest/gtest.h>

namespace {
struct Counter {
    int total = 0;
    void Add(int x) { total += x; }
    // Has the same signature as Add, so only the method itself tells the two delegates apart.
    void Other(int x) { total -= x; }
};
}  // namespace

TEST(Delegate, SeparatelyMadeDelegatesOfOneMethodAndObjectAreEqual) {
    Counter a, b;
    auto d1 = engine::Bind<&Counter::Add>(&a);
    auto d2 = engine::Bind<&Counter::Add>(&a);
    EXPECT_EQ(d1, d2);
    EXPECT_EQ(d1.Hash(), d2.Hash());
    EXPECT_NE(d1, engine::Bind<&Counter::Add>(&b));
    EXPECT_NE(d1, engine::Bind<&Counter::Other>(&a));
    EXPECT_EQ(d1.MethodName(), "Add");
    d1(4);
    EXPECT_EQ(a.total, 4);
}
