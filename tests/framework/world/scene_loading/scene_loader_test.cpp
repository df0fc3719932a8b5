/*
 * Drives a SceneLoader through stepped engine frames and checks what it raises, logs and remembers
 * for each kind of load. The fixture registers three scenes, makes one SceneReference for each and
 * subscribes a journal to the loader and to the references, so a test can compare the exact order
 * of the lines they write. Load only begins a change: the engine swaps scenes in a later
 * PlayerLoop step, so the tests check the journal and the state both before and after stepping.
 * References find the loader as a singleton, so the fixture registers it as an asset before a test
 * calls LoadScene on them.
 */
#include "framework/world/scene_loading/scene_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/data/resources.h"
#include "framework/foundation/singletons/behaviour_proxy.h"
#include "framework/world/scene_loading/scene_reference.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace scene_loader_test {
namespace {

using engine::PlayerLoop;
using engine::SceneManager;
using Kelm::Framework::SceneLoading::LoadSceneByMode;
using Kelm::Framework::SceneLoading::SceneLoader;
using Kelm::Framework::SceneLoading::SceneReference;
using Lines = std::vector<std::string>;
using Mode = SceneLoader::LoadMode;

// The loader raises its loading end with a null reference when the engine loaded a scene on its
// own, so null needs a text of its own in the journal.
std::string NameOf(const SceneReference* reference) {
    return reference != nullptr ? reference->Name() : "none";
}

// Writes every loader and reference event into one journal, and the progress values apart.
struct Journal {
    Lines lines;
    // Values come from the loader's event alone. Clearing lines does not clear these, so a test
    // that counts values has to allow for the ones written earlier.
    std::vector<float> progress;

    void LoadingStart(SceneReference* r) { lines.push_back("loader LoadingStart " + NameOf(r)); }
    void BeforeEnd(SceneReference* r) { lines.push_back("loader BeforeLoadingEnd " + NameOf(r)); }
    void LoadingEnd(SceneReference* r) { lines.push_back("loader LoadingEnd " + NameOf(r)); }
    void Progress(SceneReference* r, float value) {
        lines.push_back("loader Progress " + NameOf(r));
        progress.push_back(value);
    }
    void UnloadingStart(SceneReference* r) {
        lines.push_back("loader UnloadingStart " + NameOf(r));
    }
    void UnloadingEnd(SceneReference* r) { lines.push_back("loader UnloadingEnd " + NameOf(r)); }

