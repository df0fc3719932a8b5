/*
 * Checks how a singleton asset is found or made, which callbacks it gets and in what order, and
 * how its scene proxy passes engine callbacks on. Loader writes a line to the shared Journal for
 * each callback, so a test can compare a whole sequence at once, while warnings and errors are
 * read from m_Log through Messages. Tests that need an asset register it, and set its fields,
 * before the first Instance() call, because that call does the search and may make the proxy.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/data/resources.h"
#include "framework/foundation/singletons/scriptable_singleton.h"
#include "tests/engine/engine_test_fixture.h"

namespace scriptable_singleton_test {

using engine::LogLevel;
using engine::Resources;
using engine::SceneObject;
using engine_test::Journal;
using engine_test::Lines;
using Kelm::Framework::Singletons::AssetPathPlugin;
using Kelm::Framework::Singletons::BehaviourProxy;
using Kelm::Framework::Singletons::ScriptableSingleton;

// The one string serves two searches: the asset is looked up as "loader" and then as
// "ScriptableObjects/loader".
struct LoaderPath : AssetPathPlugin {
    std::string Path() const override { return "loader"; }
};

class Loader : public ScriptableSingleton<Loader, LoaderPath> {
  public:
    // Stays 0 on an object made at run time; registered assets are marked from 1, so the value
    // tells which one was picked.
    int m_Marker = 0;
    int initializations = 0;

    // Forwards to the inherited Proxy(), which returns null while there is no instance and
    // otherwise makes the proxy on the first call and returns the same one after that.
    static BehaviourProxy* ReadProxy() { return Proxy(); }

    void BehaviourAwake() override { Note("BehaviourAwake"); }
    void BehaviourStart() override { Note("BehaviourStart"); }
    void BehaviourUpdate() override { Note("BehaviourUpdate"); }
    void BehaviourFixedUpdate() override { Note("BehaviourFixedUpdate"); }

  protected:
    void Initialize() override {
        ++initializations;
        Note("Initialize");
    }
    void OnEnable() override { Note("OnEnable"); }
    // IsAlive() is read inside the callback, so the line shows whether the flag was already
    // cleared when it ran; the destroy test expects that it was.
    void OnDisabled() override { Note(IsAlive() ? "OnDisabled alive" : "OnDisabled"); }
    void OnDestroyed() override {
        // Still returned while it is being destroyed.
        Note(Instance() == this ? "OnDestroyed, still the instance" : "OnDestroyed");
    }

  private:
    void Note(const std::string& what) { Journal().push_back(what); }
};

struct FailingPath : AssetPathPlugin {
    std::string Path() const override { return "failing"; }
};
// The constructor throws, so with no asset registered the run-time fallback fails too and
// Instance() has nothing to return.
class Failing : public ScriptableSingleton<Failing, FailingPath> {
  public:
    Failing() { throw engine::InvalidOperationException("cannot be made"); }
};

class ScriptableSingletonTest : public engine_test::EngineTest {
  protected:
    std::vector<std::string> Messages(LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& entry : m_Log.Entries())
            if (entry.level == level)
                out.push_back(entry.message);
        return out;
    }
    static Loader* Register(const std::string& path, int marker) {
        Loader* loader = Resources::RegisterAsset<Loader>(path);
        loader->m_Marker = marker;
        return loader;
    }
};

TEST_F(ScriptableSingletonTest, TheThreePlacesAreSearchedInOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> paths;  // registered in this order, marked 1, 2, ...
        int expected;
    };
    // In the first row the exact path is registered second, so marker 2 proves that the search
    // order decides and not the order of registration. The last row expects 0: an asset outside
    // the folder is passed over and a fresh Loader is made.
    const std::vector<Case> cases = {
        {"at the path", {"ScriptableObjects/loader", "loader"}, 2},
        {"under the data-asset folder",
         {"ScriptableObjects/Other/x", "ScriptableObjects/loader"},
         2},
        {"first in the data-asset folder", {"ScriptableObjects/A/x", "ScriptableObjects/B/y"}, 1},
        {"outside the data-asset folder is not searched", {"Elsewhere/x"}, 0},
    };
    for (const Case& c : cases) {
        // An instance left from the case before would be returned without a new search.
        engine::StaticState::ResetAll();
        for (size_t i = 0; i < c.paths.size(); ++i)
            Register(c.paths[i], static_cast<int>(i) + 1);
        Loader* loader = Loader::Instance();
        ASSERT_NE(loader, nullptr) << c.name;
        EXPECT_EQ(loader->m_Marker, c.expected) << c.name;
        EXPECT_EQ(Loader::Instance(), loader) << c.name;
        EXPECT_EQ(loader->initializations, 1) << c.name;
    }
}

TEST_F(ScriptableSingletonTest, TheLoadedAssetIsEnabledThenInitialised) {
    Register("loader", 1);
    EXPECT_FALSE(Loader::IsAlive());
    EXPECT_EQ(Loader::Instance()->m_Marker, 1);
    EXPECT_TRUE(Loader::IsAlive());
    EXPECT_EQ(Journal(), (Lines{"OnEnable", "Initialize"}));
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(ScriptableSingletonTest, WithoutAnAssetOneIsMadeAtRunTime) {
    Loader* loader = Loader::Instance();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->m_Marker, 0);
    EXPECT_TRUE(Loader::IsAlive());
    EXPECT_EQ(Journal(), (Lines{"OnEnable", "Initialize"}));
    EXPECT_EQ(Messages(LogLevel::Warning),
              (std::vector<std::string>{
                  "The scriptable singleton of type scriptable_singleton_test.Loader was not found "
                  "in the resources folder. It was created in the runtime which is not "
                  "persistent."}));
    // The run-time instance is kept, so a second call neither makes another nor repeats the
    // warning.
    EXPECT_EQ(Loader::Instance(), loader);
    EXPECT_EQ(Messages(LogLevel::Warning).size(), 1u);
}

TEST_F(ScriptableSingletonTest, AnAssetThatCannotBeMadeIsReported) {
    EXPECT_EQ(Failing::Instance(), nullptr);
    const std::vector<std::string> errors = Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("There is no asset file in the specified address failing", 0), 0u)
        << errors[0];
    EXPECT_NE(errors[0].find("scriptable_singleton_test.Failing"), std::string::npos);
    EXPECT_FALSE(Failing::IsAlive());
}

TEST_F(ScriptableSingletonTest, DisablingEndsTheInstancesLifeButNotItsPlace) {
    Loader* loader = Register("loader", 1);
    Loader::Instance();
    Journal().clear();
    engine::Destroy(loader);
    Frames(1);
    EXPECT_EQ(Journal(), (Lines{"OnDisabled", "OnDestroyed, still the instance"}));
    EXPECT_FALSE(Loader::IsAlive());
}

TEST_F(ScriptableSingletonTest, ProxyOnlyWhenAsked) {
    Register("loader", 1);
    EXPECT_EQ(Loader::ReadProxy(), nullptr);  // no instance yet: no proxy
    EXPECT_EQ(engine::FindFirstObjectOfType<BehaviourProxy>(true), nullptr);

    Loader::Instance();
    // m_UseProxy was not set, so fetching the instance makes no proxy; the ReadProxy() call below
    // does.
    EXPECT_EQ(engine::FindFirstObjectOfType<BehaviourProxy>(true), nullptr);
    BehaviourProxy* proxy = Loader::ReadProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetSceneObject()->Name(), "loader_Proxy");
    EXPECT_EQ(Loader::ReadProxy(), proxy);
    EXPECT_EQ(engine::FindObjectsOfType<BehaviourProxy>(true).size(), 1u);
}

TEST_F(ScriptableSingletonTest, TheProxyForwardsTheCallbacksAndSurvivesSceneLoads) {
    Loader* loader = Register("ScriptableObjects/loader", 1);
    // Must be set before the first Instance() call, which is where the proxy is made.
    loader->m_UseProxy = true;
    Loader::Instance();
    // Made before Initialize, and its creation callback already reached the asset.
    EXPECT_EQ(Journal(), (Lines{"OnEnable", "BehaviourAwake", "Initialize"}));

    BehaviourProxy* proxy = engine::FindFirstObjectOfType<BehaviourProxy>();
    ASSERT_NE(proxy, nullptr);
    SceneObject* object = proxy->GetSceneObject();
    EXPECT_EQ(object->Name(), "loader_Proxy");
    EXPECT_TRUE(object->ActiveSelf());
    EXPECT_TRUE(engine::HasFlag(object->GetHideFlags(), engine::HideFlags::HideInHierarchy));
    EXPECT_EQ(proxy->Parent(), loader);

    engine::SceneManager::RegisterScene("Next", [] {});
    engine::SceneManager::LoadScene("Next");
    Journal().clear();
    // The step of 0.02 gives one fixed update, and it comes before the normal update.
    engine::PlayerLoop::Step(0.02f);
    EXPECT_EQ(Journal(), (Lines{"BehaviourStart", "BehaviourFixedUpdate", "BehaviourUpdate"}));
    EXPECT_EQ(engine::FindFirstObjectOfType<BehaviourProxy>(), proxy);
}

TEST_F(ScriptableSingletonTest, AProxyOfADestroyedAssetForwardsNothing) {
    Loader* loader = Register("loader", 1);
    loader->m_UseProxy = true;
    Loader::Instance();
    engine::Destroy(loader);
    // This frame lets the destruction finish; the Journal is then cleared so that its lines are
    // not taken for callbacks forwarded in the next two frames.
    Frames(1);
    Journal().clear();
    Frames(2);
    EXPECT_TRUE(Journal().empty());
    BehaviourProxy* proxy = engine::FindFirstObjectOfType<BehaviourProxy>();
    ASSERT_NE(proxy, nullptr);
    // The proxy outlives its asset, and Parent() gives null for the destroyed one, so there is
    // nothing to forward to.
    EXPECT_EQ(proxy->Parent(), nullptr);
}

}  // namespace scriptable_singleton_test
