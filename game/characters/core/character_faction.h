#pragma once
// A side of the fight. Opposition is one-way: a faction lists the factions it fights.
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/object.h"

namespace Kelm::Quillmarch::CharacterControlling {

// Menu "KELM/Quillmarch/Character/Character faction", default file "New character faction".
class CharacterFaction : public engine::DataAsset {
  public:
    std::vector<engine::Ref<CharacterFaction>> m_Opponents;

    const std::vector<engine::Ref<CharacterFaction>>& Opponents() const { return m_Opponents; }

    // Whether the faction is listed, by identity; a null (or destroyed) faction matches a null
    // (or destroyed) element.
    bool IsOpponent(const CharacterFaction* targeFaction) const;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