    // The bindings hold this journal's address, so it must stay where it is for as long as the
    // loader can raise events. The fixture keeps it as a member for that reason.
    void Listen(SceneLoader& loader) {
        loader.OnLoadingStart.AddListener(engine::Bind<&Journal::LoadingStart>(this));
        loader.OnBeforeLoadingEnd.AddListener(engine::Bind<&Journal::BeforeEnd>(this));
        loader.OnLoadingEnd.AddListener(engine::Bind<&Journal::LoadingEnd>(this));
        loader.OnLoadingProgress.AddListener(engine::Bind<&Journal::Progress>(this));
        loader.OnUnloadingStart.AddListener(engine::Bind<&Journal::UnloadingStart>(this));
        loader.OnUnloadingEnd.AddListener(engine::Bind<&Journal::UnloadingEnd>(this));
    }
    // Loader and reference raise separate events, so the order of their lines shows the order of
    // raising and does not depend on which was subscribed first.
    void Listen(SceneReference& reference) {
        // The name is copied when listening starts, so a later rename would not show in the lines.
        // Only the pointer of the text is kept, which is sound for string literals; a temporary
        // string's buffer would be gone by the time the event fires.
        auto note = [this, name = reference.Name()](const char* what) {
            return engine::Delegate<void()>::Callable(
                [this, name, what] { lines.push_back(name + " " + what); });
        };
        reference.OnLoadingStart.AddListener(note("LoadingStart"));
        reference.OnBeforeLoadingEnd.AddListener(note("BeforeLoadingEnd"));
        reference.OnLoadingEnd.AddListener(note("LoadingEnd"));
        reference.OnUnloadingStart.AddListener(note("UnloadingStart"));
        reference.OnUnloadingEnd.AddListener(note("UnloadingEnd"));
        // Drops the value and notes only the call. Storing it here as well would enter each step
        // twice in progress.
        reference.OnProgress.AddListener(engine::Delegate<void(float)>::Callable(
            [this, name = reference.Name()](float) { lines.push_back(name + " Progress"); }));
    }
};

class SceneLoaderTest : public foundation_test::FoundationTest {
  protected:
    void SetUp() override {
        // The base fixture comes first, since the registrations below build on the state it sets
        // up.
        FoundationTest::SetUp();
        // Three scenes; the level takes three background steps.
        SceneManager::RegisterScene("Menu", [] { engine::SceneObject::Create("MenuThing"); });
        SceneManager::RegisterScene(
            "Level", [] { engine::SceneObject::Create("LevelThing"); }, 3);
        SceneManager::RegisterScene("Shop", [] { engine::SceneObject::Create("ShopThing"); });
        // The key equals SceneLoader::PathPlugin().Path(). The assert below makes sure that
        // Instance() yields this very asset; otherwise SceneReference::LoadScene, which is handed
        // no loader, could act on another one. A fatal failure in SetUp keeps the test body from
        // running.
        m_Loader = engine::Resources::RegisterAsset<SceneLoader>("sceneLoader");
        m_Loader->m_LogLoading = true;
        ASSERT_EQ(SceneLoader::Instance(), m_Loader);
        // Build indices follow the order of registration above: Menu is 0, Level 1 and Shop 2. A
        // scene that a test registers later gets 3.
        m_Menu = MakeReference("MenuRef", 0);
        m_Level = MakeReference("LevelRef", 1);
        m_Shop = MakeReference("ShopRef", 2);
        m_Journal.Listen(*m_Loader);
    }

    // The index is not checked here, so tests can make references that point at no scene, such as
    // 7 or -1. The journal listens to each reference made, and its lines begin with the given
    // name.
    SceneReference* MakeReference(
        const std::string& name, int buildIndex,
        SceneReference::LoadMode mode = SceneReference::LoadMode::Default) {
        auto* reference = engine::DataAsset::Create<SceneReference>(name);
        reference->m_BuildIndex = buildIndex;
        reference->m_LoadMode = mode;
        m_Journal.Listen(*reference);
        return reference;
    }

    // Loads the menu at once and forgets what that wrote.
    void StartInMenu() {
        // A synchronous load still needs one step before its scene is current. It writes no
        // progress values, so the progress list stays empty although only the lines and the log
        // are cleared below.
        m_Loader->Load(m_Menu, Mode::Synchronous);
        PlayerLoop::Step(0.1f);
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_EQ(m_Loader->CurrentScene(), m_Menu);
        m_Journal.lines.clear();
        m_Log.Clear();
    }

    // Holds what was logged since the last m_Log.Clear(), which StartInMenu calls.
    Lines Errors() const { return m_Log.Messages(engine::LogLevel::Error); }

