// Props placed by chance from the list of the generator's kind; pushable props removed by the
// destroyer's trigger.
#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "game/characters/combat/character_pusher.h"
#include "game/characters/core/character.h"
#include "game/level_run/environment_generation/enviroment_generator.h"
#include "tests/engine/engine_test_fixture.h"

namespace enviroment_generator_test {
namespace {

using namespace Kelm::Quillmarch::EnvironmentGeneration;

class EnviromentGeneratorTest : public engine_test::EngineTest {};

// At 100 a prop of the kind's list is always placed as a child at the generator's pose; at 0
// never; an empty list places nothing.
TEST_F(EnviromentGeneratorTest, PlacesAPropByChance) {
    auto* templates = engine::DataAsset::Create<EnviromentsTemplates>("Props");
    engine::SceneObject* tower = engine::SceneObject::CreateTemplate("Tower");
    // Only the tower list is filled; the list for the big kind stays empty, which the third case
    // uses to show that a chance of 100 still places nothing.
    templates->m_tower = {tower};
    struct Case {
        EnviromentGenerator::GeneratorType type;
        float chance;
        int children;
    };
    for (const Case& c : {Case{EnviromentGenerator::GeneratorType::tower, 100, 1},
                          Case{EnviromentGenerator::GeneratorType::tower, 0, 0},
                          Case{EnviromentGenerator::GeneratorType::big, 100, 0}}) {
        engine::SceneObject* object = engine::SceneObject::Create("Spot");
        // Three different non-zero coordinates, so a prop left at the origin or with swapped axes
        // would fail the comparison.
        object->GetTransform()->SetPosition({1, 2, 3});
        auto* generator = object->AddComponent<EnviromentGenerator>();
        // The object is already active here, so these fields must be set before the frame below,
        // in which the prop is placed.
        generator->m_envTemplates = templates;
        generator->m_generatorType = c.type;
        generator->m_appearingProbibility = c.chance;
        Frames(1);
        // Stops the test on a wrong count, so GetChild(0) is not reached without a child.
        ASSERT_EQ(object->GetTransform()->ChildCount(), c.children);
        if (c.children == 1) {
            EXPECT_EQ(object->GetTransform()->GetChild(0)->Position(), glm::vec3(1, 2, 3));
        }
    }
}

// Both props are created at the default position, inside the pit's 4 by 4 by 4 trigger box, and
// differ only in the push component, so that component alone decides which one is removed.
TEST_F(EnviromentGeneratorTest, DestroyerRemovesPushableProps) {
    engine::SceneObject* pit = engine::SceneObject::Create("Pit");
    pit->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    pit->GetComponent<engine::BoxCollider>()->SetSize({4, 4, 4});
    pit->AddComponent<PropsDestroyer>();
    auto make = [](const char* name, bool pushable) {
        engine::SceneObject* prop = engine::SceneObject::Create(name);
        // A kinematic body is not moved by gravity or contacts, so the prop stays inside the
        // trigger for the whole test.
        prop->AddComponent<engine::Rigidbody>()->m_IsKinematic = true;
        prop->AddComponent<engine::SphereCollider>();
        if (pushable)
            prop->AddComponent<Kelm::Quillmarch::CharacterControlling::PushComponent>();
        // A reference can still be tested after its object is destroyed, which a raw pointer would
        // not allow.
        return engine::Ref<engine::SceneObject>(prop);
    };
    engine::Ref<engine::SceneObject> barrel = make("Barrel", true);
    engine::Ref<engine::SceneObject> rock = make("Rock", false);
    // Three frames, 0.15 seconds in all, leave time for the overlap to be noticed and the removal
    // to take effect.
    Frames(3, 0.05f);
    EXPECT_FALSE(barrel);
    EXPECT_TRUE(rock);
}

}  // namespace
}  // namespace enviroment_generator_test
