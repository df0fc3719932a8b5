/*
 * Reads each enemy's fighter and default attack into plain values, sets the group against a player
 * computed from the level formulas, and solves for the attack power x of the enemy with the
 * highest dps. The other enemies keep their power ratio to that one, and each keeps its own ratio
 * of health to power. The checks come before the first write, so an encounter is scaled as a whole
 * or left as it was.
 */
#include "game/level_run/spawning/character_status_assigner.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/math/maths.h"
#include "framework/world/levels/infinite_level_list.h"
#include "game/characters/core/character.h"
#include "game/characters/core/character_link.h"

namespace Kelm::Quillmarch::CharacterSpawning {

using CharacterControlling::Character;
using CharacterControlling::CharacterFighter;
using CharacterControlling::ICharacterAttack;

namespace {

// The values of one fighter that the scaling reads.
struct FighterValues {
    CharacterFighter* fighter = nullptr;
    ICharacterAttack* attack = nullptr;
    float power = 0;
    float aps = 0;
    float dps = 0;
    float eff = 0;
    float absoluteHealth = 0;
    float healthRatio = 0;
};

// False when the character lacks its fighter or its default attack.
bool Read(Character* character, FighterValues& v) {
    v.fighter = engine::IsAlive(character) ? character->Fighter() : nullptr;
    v.attack = v.fighter != nullptr ? v.fighter->DefaultAttack() : nullptr;
    if (v.attack == nullptr)
        return false;
    v.power = v.attack->AttackPower();
    // A duration of 0.5 gives a rate of 2, so a power of 10 makes a dps of 20.
    v.aps = 1 / v.attack->AttackDuration();
    v.dps = v.power * v.aps;
    v.eff = v.fighter->GetDamageRatio();
    // A maximum health of 100 at a damage ratio of 0.5 counts as 200, which makes enemies with
    // different ratios comparable.
    v.absoluteHealth = v.fighter->MaxHealth() / v.eff;
    v.healthRatio = v.fighter->MaxHealth() / v.power;
    return true;
}

}  // namespace

// The remainder goes to attack first, then health: 10 splits into 4, 3, 3 and 11 into 4, 4, 3, in
// the order attack, health, ability.
CharacterStatusAssigner::DesiredLevels CharacterStatusAssigner::SplitLevels(int levelSum) {
    const int third = levelSum / 3;
    const int rest = levelSum % 3;
    return {third + (rest >= 1 ? 1 : 0), third + (rest == 2 ? 1 : 0), third};
}

int CharacterStatusAssigner::DesiredLevelSum() const {
    const int levelNumber = m_GameLevels->InfiniteLevelNumber();
    const int sum =
        engine::CeilToInt(m_DesiredLevelFormula->Calculate(static_cast<float>(levelNumber)));
    // A sum of 3 is the least that gives each of the three upgrades level 1.
    return std::max(sum, 3);
}

CharacterStatusAssigner::DesiredPlayer CharacterStatusAssigner::GetDesiredPlayer() const {
    const DesiredLevels levels = SplitLevels(DesiredLevelSum());
    FighterValues player;
    DesiredPlayer desired;
    // The zeros returned here do not scale anyone: AssignStatus divides by dps and rejects the
    // result.
    if (!Read(m_Player->GetCharacter(), player))
        return desired;
    desired.hp =
        m_PlayerHealthLevel->Formula()->Calculate(static_cast<float>(levels.health)) / player.eff;
    // The player's real attack rate is kept and only the damage is replaced: a rate of 2, formula
    // values of 10 and 5 and a ratio of 0.6 give 2 * (10 + 3) = 26.
    desired.dps = player.aps *
                  (m_PlayerAttackLevel->Formula()->Calculate(static_cast<float>(levels.attack)) +
                   m_PlayerAbilityLevel->Formula()->Calculate(static_cast<float>(levels.ability)) *
                       m_AbilityDamageEffectRatio);
    return desired;
}

void CharacterStatusAssigner::AssignStatus(const std::vector<Character*>& characters) const {
    if (characters.empty())
        return;
    std::vector<FighterValues> enemies(characters.size());
    for (size_t i = 0; i < characters.size(); ++i)
        if (!Read(characters[i], enemies[i])) {
            engine::Log::Error(fmt::format("{0}: {1} has no fighter or default attack; the "
                                           "encounter keeps its stats.",
                                           engine::ToText(this), engine::ToText(characters[i])),
                               this);
            return;
        }
    // The first of equals wins each search.
    size_t strongest = 0;
    size_t toughest = 0;
    for (size_t i = 1; i < enemies.size(); ++i) {
        if (enemies[i].dps > enemies[strongest].dps)
            strongest = i;
        if (enemies[i].absoluteHealth > enemies[toughest].absoluteHealth)
            toughest = i;
    }
    // This is the power of the highest dps, not the highest power, so ratios can exceed 1: power
    // 10 at rate 3 beats power 20 at rate 1, the ratios are 1 and 2, and groupRate is 1 * 3 + 2 *
    // 1 = 5.
    const float strongestPower = enemies[strongest].power;
    std::vector<float> powerRatios;
    powerRatios.reserve(enemies.size());
    float groupRate = 0;
    for (const FighterValues& e : enemies) {
        powerRatios.push_back(e.power / strongestPower);
        groupRate += powerRatios.back() * e.aps;
    }

    const DesiredPlayer player = GetDesiredPlayer();
    const FighterValues& h = enemies[toughest];
    // At power x the toughest enemy lasts b * x seconds and the player -d / x. Asking for b * x +
    // c = -d / x gives b * x * x + c * x + d = 0. With b = 1, c = 3 and d = -40 the discriminant
    // is 169 and x is 5: the enemy falls after 5 seconds, the player after 8.
    const float b = h.healthRatio * powerRatios[toughest] / (player.dps * h.eff);
    const float c = m_DesiredTimeOffset;
    const float d = -player.hp / groupRate;
    const float discriminant = c * c - 4 * b * d;
    // With b positive and d negative the square root exceeds the size of c, so this is the one
    // positive root.
    const float x = (std::sqrt(discriminant) - c) / (2 * b);
    // The quadratic means nothing without a positive damage, health and power on both sides:
    // then the enemies keep their template's stats rather than NaN or zero ones.
    if (!std::isfinite(b) || b == 0 || !std::isfinite(d) || d == 0 || !(discriminant >= 0) ||
        !std::isfinite(x) || !(x > 0)) {
        engine::Log::Error(
            fmt::format("{0}: cannot scale the encounter (b = {1}, c = {2}, d = {3}): the desired "
                        "player or the enemies have no usable damage or health. The enemies "
                        "keep their stats.",
                        engine::ToText(this), engine::ToText(b), engine::ToText(c),
                        engine::ToText(d)),
            this);
        return;
    }
    for (size_t i = 0; i < enemies.size(); ++i) {
        const FighterValues& e = enemies[i];
        const float power = powerRatios[i] * x;
        // A template with 100 health and 10 power that is given power 5 gets 50 health. The
        // maximum is written first because the clamp below reads it.
        e.fighter->m_MaximumHealth = e.healthRatio * power;
        e.fighter->SetHealth(std::clamp(e.fighter->Health(), 0.0f, e.fighter->m_MaximumHealth));
        e.attack->SetAttackPower(power);
    }
}

}  // namespace Kelm::Quillmarch::CharacterSpawning