    // Plain pointers to objects created through the engine; the fixture deletes none of them.
    SceneLoader* m_Loader = nullptr;
    SceneReference* m_Menu = nullptr;
    SceneReference* m_Level = nullptr;
    SceneReference* m_Shop = nullptr;
    Journal m_Journal;
};

// Wiring records name events and actions by index, so the position of each entry matters as much
// as their number. Moving an entry would make existing records point at a different event.
TEST_F(SceneLoaderTest, PublishesItsEventsAndActions) {
    std::vector<Kelm::Framework::GenericEventSystem::BaseEvent*> events;
    m_Loader->AddEvents(Kelm::Framework::GenericEventSystem::EventList(events));
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0], &m_Loader->OnLoadingStart);
    EXPECT_EQ(events[3], &m_Loader->OnLoadingProgress);
    EXPECT_EQ(events[5], &m_Loader->OnUnloadingEnd);

    // AddEvents appends to the vector behind the list, so the loader's six entries have to go
    // before the reference's are compared as a whole.
    events.clear();
    m_Menu->AddEvents(Kelm::Framework::GenericEventSystem::EventList(events));
    EXPECT_EQ(events,
              (std::vector<Kelm::Framework::GenericEventSystem::BaseEvent*>{
                  &m_Menu->OnLoadingStart, &m_Menu->OnBeforeLoadingEnd, &m_Menu->OnLoadingEnd,
                  &m_Menu->OnProgress, &m_Menu->OnUnloadingStart, &m_Menu->OnUnloadingEnd}));
    EXPECT_EQ(foundation_test::ActionNames(foundation_test::PublishedActions(*m_Menu)),
              (Lines{"LoadScene"}));

    auto* byMode = engine::SceneObject::Create("Button")->AddComponent<LoadSceneByMode>();
    EXPECT_EQ(foundation_test::ActionNames(foundation_test::PublishedActions(*byMode)),
              (Lines{"Load"}));
    // The component offers an action but publishes no events. The cast starts from the engine
    // base, so the answer comes from the object's run-time type.
    EXPECT_EQ(dynamic_cast<Kelm::Framework::GenericEventSystem::IMultipleEvent*>(
                  static_cast<engine::Object*>(byMode)),
              nullptr);
    EXPECT_EQ(SceneLoader::PathPlugin().Path(), "sceneLoader");
    EXPECT_EQ(m_Loader->m_DefaultLoadMode, Mode::Asynchronous);
}

TEST_F(SceneLoaderTest, SynchronousLoadsRaiseTheirEventsInOrder) {
    // The start and the notice before the end are both raised inside Load, before any frame runs.
    // The loading end follows in the step below.
    m_Loader->Load(m_Menu, Mode::Synchronous);
    EXPECT_EQ(m_Journal.lines,
              (Lines{"MenuRef LoadingStart", "loader LoadingStart MenuRef",
                     "MenuRef BeforeLoadingEnd", "loader BeforeLoadingEnd MenuRef"}))
        << "no scene is current: no unloading events";
    EXPECT_EQ(m_Loader->LoadingScene(), m_Menu);
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Menu");
    EXPECT_EQ(m_Loader->CurrentScene(), m_Menu);
    EXPECT_EQ(m_Loader->LoadingScene(), nullptr);
    // Discards the loading end lines that the step has just written, so the next comparison covers
    // the second load alone.
    m_Journal.lines.clear();

    m_Loader->Load(m_Shop, Mode::Synchronous);
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(m_Journal.lines, (Lines{"MenuRef UnloadingStart", "loader UnloadingStart MenuRef",
                                      "ShopRef LoadingStart", "loader LoadingStart ShopRef",
                                      "ShopRef BeforeLoadingEnd", "loader BeforeLoadingEnd ShopRef",
                                      // the engine sends the unloaded notice before the loaded one
                                      "MenuRef UnloadingEnd", "loader UnloadingEnd MenuRef",
                                      "ShopRef LoadingEnd", "loader LoadingEnd ShopRef"}));
    EXPECT_EQ(m_Loader->CurrentScene(), m_Shop);
    EXPECT_EQ(m_Loader->PreviousScene(), m_Menu) << "not lost to the earlier unloaded notice";
    // The log was not cleared after the first load, so this also shows that the first load, which
    // had no scene to unload, wrote no Info message.
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Info),
              (Lines{"Unloading start: MenuRef", "Unloading end: MenuRef"}));
}

// Runs the same sequence in both modes that replace the current scene. The modes without
// deactivation keep the old scene loaded and have a test of their own.
class ScenePreviousTest : public SceneLoaderTest, public ::testing::WithParamInterface<Mode> {};

