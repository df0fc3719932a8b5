#pragma once
// What a room spawns: spawn-point tags and points, encounters (enemy templates with tags and a
// delay range), the level's spawn table, and the link that lets chunk templates reach the table
// of the loaded level.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "framework/foundation/links/component_link.h"
#include "framework/foundation/links/data_asset_link.h"

namespace Kelm::Quillmarch::CharacterControlling {
class Character;
}

namespace Kelm::Quillmarch::CharacterSpawning {

// Menu "KELM/Quillmarch/CharacterSpawning/SpawnPointTag", file name "SpawnPointTag". Compared by
// identity.
class SpawnPointTag : public engine::DataAsset {
  public:
    static constexpr engine::Color DefaultColor = engine::Color::Red();

    engine::Color m_Color = DefaultColor;
    const engine::Color& Color() const { return m_Color; }
};

class SpawnPoint : public engine::Behaviour {
  public:
    // Used by the editor's drawing of the point only.
    static constexpr float MinRadius = 0.001f;
    static constexpr float MinVisualRadius = 0.005f;
    static constexpr float FilledRadius = 0.2f;
    static constexpr float ColorAlpha = 0.2f;

    engine::Ref<SpawnPointTag> m_SpawnTag;
    // If true, spawn character within the radius specified. Otherwise, spawn it exactly on the
    // point itself.
    bool m_UseRandomRadius = true;
    // Spawn characters in a random position inside a circle with this radius around each spawn
    // point.
    float m_Radius = 1;

    SpawnPointTag* SpawnTag() const { return m_SpawnTag.Get(); }
    bool UseRandomRadius() const { return m_UseRandomRadius; }
    float Radius() const { return m_Radius; }
};

struct SpawnableCharacter {
    engine::Ref<CharacterControlling::Character> character;
    engine::Ref<SpawnPointTag> tag;
};

// Menu "KELM/Quillmarch/CharacterSpawning/EncounterSpawnData", file name "EncounterSpawnData".
class EncounterSpawnData : public engine::DataAsset {
  public:
    // The range of the wait before each enemy is placed, in seconds.
    float m_MinDelay = 0;
    float m_MaxDelay = 0;
    std::vector<SpawnableCharacter> m_Characters;

    float MinDelay() const { return m_MinDelay; }
    float MaxDelay() const { return m_MaxDelay; }
    const std::vector<SpawnableCharacter>& Characters() const { return m_Characters; }
};

// Menu "KELM/Quillmarch/CharacterSpawning/LevelSpawnData", file name "LevelSpawnData": one level
// scene's spawn table.
class LevelSpawnData : public engine::DataAsset {
  public:
    bool m_UseRandomEncounter = true;
    std::vector<engine::Ref<EncounterSpawnData>> m_Encounters;
    // The boss room's encounter.
    engine::Ref<EncounterSpawnData> m_EndEncounter;

    EncounterSpawnData* EndEncounter() const { return m_EndEncounter.Get(); }
    int EncounterCount() const { return static_cast<int>(m_Encounters.size()); }
    // The entry at the index, or at a random index when encounters are random; none (logged)
    // for an empty table or an index out of its range.
    EncounterSpawnData* GetEncounter(int index) const;
};

class SelectedSpawnData;

// Menu "KELM/Quillmarch/CharacterSpawning/SelectedSpawnData", file name "SelectedSpawnData".
// A link may not name its own class as what it links (the class is not complete where its base
// is named), so the pair links the behaviour and the asset reads it back as the selection.
class SelectedSpawnDataAsset
    : public Framework::ComponentAssetLinking::DataAssetLink<engine::Behaviour> {
  public:
    // The linked selection, or null.
    SelectedSpawnData* Selected() const;
};

// The level scene's spawn table, linked into its asset.
class SelectedSpawnData
    : public Framework::ComponentAssetLinking::ComponentLink<engine::Behaviour> {
  public:
    engine::Ref<LevelSpawnData> m_SpawnData;
    engine::Ref<SelectedSpawnDataAsset> m_Asset;

    LevelSpawnData* SpawnData() const { return m_SpawnData.Get(); }
    engine::Behaviour* LinkedObject() const override {
        return const_cast<SelectedSpawnData*>(this);
    }

  protected:
    Framework::ComponentAssetLinking::DataAssetLink<engine::Behaviour>* LinkedDataAsset()
        const override {
        return m_Asset.Get();
    }
};

inline SelectedSpawnData* SelectedSpawnDataAsset::Selected() const {
    return dynamic_cast<SelectedSpawnData*>(LinkedObject());
}

}  // namespace Kelm::Quillmarch::CharacterSpawning
