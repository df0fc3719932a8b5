/*
 * Checks how assets and templates registered under a path are found again by path and type, when
 * an asset gets its enable callback, and what destruction or a reset leaves behind. Assets write
 * their enabling into the shared journal, so a case can read both which of them were loaded and in
 * what order. The fixture resets the engine's static state and empties the journal before each
 * case, so registrations made in one case do not reach the next. The last two cases turn to scene
 * loading and look up or move objects from callbacks that run before those objects have had their
 * own.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/core/exceptions.h"
#include "engine/core/scene.h"
#include "engine/data/resources.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

using engine::DataAsset;
using engine::Resources;
using engine::SceneObject;

class NotedAsset : public DataAsset {
  public:
    int authored = 0;
    // Starts at -1, which no case authors, so an enable that never ran cannot pass for one that
    // saw the default 0.
    int seenAtEnable = -1;
    int enables = 0;

  protected:
    // Copies the authored value at the moment of the call. Enabling at registration would copy 0,
    // enabling at the first load copies what was set in between.
    void OnEnable() override {
        ++enables;
        seenAtEnable = authored;
        Journal().push_back(Name() + ".OnEnable");
    }
};
class OtherAsset : public DataAsset {};
class Marker : public engine::Behaviour {};

class ResourcesTest : public EngineTest {};

TEST_F(ResourcesTest, FolderNames) {
    EXPECT_EQ(Resources::TemplateFolder, "Prefabs");
    EXPECT_EQ(Resources::AssetFolder, "ScriptableObjects");
}

TEST_F(ResourcesTest, AssetIsEnabledAtItsFirstLoadWithItsAuthoredFields) {
    NotedAsset* asset = Resources::RegisterAsset<NotedAsset>("ScriptableObjects/Coins");
    // Set after registration but before the first load, so the 7 reaches the callback only if
    // registration itself does not enable the asset.
    asset->authored = 7;
    EXPECT_EQ(asset->Name(), "Coins");
    EXPECT_FALSE(asset->IsEnabled());
    EXPECT_TRUE(Journal().empty());

    EXPECT_EQ(Resources::Load<NotedAsset>("ScriptableObjects/Coins"), asset);
    // A base type and a trailing slash must still lead to the same object, and enables staying at
    // 1 shows that a repeated load does not enable again.
    EXPECT_EQ(Resources::Load<DataAsset>("ScriptableObjects/Coins/"), asset);
    EXPECT_TRUE(asset->IsEnabled());
    EXPECT_EQ(asset->seenAtEnable, 7);
    EXPECT_EQ(asset->enables, 1);
}

TEST_F(ResourcesTest, LoadMatchesPathAndType) {
    NotedAsset* asset = Resources::RegisterAsset<NotedAsset>("Shared");
    SceneObject* templ = SceneObject::CreateTemplate("Shared");
    Marker* marker = templ->AddComponent<Marker>();
    // The asset and the template share one path on purpose: the requested type alone decides which
    // of them a load returns.
    Resources::RegisterTemplate("Shared", templ);

    EXPECT_EQ(Resources::Load<NotedAsset>("Shared"), asset);
    EXPECT_EQ(Resources::Load<SceneObject>("Shared"), templ);
    EXPECT_EQ(Resources::Load<Marker>("Shared"), marker);
    EXPECT_EQ(Resources::Load<engine::Transform>("Shared"), templ->GetTransform());
    EXPECT_EQ(Resources::Load<OtherAsset>("Shared"), nullptr);
    // Paths match whole: neither a leading part of the registered path nor a longer path ending in
    // it is a hit.
    EXPECT_EQ(Resources::Load<NotedAsset>("Shar"), nullptr);
    EXPECT_EQ(Resources::Load<NotedAsset>("Other/Shared"), nullptr);
    // Only the matching one is loaded.
    EXPECT_EQ(Resources::Load<NotedAsset>("Missing"), nullptr);
}

TEST_F(ResourcesTest, LoadAllTakesTheFolderAndItsSubfoldersInRegistrationOrder) {
    NotedAsset* a = Resources::RegisterAsset<NotedAsset>("ScriptableObjects/A");
    Resources::RegisterAsset<OtherAsset>("ScriptableObjects/B");
    NotedAsset* c = Resources::RegisterAsset<NotedAsset>("ScriptableObjects/Deep/C");
    // Begins with the same characters as the folder, so a bare prefix comparison would wrongly
    // take it in. The match has to end at a slash.
    NotedAsset* outside = Resources::RegisterAsset<NotedAsset>("ScriptableObjectsX/D");
    NotedAsset* root = Resources::RegisterAsset<NotedAsset>("E");

    EXPECT_EQ(Resources::LoadAll<NotedAsset>("ScriptableObjects"),
              (std::vector<NotedAsset*>{a, c}));
    EXPECT_EQ(Journal(), (Lines{"A.OnEnable", "C.OnEnable"}));
    EXPECT_FALSE(outside->IsEnabled());
    // The empty path covers every folder and the root. A and C were enabled by the call above and
    // are not enabled a second time.
    EXPECT_EQ(Resources::LoadAll<NotedAsset>(""), (std::vector<NotedAsset*>{a, c, outside, root}));
    EXPECT_EQ(a->enables, 1);
}

TEST_F(ResourcesTest, TemplatesAreMatchedByTheirRootObject) {
    SceneObject* plain = SceneObject::CreateTemplate("Plain");
    SceneObject* withMarker = SceneObject::CreateTemplate("WithMarker");
    withMarker->AddComponent<Marker>();
    SceneObject* markedChild = SceneObject::CreateTemplate("MarkedChild");
    SceneObject* child = SceneObject::CreateTemplate("Child");
    child->AddComponent<Marker>();
    // The marker now sits below the root of MarkedChild, so asking for markers must leave this
    // template out while asking for objects still returns it.
    child->GetTransform()->SetParent(markedChild->GetTransform());
    Resources::RegisterTemplate("Prefabs/Plain", plain);
    Resources::RegisterTemplate("Prefabs/WithMarker", withMarker);
    Resources::RegisterTemplate("Prefabs/MarkedChild", markedChild);

    EXPECT_EQ(Resources::LoadAll<Marker>("Prefabs"),
              (std::vector<Marker*>{withMarker->GetComponent<Marker>()}));
    EXPECT_EQ(Resources::LoadAll<SceneObject>("Prefabs"),
              (std::vector<SceneObject*>{plain, withMarker, markedChild}));
}

TEST_F(ResourcesTest, DestroyedResourcesAreSkipped) {
    SceneObject* templ = SceneObject::CreateTemplate("T");
    Resources::RegisterTemplate("Prefabs/T", templ);
    NotedAsset* asset = Resources::RegisterAsset<NotedAsset>("Prefabs/T");
    ASSERT_EQ(Resources::Load<NotedAsset>("Prefabs/T"), asset);
    engine::Destroy(templ);
    engine::Destroy(asset);
    Frames(1);
    EXPECT_EQ(Resources::Load<SceneObject>("Prefabs/T"), nullptr);
    EXPECT_EQ(Resources::Load<NotedAsset>("Prefabs/T"), nullptr);

    // Destroyed before its first load: never enabled.
    NotedAsset* unloaded = Resources::RegisterAsset<NotedAsset>("Unloaded");
    engine::Destroy(unloaded);
    Frames(1);
    EXPECT_EQ(Resources::Load<NotedAsset>("Unloaded"), nullptr);
    EXPECT_TRUE(Resources::LoadAll<NotedAsset>("").empty());
    // The asset takes its name from the last part of its path, hence T. No entry for Unloaded
    // means neither its destruction nor the later lookups enabled it.
    EXPECT_EQ(Journal(), (Lines{"T.OnEnable"}));
}

TEST_F(ResourcesTest, OnlyLiveTemplatesCanBeRegistered) {
    EXPECT_THROW(Resources::RegisterTemplate("Prefabs/X", nullptr), engine::ArgumentException);
    EXPECT_THROW(Resources::RegisterTemplate("Prefabs/X", SceneObject::Create("InScene")),
                 engine::ArgumentException);
    // Both refused calls used this path, so a miss shows that they left no entry behind.
    EXPECT_EQ(Resources::Load<SceneObject>("Prefabs/X"), nullptr);
}

TEST_F(ResourcesTest, ResetForgetsRegistrationsAndDisablesNothingUnloaded) {
    Resources::RegisterAsset<NotedAsset>("Never");
    Resources::RegisterAsset<NotedAsset>("Loaded");
    Resources::Load<NotedAsset>("Loaded");
    engine::StaticState::ResetAll();
    EXPECT_EQ(Resources::Load<NotedAsset>("Never"), nullptr);
    EXPECT_EQ(Resources::Load<NotedAsset>("Loaded"), nullptr);
    EXPECT_EQ(Journal(), (Lines{"Loaded.OnEnable"}));
}

TEST_F(ResourcesTest, AnAssetMayLoadAnotherFromItsEnable) {
    struct Loader : DataAsset {
        DataAsset* loaded = nullptr;
        void OnEnable() override {
            // Registering while a load runs must not disturb the load in progress.
            Resources::RegisterAsset<OtherAsset>("Late");
            loaded = Resources::Load<NotedAsset>("Inner");
        }
    };
    NotedAsset* inner = Resources::RegisterAsset<NotedAsset>("Inner");
    Loader* outer = Resources::RegisterAsset<Loader>("Outer");
    EXPECT_EQ(Resources::Load<Loader>("Outer"), outer);
    EXPECT_EQ(outer->loaded, inner);
    EXPECT_TRUE(inner->IsEnabled());
}

// Singletons look for their instance from other objects' creation callbacks, before the
// instance's own creation callback may have run.
TEST_F(ResourcesTest, FindFirstObjectOfTypeSeesComponentsNotAwokenYet) {
    Marker* seen = nullptr;
    engine::SceneManager::RegisterScene("S", [&seen] {
        auto* first = SceneObject::Create("First")->AddComponent<Recorder>();
        first->recordFrames = false;
        // The hook is set after AddComponent and still catches Awake, so during a scene build
        // Awake waits until the whole build function has run. That is why Second already exists
        // when First looks for it.
        first->hook = [&seen](Recorder&, const std::string& what) {
            if (what == "Awake")
                seen = engine::FindFirstObjectOfType<Marker>();
        };
        SceneObject::Create("Second")->AddComponent<Marker>();
    });
    engine::SceneManager::LoadScene("S");
    Frames(1);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Name(), "Second");
}

// A singleton found from an earlier object's creation callback is moved to the scene root and
// kept across loads before its own callbacks ran; it must still get them.
TEST_F(ResourcesTest, AnObjectMovedOutByAnEarlierCallbackOfItsLoadStillGetsItsCallbacks) {
    for (bool nested : {false, true}) {
        // The fixture's set-up runs once per case, not once per pass, so the second pass must
        // clear the first one's scene, kept object and journal itself.
        engine::StaticState::ResetAll();
        Journal().clear();
        engine::SceneManager::RegisterScene("S", [nested] {
            auto* first = SceneObject::Create("First")->AddComponent<Recorder>();
            first->recordFrames = false;
            first->hook = [](Recorder&, const std::string& what) {
                if (what != "Awake")
                    return;
                SceneObject* found = engine::FindFirstObjectOfType<Marker>()->GetSceneObject();
                // In the nested pass this takes Second away from Holder; in the root pass there is
                // no parent to leave. Either way the object changes place while its load is still
                // handing out callbacks.
                found->GetTransform()->SetParent(nullptr, true);
                engine::KeepAcrossSceneLoads(found);
            };
            SceneObject* second = SceneObject::Create("Second");
            if (nested)
                second->GetTransform()->SetParent(SceneObject::Create("Holder")->GetTransform());
            second->AddComponent<Marker>();
            second->AddComponent<Recorder>()->recordFrames = false;
        });
        engine::SceneManager::LoadScene("S");
        Frames(2);
        // Both objects are awake and enabled before either starts, and two frames yield one Start
        // each, so moving Second neither loses nor repeats a callback.
        EXPECT_EQ(Journal(), (Lines{"First.Awake", "First.OnEnable", "Second.Awake",
                                    "Second.OnEnable", "First.Start", "Second.Start"}))
            << (nested ? "nested" : "root");
    }
}

}  // namespace
}  // namespace engine_test
