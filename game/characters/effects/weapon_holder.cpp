/*
 * Replaces the weapon model a character carries, choosing it at random from a list of templates.
 * When the creator wakes it clears unusable entries from its list, and on being enabled it passes
 * a random entry to the holder, which swaps its present instance for a new one.
 */
#include "game/characters/effects/weapon_holder.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/math/random.h"

namespace Kelm::Quillmarch::CharacterControlling {

void WeaponHolder::SetWeapon(Weapon* weapon) {
    if (!engine::IsAlive(weapon)) {
        engine::Log::Error(fmt::format("{0}: cannot hold a missing weapon.", engine::ToText(this)),
                           this);
        return;
    }
    engine::Transform* holder = m_Holder.Get();
    if (!holder) {
        engine::Log::Error(
            fmt::format("{0}: the holder transform is not assigned.", engine::ToText(this)), this);
        return;
    }
    if (Weapon* current = m_CurrentWeapon.Get())
        engine::Destroy(current->GetSceneObject());
    Weapon* created = engine::Instantiate(weapon, holder);
    created->GetTransform()->SetLocalPosition(glm::vec3(0.0f));
    created->GetTransform()->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    m_CurrentWeapon = created;
}

void RandomWeaponCreator::Awake() {
    CheckWeapons();
}

void RandomWeaponCreator::OnEnable() {
    ChooseRandomWeapon();
}

void RandomWeaponCreator::CheckWeapons() {
    // Walks from the back, so erasing an entry does not shift those still to be checked.
    for (size_t i = m_Weapons.size(); i-- > 0;)
        if (!m_Weapons[i])
            m_Weapons.erase(m_Weapons.begin() + static_cast<std::ptrdiff_t>(i));
}

void RandomWeaponCreator::ChooseRandomWeapon() {
    WeaponHolder* holder = m_WeaponHolder.Get();
    // With no holder or an empty list this ends quietly, and the holder keeps what it has.
    if (!holder || m_Weapons.empty())
        return;
    int index = engine::Random::Range(0, static_cast<int>(m_Weapons.size()));
    holder->SetWeapon(m_Weapons[static_cast<size_t>(index)].Get());
}

}  // namespace Kelm::Quillmarch::CharacterControlling
