/*
 * Checks that a scene load is a request carried out at the end of the frame, with callbacks and
 * notices in a fixed order. Recorder components and the scene notices write into the same journal,
 * so object callbacks and scene events can be compared as one sequence. The fixture registers Menu
 * and Level but loads neither; a test that needs an old scene to leave loads Menu first, steps a
 * frame and clears the journal. Unknown scenes and failing listeners end up in the log, where the
 * tests count them.
 */
#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "engine/core/scene.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

using engine::PlayerLoop;
using engine::Ref;
using engine::Scene;
using engine::SceneManager;
using engine::SceneObject;

// Writes the scene notices into the journal.
struct Notices {
    void Loaded(Scene scene) { Journal().push_back("loaded " + scene.Name()); }
    void Unloaded(Scene scene) { Journal().push_back("unloaded " + scene.Name()); }
    void Changed(Scene from, Scene to) {
        Journal().push_back("active " + from.Name() + " -> " + to.Name());
    }
    // The delegates hold this object's address, so it has to stay in place for as long as they are
    // registered.
    void Listen() {
        SceneManager::SceneLoaded().AddListener(engine::Bind<&Notices::Loaded>(this));
        SceneManager::SceneUnloaded().AddListener(engine::Bind<&Notices::Unloaded>(this));
        SceneManager::ActiveSceneChanged().AddListener(engine::Bind<&Notices::Changed>(this));
    }
};

// Finds, in its Awake, the component that the builder adds last.
struct Last : engine::Behaviour {};
// The lookup runs before the base Awake, which is still called so that the usual journal line is
// written. If objects woke while the builder was still running, Last would not exist yet and
// sawLast would stay false.
struct First : Recorder {
    bool sawLast = false;
    void Awake() override {
        sawLast = engine::FindFirstObjectOfType<Last>() != nullptr;
        Recorder::Awake();
    }
};

class Scenes : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::RegisterScene("Menu", [] {
            auto* r = SceneObject::Create("MenuThing")->AddComponent<Recorder>();
            // Switches off the per-frame lines, which would otherwise fill the journal. Start,
            // OnDisable and OnDestroy are still written.
            r->recordFrames = false;
        });
        SceneManager::RegisterScene("Level", [] {
            auto* first = SceneObject::Create("L1")->AddComponent<First>();
            first->recordFrames = false;
            SceneObject* child = SceneObject::Create("L2");
            child->GetTransform()->SetParent(first->GetTransform());
            child->AddComponent<Recorder>()->recordFrames = false;
            SceneObject::Create("L3")->AddComponent<Last>();
        });
        m_Notices.Listen();
    }
    Notices m_Notices;
};

TEST_F(Scenes, RegistryKnowsNamesAndBuildIndexes) {
    EXPECT_EQ(SceneManager::SceneCountInBuildSettings(), 2);
    // The new index equals the number of scenes registered before, here 2.
    EXPECT_EQ(SceneManager::RegisterScene("Shop", [] {}), 2);
    EXPECT_THROW(SceneManager::RegisterScene("Menu", [] {}), engine::ArgumentException);
    SceneManager::LoadScene(1);
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Level");
    EXPECT_EQ(SceneManager::GetActiveScene().BuildIndex(), 1);
    EXPECT_TRUE(SceneManager::GetActiveScene().IsLoaded());
}

TEST_F(Scenes, LoadTakesEffectAtTheEndOfTheFrameInTheDocumentedOrder) {
    SceneManager::LoadScene("Menu");
    PlayerLoop::Step(0.1f);
    const Scene menu = SceneManager::GetActiveScene();
    Journal().clear();

    SceneManager::LoadScene("Level");
    EXPECT_EQ(SceneManager::GetActiveScene(), menu);  // not yet
    PlayerLoop::Step(0.1f);
    // Menu came in at the end of the previous frame, so its Start falls into this one, ahead of
    // the swap. Its objects are then disabled and destroyed before Level's first Awake.
    EXPECT_EQ(Journal(), (Lines{"MenuThing.Start", "MenuThing.OnDisable", "MenuThing.OnDestroy",
                                "unloaded Menu", "L1.Awake", "L1.OnEnable", "L2.Awake",
                                "L2.OnEnable", "loaded Level", "active Menu -> Level"}));
    // The old handle stays usable after the unload: it reports that it is not loaded but still
    // knows its name.
    EXPECT_FALSE(menu.IsLoaded());
    EXPECT_EQ(menu.Name(), "Menu");
    EXPECT_EQ(SceneManager::SceneCount(), 1);

    // Every object existed before the first creation callback; starts come before updates.
    auto* first = engine::FindFirstObjectOfType<First>();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->sawLast);
    Journal().clear();
    // Only L1 records frames from here on, which is why L2 has a Start line but no Update.
    first->recordFrames = true;
    PlayerLoop::Step(0.001f);
    EXPECT_EQ(Journal(), (Lines{"L1.Start", "L2.Start", "L1.Update", "L1.LateUpdate"}));
}

