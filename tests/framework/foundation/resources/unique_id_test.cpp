// Unique identifiers: the text form of new keys and ordinal equality.
#include "framework/foundation/resources/unique_id.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/data/guid.h"

namespace {
using Kelm::Framework::PrimaryResourceSystem::UniqueID;

// Both ways of making an id feed the same set, so 50 rounds of 2 must leave 100 different texts.
TEST(UniqueID, NewIdsAreDistinctCanonicalGuidTexts) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const UniqueID id = UniqueID::NewID();
        EXPECT_TRUE(engine::Guid::IsCanonicalText(id.ID())) << id.ID();
        EXPECT_EQ(id.ToString(), id.ID());
        seen.insert(id.ID());
        seen.insert(UniqueID::NewStringID());
    }
    EXPECT_EQ(seen.size(), 100u);
}

// The two texts differ only in letter case and would be the same GUID if parsed, yet they are
// different ids.
TEST(UniqueID, EqualityIsOrdinalAndEqualIdsHashAlike) {
    const UniqueID lower("0a1b2c3d-0000-4000-8000-000000000000");
    const UniqueID copy(lower.ID());
    const UniqueID upper("0A1B2C3D-0000-4000-8000-000000000000");
    EXPECT_EQ(lower, copy);
    EXPECT_EQ(lower.GetHashCode(), copy.GetHashCode());
    // The hash is that of the text itself, so equal ids find each other in hashed containers.
    EXPECT_EQ(std::hash<UniqueID>()(lower), std::hash<std::string>()(lower.ID()));
    EXPECT_FALSE(lower == upper);
    EXPECT_FALSE(UniqueID() == lower);
}

}  // namespace
