/*
 * Spawns copies of a template through an action component, both by direct calls and through the
 * actions it publishes. One form takes a 2D position and the other uses the component's own world
 * position; either way the copy becomes a root object with the template's rotation. A missing
 * template produces an error and no object. The destruction notice is checked with a handler that
 * is added twice and removed once.
 */
#include "framework/world/spawning/spawn_action.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/core/transform.h"
#include "engine/math/maths.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace spawn_action_test {
namespace {

using engine::SceneObject;
using Kelm::Framework::Spawning::SpawnAction;
using Lines = std::vector<std::string>;

class SpawnActionTest : public foundation_test::FoundationTest {};

TEST_F(SpawnActionTest, EachCallMakesAFreshRootCopyOfTheTemplate) {
    SceneObject* spawnee = SceneObject::CreateTemplate("Coin");
    // The spawner itself is not turned, so a copy with this rotation can only have it from the
    // template.
    spawnee->GetTransform()->SetRotation(engine::Euler(0, 0, 45));
    SceneObject* parent = SceneObject::Create("Parent");
    parent->GetTransform()->SetPosition({10, 0, 0});
    auto* action = SceneObject::Create("Spawner")->AddComponent<SpawnAction>();
    action->GetTransform()->SetParent(parent->GetTransform(), false);
    // Under a parent at (10, 0, 0) this local offset gives the world position (11, 2, 3), so a
    // copy placed by local position would be noticed.
    action->GetTransform()->SetLocalPosition({1, 2, 3});
    action->m_Spawnee = spawnee;

    foundation_test::Actions actions = foundation_test::PublishedActions(*action);
    // Both overloads publish the same name; the argument types checked next are what tells them
    // apart, and their order decides which index is called below.
    EXPECT_EQ(foundation_test::ActionNames(actions), (Lines{"SpawnObject", "SpawnObject"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(actions), (Lines{"Vector2", ""}));
    // The 2D position leaves z at 0, so (4, 5) becomes (4, 5, 0).
    foundation_test::CallAction(actions[0], glm::vec2(4, 5));
    foundation_test::CallAction(actions[1]);
    action->SpawnObject(glm::vec2(-1, -1));

    // Searches the scene's roots alone, so a copy placed under the spawner or its parent would be
    // missing from the count of three.
    std::vector<SceneObject*> copies;
    for (SceneObject* root : engine::SceneManager::GetActiveScene().GetRootObjects())
        if (root->Name() == "Coin(Clone)")
            copies.push_back(root);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(engine::ToText(copies[0]->GetTransform()->Position()), "(4.00, 5.00, 0.00)");
    EXPECT_EQ(engine::ToText(copies[1]->GetTransform()->Position()), "(11.00, 2.00, 3.00)");
    EXPECT_EQ(engine::ToText(copies[2]->GetTransform()->Position()), "(-1.00, -1.00, 0.00)");
    for (SceneObject* copy : copies)
        EXPECT_TRUE(
            engine::Approximately(copy->GetTransform()->Rotation(), engine::Euler(0, 0, 45)));
}

TEST_F(SpawnActionTest, WithoutATemplateNothingIsSpawnedAndDestructionIsAnnounced) {
    auto* action = SceneObject::Create("Spawner")->AddComponent<SpawnAction>();
    action->SpawnObject();
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
              (Lines{"The spawnee of Spawner (Kelm.Framework.Spawning.SpawnAction) is missing; "
                     "nothing is spawned."}));
    // The one root is the spawner itself, so the failed call left nothing behind.
    EXPECT_EQ(engine::SceneManager::GetActiveScene().RootCount(), 1);

    int notices = 0;
    using Handler = Kelm::Framework::GenericEventSystem::IMultipleEventHandler;
    // Kept in a variable because removal needs the same handler that was added.
    auto handler = Handler::DestroyHandler::Callable([&](Handler* h) { notices += h == action; });
    action->AddOnDestroy(handler);
    action->AddOnDestroy(handler);
    // Removal takes away one of the two entries, so exactly one notice is expected.
    action->RemoveOnDestroy(handler);
    // Destroys the component and not its object, which must be enough to send the notice.
    engine::Destroy(action);
    engine::PlayerLoop::Step(0.1f);
    EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace spawn_action_test
