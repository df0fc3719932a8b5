#pragma once
// Spawns one encounter in a room: the enemies are created inactive, scaled to the level, then
// placed one by one at the room's spawn points, each after its own random delay.
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "game/level_run/spawning/spawn_data.h"

namespace Kelm::Quillmarch::CharacterSpawning {

class CharacterStatusAssigner;

class CharacterSpawner : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    // The fresh and used points of one tag.
    struct SpawnPoints {
        std::vector<engine::Ref<SpawnPoint>> freshPoints;
        std::vector<engine::Ref<SpawnPoint>> usedPoints;
    };

    // The encounter being spawned or spawned last; the authored one serves StartSpawning().
    engine::Ref<EncounterSpawnData> m_SpawnData;
    // Without one the enemies keep their template's stats.
    engine::Ref<CharacterStatusAssigner> m_StatusAssigner;
    std::vector<engine::Ref<SpawnPoint>> m_SpawnPoints;

    // The enemy and the position it was placed at.
    Framework::GenericEventSystem::CustomEvent<CharacterControlling::Character*, glm::vec3>
        m_OnSpawnCharacter;
    Framework::GenericEventSystem::CustomEvent<CharacterControlling::Character*>
        m_OnDestroyCharacter;

    // While the spawn routine is alive (a routine that ended inside its start call is not).
    bool IsSpawning() const { return m_Spawning->IsRunning(); }
    // The enemies of the current encounter.
    const std::vector<engine::Ref<CharacterControlling::Character>>& Characters() const {
        return *m_Characters;
    }

    // Each does nothing while spawning, without an encounter or without spawn points.
    void StartSpawning();
    void StartSpawning(EncounterSpawnData* data);
    // Stops the routine; enemies not placed yet stay inactive.
    void StopSpawning();
    // Destroys every enemy of the encounter, last first, and stops the spawning of the rest.
    void DestroyAllCharacters();
    void DestroyCharacter(CharacterControlling::Character* character);

    // [0] m_OnSpawnCharacter, [1] m_OnDestroyCharacter.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    // [0] StartSpawning(), [1] StartSpawning(EncounterSpawnData), [2] StopSpawning,
    // [3] DestroyAllCharacters, [4] DestroyCharacter.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  protected:
    void OnDisable() override;

  private:
    struct Pending {
        engine::Ref<CharacterControlling::Character> character;
        engine::Ref<SpawnPointTag> tag;
    };

    bool CanStart(const EncounterSpawnData* data) const;
    void BeginEncounter(EncounterSpawnData* data);
    void GroupPoints();
    engine::Routine Spawn();
    void Place(CharacterControlling::Character* enemy, const SpawnPointTag* tag);
    SpawnPoints* GroupOf(const SpawnPointTag* tag);
    void DestroyEntry(size_t index);

    engine::Transient<engine::RoutineHandle> m_Spawning;
    engine::Transient<std::vector<Pending>> m_SpawnableCharacters;
    engine::Transient<std::vector<engine::Ref<CharacterControlling::Character>>> m_Characters;
    engine::Transient<std::vector<std::pair<engine::Ref<SpawnPointTag>, SpawnPoints>>>
        m_PointGroups;
};

}  // namespace Kelm::Quillmarch::CharacterSpawning
