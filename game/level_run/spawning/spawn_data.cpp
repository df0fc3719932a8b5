/*
 * Looks up one encounter in a level's table, logging an error and returning null when the table is
 * empty or the index is outside it.
 */
#include "game/level_run/spawning/spawn_data.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/math/random.h"

namespace Kelm::Quillmarch::CharacterSpawning {

EncounterSpawnData* LevelSpawnData::GetEncounter(int index) const {
    const int count = EncounterCount();
    if (count == 0) {
        engine::Log::Error("Level spawn data has no encounter. Cannot return encounter.", this);
        return nullptr;
    }
    if (index < 0 || index > count - 1) {
        engine::Log::Error(fmt::format("Index {0} is out of Level spawn data encounters range "
                                       "(0-{1}). Cannot return encounter.",
                                       index, count - 1),
                           this);
        return nullptr;
    }
    // The index has already passed the range check, even though a random pick ignores it. The draw
    // must stay below count, which is one past the last entry.
    if (m_UseRandomEncounter)
        return m_Encounters[static_cast<size_t>(engine::Random::Range(0, count))].Get();
    return m_Encounters[static_cast<size_t>(index)].Get();
}

}  // namespace Kelm::Quillmarch::CharacterSpawning
