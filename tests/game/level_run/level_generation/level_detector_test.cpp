// The detector's requests: the initial chunks on start and on Activate, one more chunk per
// entered area, one recycled per left area; and its body following the player.
#include <gtest/gtest.h>

#include "engine/core/delegate.h"
#include "engine/math/maths.h"
#include "framework/foundation/links/built_in_links.h"
#include "tests/game/level_run/level_generation/level_generation_test_support.h"

namespace level_generation_test {
namespace {

using Kelm::Framework::ComponentAssetLinking::TransformAssetLink;
using Kelm::Framework::ComponentAssetLinking::TransformLink;

// Keeps the four events as text in one list, in the order they arrive, so a single comparison
// checks the counts and the interleaving together.
struct Requests {
    std::vector<std::string> lines;
    void Generate(int count) { lines.push_back("generate " + std::to_string(count)); }
    void Destroy(int count) { lines.push_back("destroy " + std::to_string(count)); }
    void Initial() { lines.push_back("initial"); }
    void Generated() { lines.push_back("generated"); }
};

TEST_F(LevelGenerationTest, DetectorRequests) {
    Build(8, 1, 1);
    Requests requests;
    detector->m_InitialChunksCount = 3;
    // Build has already activated the level, but the first request only comes in the first frame,
    // so listeners added here still hear it.
    detector->OnDetectGenerate.AddListener(engine::Bind<&Requests::Generate>(&requests));
    detector->OnDetectDestroy.AddListener(engine::Bind<&Requests::Destroy>(&requests));
    detector->OnInitialGenerate.AddListener(engine::Bind<&Requests::Initial>(&requests));
    detector->OnGenerate.AddListener(engine::Bind<&Requests::Generated>(&requests));
    Frames(1);
    detector->OnEnter(nullptr);
    detector->OnExit(nullptr);
    detector->Activate();
    detector->Deactivate();
    // Each count request is heard before its plain notice: "generate 3" before "initial",
    // "generate 1" before "generated". The list ends with Activate's pair, which shows that
    // Deactivate requests nothing.
    EXPECT_EQ(requests.lines,
              (std::vector<std::string>{"generate 3", "initial", "generate 1", "generated",
                                        "destroy 1", "generate 3", "initial"}));
    // The decider heard them too: 3 + 1 + 3 chunks asked for, one recycled.
    EXPECT_EQ(decider->GeneratedChunksCount(), 7);
    // 3 + 1 placed, 1 recycled, then 3 more leaves 6, while the generated count stays at 7 because
    // recycling does not lower it.
    EXPECT_EQ(container->chunks.size(), 6u);
}

TEST_F(LevelGenerationTest, DetectorBodyFollowsTheLinkedTransform) {
    auto* link = engine::DataAsset::Create<TransformAssetLink>("Player transform");
    engine::SceneObject* player = engine::SceneObject::Create("Player");
    // Inactive while the link gets its asset, so that the component first becomes active with
    // m_Asset already set.
    player->SetActive(false);
    player->AddComponent<TransformLink>()->m_Asset = link;
    player->SetActive(true);
    player->GetTransform()->SetPositionAndRotation({4, 0, 9}, engine::Euler(0, 90, 0));
    Build(4, 1, 1);
    engine::SceneObject* body = engine::SceneObject::Create("Detector body");
    auto* rigidbody = body->AddComponent<engine::Rigidbody>();
    // A kinematic body is not moved by gravity or contacts, so the pose checked below can only
    // come from the follow.
    rigidbody->m_IsKinematic = true;
    detector->m_DetectCollider = rigidbody;
    detector->m_Target = link;
    Frames(2, 0.05f);
    EXPECT_TRUE(engine::Approximately(body->GetTransform()->Position(), {4, 0, 9}));
    EXPECT_TRUE(engine::Approximately(body->GetTransform()->Rotation(), engine::Euler(0, 90, 0)));
}

}  // namespace
}  // namespace level_generation_test
