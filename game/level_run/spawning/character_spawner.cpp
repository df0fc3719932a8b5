#include "game/level_run/spawning/character_spawner.h"

#include "engine/core/delegate.h"
#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "engine/math/random.h"
#include "game/characters/core/character.h"
#include "game/level_run/spawning/character_status_assigner.h"

namespace Kelm::Quillmarch::CharacterSpawning {

using CharacterControlling::Character;
using Framework::GenericEventSystem::ActionList;
using Framework::GenericEventSystem::EventList;

bool CharacterSpawner::CanStart(const EncounterSpawnData* data) const {
    return !IsSpawning() && data != nullptr && !m_SpawnPoints.empty();
}

void CharacterSpawner::StartSpawning() {
    if (CanStart(m_SpawnData.Get()))
        BeginEncounter(m_SpawnData.Get());
}

void CharacterSpawner::StartSpawning(EncounterSpawnData* data) {
    if (CanStart(data))
        BeginEncounter(data);
}

// Groups of an earlier encounter are emptied but keep their place, so each encounter begins with
// its points fresh. Points that are gone or have no tag join no group and are not chosen.
void CharacterSpawner::GroupPoints() {
    for (auto& [tag, group] : *m_PointGroups) {
        group.freshPoints.clear();
        group.usedPoints.clear();
    }
    for (const engine::Ref<SpawnPoint>& entry : m_SpawnPoints) {
        SpawnPoint* point = entry.Get();
        if (point == nullptr || point->SpawnTag() == nullptr)
            continue;
        SpawnPoints* group = GroupOf(point->SpawnTag());
        if (group == nullptr) {
            m_PointGroups->emplace_back(engine::Ref<SpawnPointTag>(point->SpawnTag()),
                                        SpawnPoints{});
            group = &m_PointGroups->back().second;
        }
        group->freshPoints.emplace_back(point);
    }
}

// Compares tags by identity. The result points into m_PointGroups and holds only until another
// group is added, so callers look it up anew instead of storing it.
CharacterSpawner::SpawnPoints* CharacterSpawner::GroupOf(const SpawnPointTag* tag) {
    for (auto& [groupTag, group] : *m_PointGroups)
        if (groupTag.Get() == tag)
            return &group;
    return nullptr;
}

void CharacterSpawner::BeginEncounter(EncounterSpawnData* data) {
    m_SpawnData = data;
    GroupPoints();
    // Enemies of an earlier encounter are forgotten, not destroyed.
    m_SpawnableCharacters->clear();
    m_Characters->clear();
    for (const SpawnableCharacter& entry : data->Characters()) {
        const Character* original = entry.character.Get();
        if (original == nullptr)
            continue;
        Character* enemy = engine::Instantiate(original);
        enemy->ResetValues();
        enemy->GetSceneObject()->SetActive(false);
        m_SpawnableCharacters->push_back({enemy, entry.tag});
        m_Characters->emplace_back(enemy);
    }
    if (CharacterStatusAssigner* assigner = m_StatusAssigner.Get()) {
        std::vector<Character*> enemies;
        for (const engine::Ref<Character>& enemy : *m_Characters)
            enemies.push_back(enemy.Get());
        assigner->AssignStatus(enemies);
    }
    if (m_Characters->empty())
        return;
    // With no positive delay the routine ends inside this call; IsSpawning reads the routine's
    // liveness, so the stored handle of an ended routine does not count as spawning.
    m_Spawning = StartRoutine(Spawn());
}

// The delays add up: with draws of 2, 0 and 1 seconds the enemies appear after about 2, 2 and 3
// seconds. A draw of zero does not suspend the routine.
engine::Routine CharacterSpawner::Spawn() {
    // Entries are read by index; a destroyed enemy's entry is blanked, never erased, so the
    // positions of those still waiting hold. A blanked entry still takes its delay (and its
    // draw), so the enemies after it keep their pace and the random sequence its order.
    for (size_t i = 0; i < m_SpawnableCharacters->size(); ++i) {
        const EncounterSpawnData* data = m_SpawnData.Get();
        const float delay =
            data != nullptr ? engine::Random::Range(data->MinDelay(), data->MaxDelay()) : 0.0f;
        if (delay > 0) {
            co_await engine::WaitForSeconds(delay);
            // Enemies destroyed during the wait may have shortened the list to i entries or fewer.
            if (i >= m_SpawnableCharacters->size())
                break;
        }
        // Copied, because Place raises m_OnSpawnCharacter and a listener that destroys an enemy
        // erases from this vector.
        const Pending entry = (*m_SpawnableCharacters)[i];
        if (Character* enemy = entry.character.Get())
            Place(enemy, entry.tag.Get());
    }
    m_Spawning = engine::RoutineHandle();
    m_SpawnableCharacters->clear();
}

// Prefers a fresh point of the tag and reuses one only when none is left: with 2 points and 3
// enemies, the first two stand at different points and the third shares one. An enemy whose tag
// has no group stays inactive and raises no event.
void CharacterSpawner::Place(Character* enemy, const SpawnPointTag* tag) {
    SpawnPoints* group = GroupOf(tag);
    if (group == nullptr)
        return;
    SpawnPoint* point = nullptr;
    if (!group->freshPoints.empty()) {
        const int index = engine::Random::Range(0, static_cast<int>(group->freshPoints.size()));
        point = group->freshPoints[static_cast<size_t>(index)].Get();
        // Has to come before the erase, after which this index names another point or none.
        group->usedPoints.push_back(group->freshPoints[static_cast<size_t>(index)]);
        group->freshPoints.erase(group->freshPoints.begin() + index);
    } else if (!group->usedPoints.empty()) {
        const int index = engine::Random::Range(0, static_cast<int>(group->usedPoints.size()));
        point = group->usedPoints[static_cast<size_t>(index)].Get();
    }
    if (point == nullptr)
        return;
    engine::Transform* at = point->GetTransform();
    glm::vec3 position = at->Position();
    // The disc lies flat, its y becoming the world's z: a radius of 2 and a draw of (0.5, -0.5)
    // shift the position by (1, 0, -1).
    if (point->UseRandomRadius()) {
        const glm::vec2 offset = engine::Random::InsideUnitCircle() * point->Radius();
        position += glm::vec3(offset.x, 0, offset.y);
    }
    glm::vec3 forward = at->Forward();
    // Without the vertical part the enemy stands upright even at a tilted point.
    forward.y = 0;
    engine::Transform* transform = enemy->GetTransform();
    transform->SetPositionAndRotation(position, engine::LookRotation(forward));
    transform->SetParent(at, true);
    // Activated only once the pose is set, and announced after that, so listeners receive an enemy
    // that is already placed and active.
    enemy->GetSceneObject()->SetActive(true);
    m_OnSpawnCharacter.Invoke(enemy, position);
}

void CharacterSpawner::StopSpawning() {
    StopRoutine(*m_Spawning);
    m_Spawning = engine::RoutineHandle();
}

void CharacterSpawner::OnDisable() {
    EventableBehaviour::OnDisable();
    StopSpawning();
}

void CharacterSpawner::DestroyEntry(size_t index) {
    Character* character = (*m_Characters)[index].Get();
    if (character == nullptr)
        return;
    // Blanked in place: the spawn routine walks this list by position, and erasing would shift
    // the next waiting enemy past it. The destroy itself is deferred, so the entry cannot wait
    // for the handle to read as absent.
    for (Pending& pending : *m_SpawnableCharacters)
        if (pending.character.Get() == character) {
            pending.character = nullptr;
            break;
        }
    engine::Destroy(character->GetSceneObject());
    m_OnDestroyCharacter.Invoke(character);
}

void CharacterSpawner::DestroyAllCharacters() {
    // Enemies not placed yet are destroyed too, so the routine has nothing left to place.
    StopSpawning();
    // The test compares before it decrements, so the unsigned index does not wrap inside the loop:
    // 3 entries visit 2, 1, 0 and an empty list visits nothing.
    for (size_t i = m_Characters->size(); i-- > 0;)
        DestroyEntry(i);
    m_Characters->clear();
    m_SpawnableCharacters->clear();
}

void CharacterSpawner::DestroyCharacter(Character* character) {
    if (character == nullptr)
        return;
    // A character outside the current encounter is ignored, including one forgotten when a later
    // encounter started.
    for (size_t i = m_Characters->size(); i-- > 0;) {
        if ((*m_Characters)[i].Get() != character)
            continue;
        DestroyEntry(i);
        m_Characters->erase(m_Characters->begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void CharacterSpawner::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&m_OnSpawnCharacter);
    list.Add(&m_OnDestroyCharacter);
}

void CharacterSpawner::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    // The casts select the overload, since the name StartSpawning alone is ambiguous as a template
    // argument.
    list.Add(
        engine::Bind<static_cast<void (CharacterSpawner::*)()>(&CharacterSpawner::StartSpawning)>(
            this));
    list.Add(engine::Bind<static_cast<void (CharacterSpawner::*)(EncounterSpawnData*)>(
                 &CharacterSpawner::StartSpawning)>(this));
    list.Add(engine::Bind<&CharacterSpawner::StopSpawning>(this));
    list.Add(engine::Bind<&CharacterSpawner::DestroyAllCharacters>(this));
    list.Add(engine::Bind<&CharacterSpawner::DestroyCharacter>(this));
}

}  // namespace Kelm::Quillmarch::CharacterSpawning
