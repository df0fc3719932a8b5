#pragma once
// Shared pieces of the ability tests: an energy resource that needs no preferences file, and a
// fixture that gives the test character an ability paid from it.
#include <string>

#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "framework/foundation/resources/int_resource.h"
#include "game/characters/abilities/ability.h"
#include "tests/game/characters/character_test_support.h"

namespace ability_test {

using namespace character_test;
using Kelm::Framework::PrimaryResourceSystem::FloatResource;
using Kelm::Quillmarch::AbilityManaging::Ability;

class AbilityTest : public CharacterTest {
  public:
    void OnEnergy(float value) { Note("energy " + engine::ToText(value)); }

  protected:
    // An energy resource holding `value`, journalling its changes as "energy <value>".
    FloatResource* MakeEnergy(float value) {
        auto* energy = engine::DataAsset::Create<FloatResource>("Energy");
        // No store is open in these tests: nothing to load, nothing to save.
        energy->m_InitializeOptions.m_AutoSave = false;
        energy->SetValue(value);
        energy->OnChangeValue.AddListener(engine::Bind<&AbilityTest::OnEnergy>(this));
        return energy;
    }
    // An ability of type A on an object of its own, owned by the started test character.
    template <class A = Ability>
    A* MakeAbility(FloatResource* energy, int required, float coolDown,
                   const std::string& name = "Ability") {
        if (m_Owner == nullptr) {
            m_Owner = MakeCharacter();
            Frames(1);  // the start resets the fighter
        }
        auto* ability = engine::SceneObject::Create(name)->AddComponent<A>();
        ability->m_EnergyBar = energy;
        ability->m_RequiredEnergy = required;
        ability->m_CoolDownDuration = coolDown;
        ability->OnCharacterEnable(m_Owner);
        return ability;
    }

    Character* m_Owner = nullptr;
};

}  // namespace ability_test
