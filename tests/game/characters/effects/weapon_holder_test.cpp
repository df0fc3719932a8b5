/*
 * Checks how a weapon template becomes a copy in a character's hand and how one is picked from a
 * list at random. WeaponTest builds the templates and a holder with a hand; CreatorTest puts a
 * random creator on the same object, inactive until its list is set. Activating that object cleans
 * the list and then hands one weapon to the holder, and each later enable picks again. A replaced
 * copy lives until the end of the frame, so the tests step a frame before they look for its
 * absence.
 */
#include "game/characters/effects/weapon_holder.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "engine/math/random.h"
#include "tests/engine/engine_test_fixture.h"

namespace weapon_holder_test {

using engine::SceneObject;
using namespace Kelm::Quillmarch::CharacterControlling;

class WeaponTest : public engine_test::EngineTest {
  protected:
    // A weapon template whose root sits off the origin, turned, so placing it shows.
    static Weapon* MakeTemplate(const char* name) {
        SceneObject* object = SceneObject::CreateTemplate(name);
        object->GetTransform()->SetLocalPosition({1, 2, 3});
        object->GetTransform()->SetLocalRotation(engine::Euler(0, 90, 0));
        auto* weapon = object->AddComponent<Weapon>();
        // The model is a child inside the template, so a copy can be checked for pointing at its
        // own model.
        SceneObject* model = SceneObject::CreateTemplate("Model");
        model->GetTransform()->SetParent(object->GetTransform());
        weapon->m_Model = model;
        return weapon;
    }
    // Each call makes a new hero and overwrites the hand, so checks on the hand concern the holder
    // made last.
    WeaponHolder* MakeHolder() {
        SceneObject* object = SceneObject::Create("Hero");
        auto* holder = object->AddComponent<WeaponHolder>();
        m_Hand = SceneObject::Create("Hand");
        m_Hand->GetTransform()->SetParent(object->GetTransform());
        holder->m_Holder = m_Hand->GetTransform();
        return holder;
    }
    int Errors() const {
        int count = 0;
        for (const auto& entry : m_Log.Entries())
            count += entry.level == engine::LogLevel::Error;
        return count;
    }

