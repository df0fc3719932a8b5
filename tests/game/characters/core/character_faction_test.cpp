/*
 * Checks that a faction's opponents are exactly the entries of its own list, so hostility runs one
 * way, and that null counts as an opponent only while some entry reads as null.
 */
#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "tests/game/characters/character_test_support.h"

namespace character_faction_test {

using namespace character_test;

using FactionTest = CharacterTest;

TEST_F(FactionTest, OpponentIsOneWayListMembership) {
    auto* player = engine::DataAsset::Create<CharacterFaction>("Player");
    auto* enemy = engine::DataAsset::Create<CharacterFaction>("Enemy");
    auto* neutral = engine::DataAsset::Create<CharacterFaction>("Neutral");
    enemy->m_Opponents.push_back(player);

    EXPECT_TRUE(enemy->IsOpponent(player));
    EXPECT_FALSE(player->IsOpponent(enemy));  // listing nobody, it has no opponents
    EXPECT_FALSE(enemy->IsOpponent(enemy));
    EXPECT_FALSE(enemy->IsOpponent(neutral));
    // No entry is null here, so asking about null gives false instead of failing.
    EXPECT_FALSE(enemy->IsOpponent(nullptr));
    EXPECT_TRUE(player->Opponents().empty());
}

TEST_F(FactionTest, AbsentFactionMatchesOnlyAnAbsentElement) {
    auto* player = engine::DataAsset::Create<CharacterFaction>("Player");
    auto* gone = engine::DataAsset::Create<CharacterFaction>("Gone");
    auto* enemy = engine::DataAsset::Create<CharacterFaction>("Enemy");
    enemy->m_Opponents.push_back(player);
    enemy->m_Opponents.push_back(gone);
    engine::Destroy(gone);
    Frames(1);
    // The destroyed element now reads as absent.
    EXPECT_TRUE(enemy->IsOpponent(nullptr));
    EXPECT_TRUE(enemy->IsOpponent(player));
    // Destroying the asset did not shrink the list: its dead entry still holds the last slot.
    // Popping that slot leaves only the player, so null matches nothing again.
    enemy->m_Opponents.pop_back();
    EXPECT_FALSE(enemy->IsOpponent(nullptr));
}

}  // namespace character_faction_test