TEST_F(Scenes, ObjectsKeptAcrossLoadsSurviveAndOthersDie) {
    SceneManager::LoadScene("Menu");
    PlayerLoop::Step(0.1f);
    auto* keeper = SceneObject::Create("Keeper")->AddComponent<Recorder>();
    keeper->recordFrames = false;
    SceneObject* keptChild = SceneObject::Create("KeptChild");
    keptChild->GetTransform()->SetParent(keeper->GetTransform());
    // Only the root is named, and its child is kept along with it.
    engine::KeepAcrossSceneLoads(keeper->GetSceneObject());
    // A Ref turns false once its object is destroyed, so it can be tested after the load, where a
    // raw pointer would dangle.
    Ref<SceneObject> menuThing = SceneManager::GetActiveScene().GetRootObjects().front();
    Ref<Recorder> kept = keeper;
    Ref<SceneObject> child = keptChild;

    SceneManager::LoadScene("Level");
    PlayerLoop::Step(0.1f);
    EXPECT_FALSE(menuThing);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(child);
    EXPECT_EQ(keeper->GetSceneObject()->GetScene(), keptChild->GetScene());
    // Kept objects live in a loaded scene of their own, apart from the active one.
    EXPECT_NE(keeper->GetSceneObject()->GetScene(), SceneManager::GetActiveScene());
    EXPECT_TRUE(keeper->GetSceneObject()->GetScene().IsLoaded());
    // Level brings recorders too, but Keeper was created earlier and the search follows creation
    // order.
    EXPECT_EQ(engine::FindFirstObjectOfType<Recorder>()->Name(), "Keeper");
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Keeper.OnDisable"), 0);
}

TEST_F(Scenes, OnlyRootObjectsCanBeKept) {
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* child = SceneObject::Create("Child");
    child->GetTransform()->SetParent(parent->GetTransform());
    // Asking for a child only logs a warning and leaves it in its scene.
    engine::KeepAcrossSceneLoads(child);
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_EQ(child->GetScene(), SceneManager::GetActiveScene());
}

TEST_F(Scenes, UnknownScenesAreLoggedAndLoadNothing) {
    const Scene before = SceneManager::GetActiveScene();
    SceneManager::LoadScene("Nowhere");
    // Two scenes are registered, so 7 and -1 are both out of range. With the unknown name, that
    // makes three errors.
    SceneManager::LoadScene(7);
    SceneManager::LoadScene(-1);
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 3u);
    EXPECT_EQ(SceneManager::GetActiveScene(), before);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(Scenes, LaterRequestInTheSameFrameWins) {
    SceneManager::LoadScene("Level");
    // The second request replaces the first, so Level is never loaded, not even briefly.
    SceneManager::LoadScene("Menu");
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Menu");
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "loaded Level"), 0);
}

TEST_F(Scenes, ListenersAreRemovedByAFreshlyMadeEqualDelegate) {
    Notices other;
    SceneManager::SceneLoaded().AddListener(engine::Bind<&Notices::Loaded>(&other));
    // Delegates compare by function and target, so a newly bound one finds the listener of
    // m_Notices and leaves that of other. One line is expected, not two or none.
    SceneManager::SceneLoaded().RemoveListener(engine::Bind<&Notices::Loaded>(&m_Notices));
    SceneManager::LoadScene("Menu");
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "loaded Menu"), 1);
}

TEST_F(Scenes, ListenerAddedDuringANoticeIsCalledFromTheNextNoticeOn) {
    struct SelfAdding {
        int calls = 0;
        void Loaded(Scene) {
            ++calls;
            // An entry added during a notice must wait for the next one, or this would go on
            // forever. The first load makes one call and leaves two entries; the second calls
            // both, giving 1 + 2 = 3.
            SceneManager::SceneLoaded().AddListener(engine::Bind<&SelfAdding::Loaded>(this));
        }
    } adder;
    SceneManager::SceneLoaded().AddListener(engine::Bind<&SelfAdding::Loaded>(&adder));
    SceneManager::LoadScene("Menu");
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(adder.calls, 1);
    SceneManager::LoadScene("Menu");
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(adder.calls, 3);
}

TEST_F(Scenes, ThrowingListenerIsLoggedAndTheOthersStillRun) {
    struct Thrower {
        void Loaded(Scene) { throw std::runtime_error("listener failed"); }
    } thrower;
    // Clears the fixture's listener so that the throwing one is registered first and the other has
    // to run after it.
    SceneManager::SceneLoaded().RemoveAllListeners();
    SceneManager::SceneLoaded().AddListener(engine::Bind<&Thrower::Loaded>(&thrower));
    SceneManager::SceneLoaded().AddListener(engine::Bind<&Notices::Loaded>(&m_Notices));
    SceneManager::LoadScene("Menu");
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "loaded Menu"), 1);
}

TEST_F(Scenes, ResetEmptiesTheRegistryAndListeners) {
    engine::ResetEngine();
    EXPECT_EQ(SceneManager::SceneCountInBuildSettings(), 0);
    EXPECT_EQ(SceneManager::SceneLoaded().Count(), 0u);
    // A reset still leaves an active scene, loaded but without objects.
    EXPECT_TRUE(SceneManager::GetActiveScene().IsLoaded());
    EXPECT_EQ(SceneManager::GetActiveScene().RootCount(), 0);
}

}  // namespace
}  // namespace engine_test