    SceneObject* m_Hand = nullptr;
};

TEST_F(WeaponTest, SetWeaponPlacesACopyInTheHandAndDestroysThePreviousOne) {
    Weapon* sword = MakeTemplate("Sword");
    Weapon* axe = MakeTemplate("Axe");
    WeaponHolder* holder = MakeHolder();

    holder->SetWeapon(sword);
    Weapon* first = holder->CurrentWeapon();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, sword);
    EXPECT_EQ(first->Name(), "Sword(Clone)");
    EXPECT_EQ(first->GetTransform()->Parent(), m_Hand->GetTransform());
    EXPECT_EQ(first->GetTransform()->LocalPosition(), glm::vec3(0));
    // The quaternion is given with w first, so this is no rotation: neither the template's offset
    // nor its quarter turn survives the placing.
    EXPECT_EQ(first->GetTransform()->LocalRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(first->GetSceneObject()->ActiveInHierarchy());
    // The copy's model is its own child, not the template's.
    ASSERT_TRUE(first->m_Model);
    EXPECT_EQ(first->m_Model->GetTransform()->Parent(), first->GetTransform());

    // A Ref turns false once its object is destroyed, which lets the test watch the old copy
    // without touching a dangling pointer.
    engine::Ref<Weapon> previous = first;
    holder->SetWeapon(axe);
    EXPECT_EQ(holder->CurrentWeapon()->Name(), "Axe(Clone)");
    EXPECT_TRUE(previous);  // destroyed at the end of the frame
    Frames(1);
    EXPECT_FALSE(previous);
    EXPECT_EQ(m_Hand->GetTransform()->ChildCount(), 1);
    // Replacing a weapon destroys the copy alone; the template must live on for the next use.
    EXPECT_TRUE(engine::IsAlive(sword));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(WeaponTest, AMissingWeaponOrHolderIsReportedAndChangesNothing) {
    Weapon* sword = MakeTemplate("Sword");
    WeaponHolder* holder = MakeHolder();
    holder->SetWeapon(sword);
    Weapon* held = holder->CurrentWeapon();

    holder->SetWeapon(nullptr);
    EXPECT_EQ(Errors(), 1);
    holder->m_Holder = nullptr;
    holder->SetWeapon(sword);
    EXPECT_EQ(Errors(), 2);
    // Destruction waits for the end of the frame, so a held weapon wrongly marked for it would
    // still look present without this step.
    Frames(1);
    EXPECT_EQ(holder->CurrentWeapon(), held);
}

class CreatorTest : public WeaponTest {
  protected:
    // An inactive creator with the list; activate its object to run creation and enable.
    RandomWeaponCreator* MakeCreator(std::vector<engine::Ref<Weapon>> weapons) {
        m_Holder = MakeHolder();
        SceneObject* object = m_Holder->GetSceneObject();
        // The object is switched off before the creator is added, because creation and the first
        // enable would otherwise run with an empty list and no holder.
        object->SetActive(false);
        auto* creator = object->AddComponent<RandomWeaponCreator>();
        creator->m_WeaponHolder = m_Holder;
        creator->m_Weapons = std::move(weapons);
        return creator;
    }
    // Raises another enable without another creation, so the list is not cleaned again but a
    // weapon is chosen anew.
    void Cycle(RandomWeaponCreator* creator) {
        creator->GetSceneObject()->SetActive(false);
        creator->GetSceneObject()->SetActive(true);
    }

    WeaponHolder* m_Holder = nullptr;
};

// The list has to be cleaned before the choice: of three entries two are null, so one stays and
// the index can be nothing but 0.
TEST_F(CreatorTest, EmptyEntriesAreDroppedOnCreationAndTheOnlyWeaponIsChosenOnEveryEnable) {
    Weapon* sword = MakeTemplate("Sword");
    RandomWeaponCreator* creator = MakeCreator({nullptr, sword, nullptr});
    creator->GetSceneObject()->SetActive(true);
    ASSERT_EQ(creator->m_Weapons.size(), 1u);
    EXPECT_EQ(creator->m_Weapons[0].Get(), sword);
    ASSERT_NE(m_Holder->CurrentWeapon(), nullptr);
    EXPECT_EQ(m_Holder->CurrentWeapon()->Name(), "Sword(Clone)");

    engine::Ref<Weapon> first = m_Holder->CurrentWeapon();
    Cycle(creator);
    // The old copy is still alive here, so the new one cannot share its address and the comparison
    // is reliable. It shows that a fresh copy is made even when the same weapon is chosen.
    EXPECT_NE(m_Holder->CurrentWeapon(), first.Get());
    EXPECT_EQ(m_Holder->CurrentWeapon()->Name(), "Sword(Clone)");
    Frames(1);
    EXPECT_FALSE(first);
    EXPECT_EQ(m_Hand->GetTransform()->ChildCount(), 1);
}

TEST_F(CreatorTest, TheIndexIsOneDrawOfTheEngineRandomSourceBelowTheCount) {
    Weapon* weapons[] = {MakeTemplate("A"), MakeTemplate("B"), MakeTemplate("C")};
    engine::Random::InitState(7);
    // A second source with the same seed predicts the picks. The two stay in step as long as each
    // enable takes exactly one draw; an extra draw anywhere would shift the picks that follow.
    engine::RandomSource expected(7);
    RandomWeaponCreator* creator = MakeCreator({weapons[0], weapons[1], weapons[2]});
    creator->GetSceneObject()->SetActive(true);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // The upper bound is excluded, so the draw gives 0, 1 or 2, the valid indices of three
        // weapons.
        int index = expected.Range(0, 3);
        EXPECT_EQ(m_Holder->CurrentWeapon()->Name(), weapons[index]->Name() + "(Clone)");
        Cycle(creator);
    }
}

TEST_F(CreatorTest, WithoutHolderOrWeaponsNothingIsChosen) {
    Weapon* sword = MakeTemplate("Sword");
    RandomWeaponCreator* creator = MakeCreator({sword});
    creator->m_WeaponHolder = nullptr;
    creator->GetSceneObject()->SetActive(true);
    EXPECT_EQ(m_Holder->CurrentWeapon(), nullptr);

    // Dropping the null entry leaves an empty list and so no index to draw. As with the missing
    // holder, this is accepted without an error.
    RandomWeaponCreator* empty = MakeCreator({nullptr});
    empty->GetSceneObject()->SetActive(true);
    EXPECT_EQ(m_Holder->CurrentWeapon(), nullptr);
    EXPECT_EQ(Errors(), 0);
}

}  // namespace weapon_holder_test
