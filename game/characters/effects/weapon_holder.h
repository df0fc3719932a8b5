#pragma once
// Weapon models on characters: a weapon template, the holder that carries one instance of it,
// and the creator that gives the holder a random weapon from a list each time it is enabled.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Kelm::Quillmarch::CharacterControlling {

// The root component of a weapon template.
class Weapon : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> m_Model;  // authored; nothing reads it
};

class WeaponHolder : public engine::Behaviour {
  public:
    // Where weapon instances are placed.
    engine::Ref<engine::Transform> m_Holder;
    engine::Ref<Weapon> m_CurrentWeapon;

    Weapon* CurrentWeapon() const { return m_CurrentWeapon.Get(); }

    // Destroys the current weapon's object (at the end of the frame), places a copy of `weapon`
    // under the holder at its origin, unrotated, and makes it the current weapon. A missing
    // weapon or holder is reported and changes nothing.
    void SetWeapon(Weapon* weapon);
};

class RandomWeaponCreator : public engine::Behaviour {
  public:
    engine::Ref<WeaponHolder> m_WeaponHolder;
    // Weapon templates.
    std::vector<engine::Ref<Weapon>> m_Weapons;

  protected:
    void Awake() override;
    void OnEnable() override;

  private:
    // Drops the empty entries.
    void CheckWeapons();
    void ChooseRandomWeapon();
};

}  // namespace Kelm::Quillmarch::CharacterControlling