// The engine unloads the replaced scene before it reports the new one loaded.
TEST_P(ScenePreviousTest, ThePreviousSceneIsTheOneCurrentBeforeTheChange) {
    const Mode mode = GetParam();
    m_Loader->Load(m_Menu, mode);
    // Six frames cover the slowest case: a background load of the level needs five, three with
    // progress, one on which it is ready and one to activate. A synchronous load is done after the
    // first.
    Frames(6, 0.1f);
    EXPECT_EQ(m_Loader->CurrentScene(), m_Menu);
    EXPECT_EQ(m_Loader->PreviousScene(), nullptr) << "no scene was current";

    m_Loader->Load(m_Level, mode);
    EXPECT_EQ(m_Loader->PreviousScene(), nullptr) << "unchanged until the load ends";
    Frames(6, 0.1f);
    EXPECT_EQ(m_Loader->CurrentScene(), m_Level);
    EXPECT_EQ(m_Loader->PreviousScene(), m_Menu);

    m_Loader->Load(m_Shop, mode);
    Frames(6, 0.1f);
    EXPECT_EQ(m_Loader->CurrentScene(), m_Shop);
    EXPECT_EQ(m_Loader->PreviousScene(), m_Level);

    // A load the loader did not start leaves no scene current, so none is previous to the next
    // change: the scene of an earlier change does not linger.
    SceneManager::LoadScene("Menu");
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(m_Loader->CurrentScene(), nullptr);
    EXPECT_EQ(m_Loader->PreviousScene(), m_Level) << "only the loader's own loads move it";
    m_Loader->Load(m_Level, mode);
    Frames(6, 0.1f);
    EXPECT_EQ(m_Loader->CurrentScene(), m_Level);
    EXPECT_EQ(m_Loader->PreviousScene(), nullptr);
    EXPECT_TRUE(Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(SingleModes, ScenePreviousTest,
                         ::testing::Values(Mode::Synchronous, Mode::Asynchronous),
                         [](const auto& info) {
                             // Test names must be unique within the suite. This turns every mode
                             // but Synchronous into "Asynchronous", so a further mode in the list
                             // needs a name of its own here.
                             return info.param == Mode::Synchronous ? "Synchronous"
                                                                    : "Asynchronous";
                         });

TEST_F(SceneLoaderTest, ABackgroundLoadReportsEveryProgressValue) {
    StartInMenu();
    // The first progress, 0, is raised inside Load itself, before a frame has run.
    m_Loader->Load(m_Level, Mode::Asynchronous);
    EXPECT_EQ(m_Journal.lines, (Lines{"MenuRef UnloadingStart", "loader UnloadingStart MenuRef",
                                      "LevelRef LoadingStart", "loader LoadingStart LevelRef",
                                      "LevelRef Progress", "loader Progress LevelRef"}));
    // Only the lines are cleared. The check of progress further down therefore has four values,
    // while the check of lines shows three pairs of Progress entries.
    m_Journal.lines.clear();
    Frames(3, 0.1f);  // progress seen by the routine: 0 (not begun), 0.3, 0.6
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Menu");
    PlayerLoop::Step(0.1f);  // ready: 0.9
    EXPECT_EQ(m_Journal.lines.back(), "loader BeforeLoadingEnd LevelRef");
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Menu") << "activation waits one frame";
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Level");
    // The values are compared exactly, so they are written as products: a literal such as 0.3f
    // could differ in the last bit. The ready value 0.9 is absent because that frame raises
    // BeforeLoadingEnd instead of a progress event.
    EXPECT_EQ(m_Journal.progress,
              (std::vector<float>{0.0f, 0.0f, 0.9f * 1.0f / 3.0f, 0.9f * 2.0f / 3.0f}));
    EXPECT_EQ(m_Journal.lines,
              (Lines{"LevelRef Progress", "loader Progress LevelRef", "LevelRef Progress",
                     "loader Progress LevelRef", "LevelRef Progress", "loader Progress LevelRef",
                     "LevelRef BeforeLoadingEnd", "loader BeforeLoadingEnd LevelRef",
                     "MenuRef UnloadingEnd", "loader UnloadingEnd MenuRef", "LevelRef LoadingEnd",
                     "loader LoadingEnd LevelRef"}));
    EXPECT_EQ(m_Loader->CurrentScene(), m_Level);
    EXPECT_FALSE(m_Loader->IsLoading());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SceneLoaderTest, ALoadShortOfReadyReportsProgressEveryFrameAndNeverActivates) {
    // With 1000 steps the load stays far from ready: after 30 frames the routine has seen 29
    // steps, about 0.9 * 29 / 1000 = 0.026.
    SceneManager::RegisterScene(
        "Far", [] {}, 1000);
    SceneReference* far = MakeReference("FarRef", 3);
    StartInMenu();
    m_Loader->Load(far, Mode::Asynchronous);
    Frames(30, 0.1f);
    // One value from Load itself and one from each of the 30 frames.
    EXPECT_EQ(m_Journal.progress.size(), 31u);
    EXPECT_LT(m_Journal.progress.back(), SceneLoader::MaxInActiveLoadingProgress);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Menu");
    EXPECT_EQ(m_Loader->LoadingScene(), far);

    // A request during a running load is refused whatever its mode, and is not queued. The message
    // gives build indices: 3 is the scene in progress and 2 the one asked for.
    m_Loader->Load(m_Shop, Mode::Synchronous);
    EXPECT_EQ(Errors(), (Lines{"Another scene 3 is loading. Scene Loading system does not support "
                               "loading scenes simultaneously currently.The requested scene 2 can "
                               "not be loaded right now. Load it when the current loading scene is "
                               "loaded completely."}));
}

TEST_F(SceneLoaderTest, BadRequestsAreRefusedWithoutEventsOrStateChange) {
    StartInMenu();
    // Three scenes are registered, so valid indices run from 0 to 2; 7 lies above that range and
    // -1 below it.
    SceneReference* unbuilt = MakeReference("Unbuilt", 7);
    SceneReference* unset = MakeReference("Unset", -1);
    m_Loader->Load(unbuilt, Mode::Synchronous);
    m_Loader->Load(unset, Mode::Asynchronous);
    m_Loader->Load(nullptr, Mode::Synchronous);
    EXPECT_EQ(Errors(),
              (Lines{"Build index 7 of SceneReference Unbuilt does not exist in build settings. It "
                     "can not be loaded",
                     "Build index -1 of SceneReference Unset does not exist in build settings. It "
                     "can not be loaded",
                     "The SceneReference to load is missing. No scene can be loaded."}));
    EXPECT_TRUE(m_Journal.lines.empty());
    EXPECT_FALSE(m_Loader->IsLoading());
    EXPECT_EQ(m_Loader->CurrentScene(), m_Menu);

    // A second load from a listener of the start is refused.
    m_Log.Clear();
    // The loader already counts as loading when it raises the start, so this nested request meets
    // the same refusal as one from outside. The load that raised the event must carry on
    // undisturbed.
    m_Loader->OnLoadingStart.AddListener(engine::Delegate<void(SceneReference*)>::Callable(
        [this](SceneReference*) { m_Shop->LoadScene(); }));
    m_Loader->Load(m_Level, Mode::Synchronous);
    ASSERT_EQ(Errors().size(), 1u);
    // rfind with position 0 can match only at the beginning, so this tests the prefix and leaves
    // the rest of the message open.
    EXPECT_EQ(Errors()[0].rfind("Another scene 1 is loading.", 0), 0u);
    // One step is enough although the level was registered with three: that count applies to
    // background loads.
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Level");
    EXPECT_EQ(m_Loader->CurrentScene(), m_Level);
}

TEST_F(SceneLoaderTest, AListenerOfTheLoadingEndMayChainTheNextLoad) {
    StartInMenu();
    bool chained = false;
    m_Loader->OnLoadingEnd.AddListener(
        engine::Delegate<void(SceneReference*)>::Callable([this, &chained](SceneReference* r) {
            // The listener is also called when the shop has loaded, so it must pick out the
            // level's end; the flag limits it to one chained load and records that it ran.
            if (r == m_Level && !chained) {
                chained = true;
                m_Loader->Load(m_Shop, Mode::Synchronous);
            }
        }));
    m_Loader->Load(m_Level, Mode::Synchronous);
    PlayerLoop::Step(0.1f);
    EXPECT_TRUE(chained);
    EXPECT_TRUE(Errors().empty());
    // The loader has given up its loading state before it raises the end, so the nested Load is
    // accepted. That load began during this step and needs the next one to finish.
    EXPECT_EQ(m_Loader->LoadingScene(), m_Shop);
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Shop");
    EXPECT_EQ(m_Loader->CurrentScene(), m_Shop);
}

TEST_F(SceneLoaderTest, AnEngineLoadItDidNotStartEndsWithNoReference) {
    StartInMenu();
    SceneManager::LoadScene("Shop");  // as the level list loads its levels
    PlayerLoop::Step(0.1f);
    // No start lines appear, because the loader raises those from its own Load. It still hears the
    // engine's notices, so the menu's reference gets its unloading end, while the loaded scene is
    // reported without a reference.
    EXPECT_EQ(m_Journal.lines, (Lines{"MenuRef UnloadingEnd", "loader UnloadingEnd MenuRef",
                                      "loader LoadingEnd none"}));
    EXPECT_EQ(m_Loader->CurrentScene(), nullptr) << "the menu's scene went away";

    m_Loader->Load(m_Menu, Mode::Synchronous);
    PlayerLoop::Step(0.1f);
    m_Journal.lines.clear();
    SceneManager::LoadScene("Menu");  // the same scene again: it is the current reference's
    PlayerLoop::Step(0.1f);
    // Loading a scene with the same build index does not tie it to the reference: the loader
    // reports "none" again and MenuRef gets no LoadingEnd.
    EXPECT_EQ(m_Journal.lines, (Lines{"MenuRef UnloadingEnd", "loader UnloadingEnd MenuRef",
                                      "loader LoadingEnd none"}));
}

TEST_F(SceneLoaderTest, TheDefaultModeFollowsTheLoader) {
    StartInMenu();
    m_Shop->LoadScene();  // Default: the loader's Asynchronous
    EXPECT_TRUE(m_Loader->IsLoading());
    EXPECT_EQ(m_Journal.progress.size(), 1u) << "a background load reports its first progress";
    Frames(3, 0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Shop");

    // The default is read at each LoadScene, so changing it on the loader affects references that
    // already exist.
    m_Loader->m_DefaultLoadMode = Mode::Synchronous;
    m_Journal.progress.clear();
    m_Menu->LoadScene();
    // Progress was cleared just before the load, so an empty list shows that it did not run in the
    // background.
    EXPECT_TRUE(m_Journal.progress.empty());
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Menu");

    struct Case {
        SceneReference::LoadMode mode;
        Mode expected;
    };
    // Only the Default row depends on the loader: it gives Synchronous because m_DefaultLoadMode
    // was set to that above. The other rows keep their own mode whatever the loader holds.
    for (const Case& c :
         std::vector<Case>{{SceneReference::LoadMode::Default, Mode::Synchronous},
                           {SceneReference::LoadMode::Synchronous, Mode::Synchronous},
                           {SceneReference::LoadMode::Asynchronous, Mode::Asynchronous},
                           {SceneReference::LoadMode::Synchronous_NoDeactivation,
                            Mode::Synchronous_NoDeactivation},
                           {SceneReference::LoadMode::ASynchronous_NoDeactivation,
                            Mode::Asynchronous_NoDeactivation}})
        EXPECT_EQ(SceneReference::LoaderMode(c.mode, *m_Loader), c.expected);
}

TEST_F(SceneLoaderTest, NoDeactivationModesAddTheSceneAndKeepTheCurrentOneLoaded) {
    for (Mode mode : {Mode::Synchronous_NoDeactivation, Mode::Asynchronous_NoDeactivation}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // Also resets the second pass: a synchronous menu load replaces both scenes left by the
        // first, so the count below is 2 again and not 3.
        StartInMenu();
        // Taken anew in each pass, since StartInMenu has just loaded the menu again and an earlier
        // handle would refer to the replaced scene.
        const engine::Scene menu = SceneManager::GetActiveScene();
        m_Loader->Load(m_Shop, mode);
        Frames(3, 0.1f);
        EXPECT_EQ(m_Journal.lines.front(), "ShopRef LoadingStart") << "nothing is unloaded";
        EXPECT_EQ(m_Journal.lines.back(), "loader LoadingEnd ShopRef");
        EXPECT_FALSE(m_Loader->IsLoading());
        EXPECT_EQ(m_Loader->CurrentScene(), m_Shop);
        EXPECT_EQ(m_Loader->PreviousScene(), m_Menu);
        // The loader's current scene and the engine's active scene part ways in these modes:
        // CurrentScene() is the shop while the menu stays active.
        EXPECT_EQ(SceneManager::GetActiveScene(), menu);
        EXPECT_EQ(SceneManager::SceneCount(), 2);
        EXPECT_TRUE(Errors().empty());
    }
}

TEST_F(SceneLoaderTest, AStoppedBackgroundRoutineStillLetsItsSceneActivate) {
    StartInMenu();
    m_Loader->Load(m_Level, Mode::Asynchronous);
    // The proxy is the object that the background routine runs on, so destroying it ends the
    // routine in the middle of the load. The assert guards the dereference that follows.
    auto* proxy = engine::FindFirstObjectOfType<Kelm::Framework::Singletons::BehaviourProxy>();
    ASSERT_NE(proxy, nullptr);
    engine::Destroy(proxy->GetSceneObject());
    // Four frames suffice here, one fewer than with the routine running, where the menu is still
    // active after four. The current scene is updated as well, so that does not depend on the
    // routine.
    Frames(4, 0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Level");
    EXPECT_EQ(m_Loader->CurrentScene(), m_Level);
}

TEST_F(SceneLoaderTest, TheComponentLoadsInItsModeAndAnnouncesItsDestruction) {
    StartInMenu();
    auto* byMode = engine::SceneObject::Create("Button")->AddComponent<LoadSceneByMode>();
    byMode->m_Scene = m_Shop;
    byMode->m_LoadMode = SceneReference::LoadMode::Synchronous;
    // Calls the action as a wired event would, through the published list, where Load is entry 0.
    foundation_test::CallAction(foundation_test::PublishedActions(*byMode)[0]);
    EXPECT_EQ(m_Journal.lines.back(), "loader BeforeLoadingEnd ShopRef");

    int notices = 0;
    // Created after the load was requested but before the step, so it still belongs to the menu
    // and is destroyed with it.
    auto* other = engine::SceneObject::Create("Other")->AddComponent<LoadSceneByMode>();
    using Handler = Kelm::Framework::GenericEventSystem::IMultipleEventHandler;
    // A wrong sender adds 100, so a failure tells the cases apart: 2 means the notice came twice,
    // 100 that it named another handler.
    static_cast<Handler*>(other)->AddOnDestroy(
        Handler::DestroyHandler::Callable([&](Handler* h) { notices += h == other ? 1 : 100; }));
    PlayerLoop::Step(0.1f);  // the shop replaces the menu and its objects
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Shop");

    auto* unset = engine::SceneObject::Create("Unset")->AddComponent<LoadSceneByMode>();
    // m_Scene was never set, so null reaches the loader and brings the same error as a direct
    // Load(nullptr).
    unset->Load();
    EXPECT_EQ(Errors(), (Lines{"The SceneReference to load is missing. No scene can be loaded."}));

    int referenceNotices = 0;
    // A reference is an asset and not part of a scene, so it outlives scene changes and gives its
    // notice when it is destroyed explicitly. m_Level must not be used after that.
    m_Level->AddOnDestroy(Handler::DestroyHandler::Callable([&](Handler*) { ++referenceNotices; }));
    engine::Destroy(m_Level);
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(referenceNotices, 1);
}

}  // namespace
}  // namespace scene_loader_test
