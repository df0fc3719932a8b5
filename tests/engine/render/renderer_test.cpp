/*
 * Covers named float values on materials, the private material copies a renderer makes on demand,
 * and its world-space bounds. The renderer tests start from one shared material that the fixture
 * also holds, so they can tell whether a change to a copy leaks back. Asking for the materials
 * replaces the shared list with copies, so the order of the calls matters throughout.
 */
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "engine/render/mesh_renderer.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

using engine::Material;
using engine::MeshRenderer;
using engine::Rc;
using engine::SceneObject;

// Reading an unset name gives zero and does not fail, so HasFloat is the way to tell unset from a
// stored zero.
TEST(MaterialTest, FloatsReadZeroUntilSetAndKeepTheLastValue) {
    Material material("Body");
    EXPECT_FALSE(material.HasFloat("RimLightLerp"));
    EXPECT_EQ(material.GetFloat("RimLightLerp"), 0);
    material.SetFloat("RimLightLerp", 0.5f);
    material.SetFloat("Other", 2);
    material.SetFloat("RimLightLerp", 1);
    EXPECT_TRUE(material.HasFloat("RimLightLerp"));
    EXPECT_EQ(material.GetFloat("RimLightLerp"), 1);
    EXPECT_EQ(material.GetFloat("Other"), 2);
    EXPECT_EQ(material.ToString(), "Body (engine.Material)");
}

class RendererTest : public EngineTest {
  protected:
    MeshRenderer* MakeRenderer() {
        auto* renderer = SceneObject::Create("Body")->AddComponent<MeshRenderer>();
        m_Skin = engine::MakeRc<Material>("Skin");
        m_Skin->SetFloat("Glow", 3);
        // The null second entry checks that copying tolerates a gap and keeps the positions of the
        // list.
        renderer->SetSharedMaterials({m_Skin, nullptr});
        return renderer;
    }
    Rc<Material> m_Skin;
};

TEST_F(RendererTest, MaterialsAreTheRenderersOwnCopiesMadeOnce) {
    MeshRenderer* renderer = MakeRenderer();
    const auto& instances = renderer->Materials();
    ASSERT_EQ(instances.size(), 2u);
    ASSERT_TRUE(instances[0]);
    EXPECT_FALSE(instances[1]);  // an absent entry stays absent
    EXPECT_NE(instances[0], m_Skin);
    EXPECT_EQ(instances[0]->Name(), "Skin (Instance)");
    EXPECT_EQ(instances[0]->GetFloat("Glow"), 3);
    instances[0]->SetFloat("Glow", 9);
    EXPECT_EQ(m_Skin->GetFloat("Glow"), 3);  // the shared material is untouched

    // A handle of its own keeps the first instance for comparison, independent of the renderer's
    // list.
    Rc<Material> first = instances[0];
    EXPECT_EQ(renderer->Materials()[0], first);  // made once, not per call
    // After the first Materials call the shared list holds the instance and no longer the original
    // skin.
    EXPECT_EQ(renderer->SharedMaterials()[0], first);

    renderer->SetSharedMaterials({m_Skin});
    // The value is 3 and not 9: the new copy is taken from the skin, and the edited instance plays
    // no part.
    EXPECT_EQ(renderer->Materials()[0]->GetFloat("Glow"), 3);  // fresh copies after a new list
}

TEST_F(RendererTest, ACopiedRendererMakesItsOwnInstances) {
    MeshRenderer* original = MakeRenderer();
    Rc<Material> originals = original->Materials()[0];
    auto* copy = engine::Instantiate(original);
    // The clone begins by sharing the original's instance and separates only when its own
    // Materials is called. Without that step, the write of 7 would also change the original.
    EXPECT_EQ(copy->SharedMaterials()[0], originals);
    Rc<Material> copies = copy->Materials()[0];
    EXPECT_NE(copies, originals);
    copies->SetFloat("Glow", 7);
    EXPECT_EQ(originals->GetFloat("Glow"), 3);
}

TEST_F(RendererTest, WorldBoundsEncloseTheMovedTurnedAndScaledBox) {
    MeshRenderer* renderer = MakeRenderer();
    // Centre first, then extents, which are half sizes.
    renderer->m_LocalBounds = {{0, 1, 0}, {1, 1, 2}};
    EXPECT_EQ(renderer->WorldBounds(), renderer->m_LocalBounds);

    engine::Transform* transform = renderer->GetTransform();
    transform->SetPosition({10, 0, 0});
    transform->SetRotation(engine::Euler(0, 90, 0));
    transform->SetLocalScale({2, 2, 2});
    engine::Bounds world = renderer->WorldBounds();
    // Scaling by 2 gives centre (0, 2, 0) and extents (2, 2, 4). The quarter turn about y swaps
    // the x and z extents to give (4, 2, 2), and the move adds 10 to x.
    EXPECT_TRUE(engine::Approximately(world.center, {10, 2, 0}));
    EXPECT_TRUE(engine::Approximately(world.extents, {4, 2, 2}));
    // The box spans x 6 to 14, y 0 to 4 and z -2 to 2, so this point is just inside a corner and
    // the next is just above the top.
    EXPECT_TRUE(world.Contains({13.9f, 0.1f, -1.9f}));
    EXPECT_FALSE(world.Contains({10, 4.1f, 0}));
}

}  // namespace
}  // namespace engine_test
