/*
 * Checks how a ComponentSingleton finds, makes, keeps and drops its one instance, using two small
 * subclasses of which one is kept across scene loads and the other is not. Most tests register a
 * scene builder, load the scene and run a frame, so that the creation callbacks are over before
 * Instance() is asked. Instance() can end in a placed object, a copy of a registered template or a
 * new object made with a warning. The order of callbacks is read from the shared Journal() and the
 * messages from the fixture's log. Since destruction waits for the end of a frame, tests run a
 * frame before they check its result.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/data/resources.h"
#include "framework/foundation/singletons/component_singleton.h"
#include "tests/engine/engine_test_fixture.h"

namespace singleton_test {

using engine::LogLevel;
using engine::SceneManager;
using engine::SceneObject;
using engine_test::Journal;
using engine_test::Lines;
using Kelm::Framework::Singletons::ComponentSingleton;

class Hub : public ComponentSingleton<Hub> {
  public:
    // A template sets this to 9, so the value tells a copy of the template from an object made
    // from scratch, which has 1.
    int m_Volume = 1;
    int initializations = 0;

  protected:
    // Runs for the instance that becomes the singleton and not for a redundant one, so the counter
    // shows both a missing and a repeated initialisation.
    void AwakeInitialize() override {
        ++initializations;
        Journal().push_back(Name() + ".AwakeInitialize");
    }
    void OnEnable() override { Journal().push_back(Name() + ".OnEnable"); }
};

class Local : public ComponentSingleton<Local> {
  public:
    // Set in the constructor so that it is in place before the creation callbacks, where the
    // object would otherwise be moved to the kept set.
    Local() { m_KeepAcrossScenes = false; }
};

class ComponentSingletonTest : public engine_test::EngineTest {
  protected:
    std::vector<std::string> Messages(LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& entry : m_Log.Entries())
            if (entry.level == level)
                out.push_back(entry.message);
        return out;
    }
    // The frame at the end matters: it lets the load and the creation callbacks finish before the
    // caller looks at the result.
    static void LoadScene(const std::string& name, SceneManager::Builder builder) {
        SceneManager::RegisterScene(name, std::move(builder));
        SceneManager::LoadScene(name);
        Frames(1);
    }
};

TEST_F(ComponentSingletonTest, ThePlacedInstanceIsFoundAndKeptAtTheRootAcrossLoads) {
    LoadScene("Level", [] {
        SceneObject* parent = SceneObject::Create("Parent");
        SceneObject* object = SceneObject::Create("TheHub");
        // The object starts as a child so that its move to the root can be seen; without the move
        // it would be tied to the lifetime of its parent.
        object->GetTransform()->SetParent(parent->GetTransform());
        object->AddComponent<Hub>();
    });
    Hub* hub = Hub::Instance();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(Hub::IsAlive());
    EXPECT_EQ(hub->Name(), "TheHub");
    EXPECT_EQ(hub->GetTransform()->Parent(), nullptr);
    EXPECT_EQ(Journal(), (Lines{"TheHub.AwakeInitialize", "TheHub.OnEnable"}));

    // An empty scene replaces the first one, so the hub can only be the same object if it was
    // kept.
    LoadScene("Next", [] {});
    EXPECT_EQ(Hub::Instance(), hub);
    EXPECT_EQ(hub->initializations, 1);
    // Finding a placed instance is the normal route and logs nothing.
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(ComponentSingletonTest, ASecondInstanceDestroysItself) {
    LoadScene("Level", [] {
        SceneObject::Create("First")->AddComponent<Hub>();
        // Created second, so it finds the place taken. Its destruction is deferred, which is why
        // its OnEnable still shows up in the journal.
        SceneObject::Create("Second")->AddComponent<Hub>();
    });
    Frames(1);  // the destruction is carried out at the end of a frame
    Hub* first = Hub::Instance();
    EXPECT_EQ(first->Name(), "First");
    EXPECT_EQ(Messages(LogLevel::Warning),
              (std::vector<std::string>{"Singleton of type Hub already exists. This Second is "
                                        "redundant and will be destroyed"}));
    EXPECT_EQ(Messages(LogLevel::Info),
              (std::vector<std::string>{"Singleton Second was destroyed"}));
    // The redundant copy was never initialised.
    EXPECT_EQ(Journal(), (Lines{"First.AwakeInitialize", "First.OnEnable", "Second.OnEnable"}));
    ASSERT_EQ(engine::FindObjectsOfType<Hub>().size(), 1u);
    EXPECT_EQ(Hub::Instance(), first);
}

TEST_F(ComponentSingletonTest, ARedundantInstanceDestroyedWhileTheFirstLivesLeavesTheFirstStored) {
    struct Case {
        const char* name;
        bool sameScene;  // else the redundant one comes a frame later
    };
    const Case cases[] = {{"made with the first", true}, {"made later", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a fresh engine inside one test. TearDown comes first because the fixture
        // was already set up before the body, and the last SetUp is matched by the fixture's own
        // TearDown.
        TearDown();
        SetUp();
        const bool sameScene = c.sameScene;
        LoadScene("Level", [sameScene] {
            SceneObject::Create("First")->AddComponent<Hub>();
            if (sameScene)
                SceneObject::Create("Second")->AddComponent<Hub>();
        });
        if (!sameScene)
            SceneObject::Create("Second")->AddComponent<Hub>();
        Frames(1);
        // Found by a search of the objects, so that a wrongly emptied slot isn't refilled by
        // Instance() before it is checked.
        std::vector<Hub*> live = engine::FindObjectsOfType<Hub>();
        ASSERT_EQ(live.size(), 1u);
        Hub* first = live.front();
        ASSERT_EQ(first->Name(), "First");
        // The stored slot itself, read without the search that Instance() falls back on.
        EXPECT_TRUE(Hub::IsAlive());
        EXPECT_EQ(Hub::Instance(), first);
        EXPECT_EQ(first->initializations, 1);
        // It holds the first: once that is gone, nothing is stored.
        engine::Destroy(first->GetSceneObject());
        Frames(1);
        // IsAlive() is asked because Instance() would make a new hub at this point.
        EXPECT_FALSE(Hub::IsAlive());
    }
}

TEST_F(ComponentSingletonTest, ReadFromAnEarlierCreationCallbackTheInstanceIsInitialisedOnce) {
    Hub* seen = nullptr;
    LoadScene("Level", [&seen] {
        auto* reader = SceneObject::Create("Reader")->AddComponent<engine_test::Recorder>();
        reader->recordFrames = false;
        // Reader is created before Placed, so its Awake runs first. Instance() then has to find
        // and initialise a hub whose own Awake is still to come, and that later Awake must not
        // initialise it again.
        reader->hook = [&seen](engine_test::Recorder&, const std::string& what) {
            if (what == "Awake")
                seen = Hub::Instance();
        };
        SceneObject::Create("Placed")->AddComponent<Hub>();
    });
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Name(), "Placed");
    // Moved to the kept set from another object's callback, it still gets its own callbacks.
    EXPECT_EQ(Journal(), (Lines{"Reader.Awake", "Placed.AwakeInitialize", "Reader.OnEnable",
                                "Placed.OnEnable"}));
    EXPECT_EQ(Hub::Instance(), seen);
    EXPECT_EQ(seen->initializations, 1);
    EXPECT_TRUE(Messages(LogLevel::Warning).empty());
}

TEST_F(ComponentSingletonTest, AChildFoundFromAnEarlierCallbackIsMovedAndStillCalledBack) {
    LoadScene("Level", [] {
        auto* reader = SceneObject::Create("Reader")->AddComponent<engine_test::Recorder>();
        reader->recordFrames = false;
        // The same early read, but the hub is a child here: it is taken out from under Parent in
        // the middle of another object's callback and must not lose its own callbacks by that.
        reader->hook = [](engine_test::Recorder&, const std::string& what) {
            if (what == "Awake")
                Hub::Instance();
        };
        SceneObject* parent = SceneObject::Create("Parent");
        SceneObject* child = SceneObject::Create("Child");
        child->GetTransform()->SetParent(parent->GetTransform());
        child->AddComponent<Hub>();
    });
    Hub* hub = Hub::Instance();
    EXPECT_EQ(hub->GetTransform()->Parent(), nullptr);
    EXPECT_EQ(Journal(), (Lines{"Reader.Awake", "Child.AwakeInitialize", "Reader.OnEnable",
                                "Child.OnEnable"}));
}

TEST_F(ComponentSingletonTest, MadeFromTheTemplateInTheTemplateFolder) {
    SceneObject* templ = SceneObject::CreateTemplate("HubTemplate");
    templ->GetTransform()->SetPosition({4, 5, 6});
    templ->AddComponent<Hub>()->m_Volume = 9;
    // The template has to be registered before the first Instance(), which otherwise would make a
    // plain hub.
    engine::Resources::RegisterTemplate("Prefabs/Audio/HubTemplate", templ);

    Hub* hub = Hub::Instance();
    ASSERT_NE(hub, nullptr);
    // The singleton is a copy; the template itself stays untouched for later use.
    EXPECT_NE(hub->GetSceneObject(), templ);
    EXPECT_EQ(hub->m_Volume, 9);
    EXPECT_EQ(hub->GetTransform()->Position(), glm::vec3(4, 5, 6));
    EXPECT_EQ(hub->initializations, 1);
    // Using a template is an expected route, so it is logged as information and not as a warning.
    EXPECT_EQ(Messages(LogLevel::Warning), std::vector<std::string>{});
    ASSERT_EQ(Messages(LogLevel::Info).size(), 1u);
    EXPECT_NE(Messages(LogLevel::Info)[0].find("Prefabs"), std::string::npos);
    LoadScene("Next", [] {});
    EXPECT_EQ(Hub::Instance(), hub);
    EXPECT_EQ(hub->initializations, 1);
}

TEST_F(ComponentSingletonTest, MadeFromScratchWithAWarning) {
    Hub* hub = Hub::Instance();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->Name(), "Hub");
    EXPECT_EQ(hub->m_Volume, 1);
    EXPECT_EQ(hub->initializations, 1);
    ASSERT_EQ(Messages(LogLevel::Warning).size(), 1u);
    EXPECT_NE(Messages(LogLevel::Warning)[0].find("Hub"), std::string::npos);
    // The second call returns the stored hub, so the number of warnings stays at one.
    EXPECT_EQ(Hub::Instance(), hub);
    EXPECT_EQ(Messages(LogLevel::Warning).size(), 1u);
}

TEST_F(ComponentSingletonTest, NotKeptItStaysUnderItsParentAndDiesWithItsScene) {
    LoadScene("Level", [] {
        SceneObject* parent = SceneObject::Create("Parent");
        SceneObject* object = SceneObject::Create("Here");
        object->GetTransform()->SetParent(parent->GetTransform());
        object->AddComponent<Local>();
    });
    Local* local = Local::Instance();
    // The assertion guards the next line, which reads the parent's name.
    ASSERT_NE(local->GetTransform()->Parent(), nullptr);
    EXPECT_EQ(local->GetTransform()->Parent()->Name(), "Parent");

    // Unlike a kept singleton, this one belongs to its scene and is destroyed when the next one
    // replaces it.
    LoadScene("Next", [] {});
    EXPECT_FALSE(Local::IsAlive());
    EXPECT_EQ(Messages(LogLevel::Info), (std::vector<std::string>{"Singleton Here was destroyed"}));
    // Afterwards a new one is found or made.
    Local* fresh = Local::Instance();
    ASSERT_NE(fresh, nullptr);
    // The name of the type instead of "Here" shows that this is a new object and not the destroyed
    // one.
    EXPECT_EQ(fresh->Name(), "Local");
}

}  // namespace singleton_test
