/*
 * Drives behaviours and data assets through activation, frames, destruction and engine reset, and
 * compares the callbacks they get with an expected list. Callbacks append lines such as "A.Awake"
 * to one shared journal, so the order across objects is checked as well as the order within one.
 * PlayerLoop::Step runs one frame by hand and carries out pending destruction at its end. Tests
 * that care only about later events clear the journal first, since adding a Recorder to an active
 * object already writes to it.
 */
#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/core/exceptions.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

using engine::PlayerLoop;
using engine::Ref;
using engine::SceneObject;

class Lifecycle : public EngineTest {};

// Each case acts on a fresh object "A" (with a Recorder) and lists the callbacks it expects.
struct LifecycleCase {
    const char* name;
    std::function<void()> act;
    Lines expected;
};

// The last SetActive releases the first callbacks, so both flags are in place before Awake can
// run. With active false nothing is journaled yet; with active true and enabled false only Awake
// is.
Recorder* MakeRecorded(const char* name, bool active = true, bool enabled = true) {
    // Disabled before it could be enabled: added while the object is inactive.
    SceneObject* object = SceneObject::Create(name);
    object->SetActive(false);
    auto* recorder = object->AddComponent<Recorder>();
    // Keeps Update and the other per-frame lines out of the journal, so a case may call Step and
    // still list lifecycle callbacks alone. Start is noted all the same, as the last case expects.
    recorder->recordFrames = false;
    recorder->SetEnabled(enabled);
    object->SetActive(active);
    return recorder;
}

TEST_F(Lifecycle, CallbackOrderFollowsActivationRules) {
    const std::vector<LifecycleCase> cases = {
        {"added to an active object", [] { MakeRecorded("A"); }, {"A.Awake", "A.OnEnable"}},
        {"added to an inactive object", [] { MakeRecorded("A", false); }, {}},
        {"inactive object activated",
         [] { MakeRecorded("A", false)->GetSceneObject()->SetActive(true); },
         {"A.Awake", "A.OnEnable"}},
        {"disabled component: awake only", [] { MakeRecorded("A", true, false); }, {"A.Awake"}},
        {"disabled component enabled later",
         [] { MakeRecorded("A", true, false)->SetEnabled(true); },
         {"A.Awake", "A.OnEnable"}},
        {"deactivated and activated again: one awake",
         [] {
             Recorder* r = MakeRecorded("A");
             r->GetSceneObject()->SetActive(false);
             r->GetSceneObject()->SetActive(true);
         },
         {"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnEnable"}},
        {"disabled while active",
         [] { MakeRecorded("A")->SetEnabled(false); },
         {"A.Awake", "A.OnEnable", "A.OnDisable"}},
        {"disabled component on an object that is deactivated: no disable",
         [] {
             Recorder* r = MakeRecorded("A", true, false);
             r->GetSceneObject()->SetActive(false);
         },
         {"A.Awake"}},
        {"parent deactivation reaches the child",
         [] {
             // Both objects are active when they are joined, so SetParent itself adds no line. The
             // later deactivation then reaches the parent before the child.
             Recorder* parent = MakeRecorded("P");
             Recorder* child = MakeRecorded("A");
             child->GetTransform()->SetParent(parent->GetTransform());
             parent->GetSceneObject()->SetActive(false);
         },
         {"P.Awake", "P.OnEnable", "A.Awake", "A.OnEnable", "P.OnDisable", "A.OnDisable"}},
        {"re-parented under an inactive parent",
         [] {
             // The child is never deactivated itself: moving it under an inactive parent is enough
             // to bring OnDisable.
             SceneObject* parent = SceneObject::Create("P");
             parent->SetActive(false);
             MakeRecorded("A")->GetTransform()->SetParent(parent->GetTransform());
         },
         {"A.Awake", "A.OnEnable", "A.OnDisable"}},
        {"never active: destroyed without callbacks",
         [] {
             engine::Destroy(MakeRecorded("A", false)->GetSceneObject());
             // Destruction happens at the end of a frame, so without this Step the empty list
             // would prove nothing about OnDestroy. An object that never woke gets neither
             // OnDisable nor OnDestroy.
             PlayerLoop::Step(0.1f);
         },
         {}},
        {"destroyed: disable then destroy at the end of the frame",
         [] {
             Recorder* r = MakeRecorded("A");
             engine::Destroy(r->GetSceneObject());
             // The marker splits the journal: OnDisable and OnDestroy must come after it, which
             // shows that Destroy itself runs no callback.
             Journal().push_back("requested");
             PlayerLoop::Step(0.1f);
         },
         {"A.Awake", "A.OnEnable", "requested", "A.OnDisable", "A.OnDestroy"}},
        {"start waits until the component is enabled",
         [] {
             Recorder* r = MakeRecorded("A", true, false);
             // A frame with the component disabled must not use up its Start. Of the two frames
             // after enabling, the first gives Start and the second must not repeat it.
             PlayerLoop::Step(0.1f);
             r->SetEnabled(true);
             PlayerLoop::Step(0.1f);
             PlayerLoop::Step(0.1f);
         },
         {"A.Awake", "A.OnEnable", "A.Start"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset has to come before the clear: it runs the shutdown callbacks of objects left
        // by the previous case, and their lines would otherwise open this case's journal.
        engine::ResetEngine();
        Journal().clear();
        c.act();
        EXPECT_EQ(Journal(), c.expected);
    }
}

TEST_F(Lifecycle, FirstFrameRunsStartThenPhysicsThenUpdateThenRoutinesThenLateThenSystems) {
    struct LateSystem {
        void Run() { Journal().push_back("late system"); }
        void Fixed() { Journal().push_back("fixed system"); }
    } system;
    // The systems point at a local variable, so both delegates are kept and handed to RemoveSystem
    // before the test returns. A later Step would otherwise call into a dead stack frame.
    auto late = engine::Bind<&LateSystem::Run>(&system);
    auto fixed = engine::Bind<&LateSystem::Fixed>(&system);
    PlayerLoop::AddSystem(engine::PlayerLoopSlot::AfterLateUpdate, late);
    PlayerLoop::AddSystem(engine::PlayerLoopSlot::FixedStep, fixed);

    struct Waiter : Recorder {
        engine::Routine Wait() {
            co_await engine::NextFrame();
            Note("routine");
        }
    };
    auto* waiter = SceneObject::Create("A")->AddComponent<Waiter>();
    // Started before the first Step, the routine gets past NextFrame during that Step, after
    // Update and before LateUpdate.
    waiter->StartRoutine(waiter->Wait());
    // Drops the Awake and OnEnable lines written by AddComponent.
    Journal().clear();

    PlayerLoop::Step(0.02f);
    PlayerLoop::RemoveSystem(engine::PlayerLoopSlot::AfterLateUpdate, late);
    PlayerLoop::RemoveSystem(engine::PlayerLoopSlot::FixedStep, fixed);
    EXPECT_EQ(Journal(), (Lines{"A.Start", "A.FixedUpdate", "fixed system", "A.Update", "A.routine",
                                "A.LateUpdate", "late system"}));
    // On the second frame Start and the finished routine don't come back, and the removed systems
    // stay silent.
    Journal().clear();
    PlayerLoop::Step(0.02f);
    EXPECT_EQ(Journal(), (Lines{"A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

TEST_F(Lifecycle, ObjectMadeDuringUpdateStartsBeforeItsFirstUpdateOnTheNextFrame) {
    auto* maker = SceneObject::Create("Maker")->AddComponent<Recorder>();
    maker->recordFrames = false;
    // The hook receives the callback's name without the object's prefix. Reacting to Start alone
    // creates B once, while the start pass is still running.
    maker->hook = [](Recorder&, const std::string& what) {
        if (what == "Start")
            SceneObject::Create("B")->AddComponent<Recorder>()->hook = nullptr;
    };
    // Created inside Start (first frame): started in the same pass, updated in the same frame.
    PlayerLoop::Step(0.001f);
    // Maker's Update and LateUpdate are missing because its recordFrames is off. A step of 0.001
    // is too short to bring a FixedUpdate here.
    EXPECT_EQ(Journal(), (Lines{"Maker.Awake", "Maker.OnEnable", "Maker.Start", "B.Awake",
                                "B.OnEnable", "B.Start", "B.Update", "B.LateUpdate"}));

    Journal().clear();
    struct Spawner : engine::Behaviour {
        bool done = false;
        void Update() override {
            // std::exchange returns the old flag and sets it, so the first Update sees false and
            // spawns C, and later ones see true and do nothing.
            if (!std::exchange(done, true))
                SceneObject::Create("C")->AddComponent<Recorder>();
        }
    };
    SceneObject::Create("S")->AddComponent<Spawner>();
    PlayerLoop::Step(0.001f);
    // C wakes in the middle of the update pass, but its Start, Update and LateUpdate all wait for
    // the next frame.
    EXPECT_EQ(Journal(), (Lines{"B.Update", "C.Awake", "C.OnEnable", "B.LateUpdate"}));
    Journal().clear();
    PlayerLoop::Step(0.001f);
    // The start pass comes before any Update, so C.Start precedes B.Update although B is older.
    EXPECT_EQ(Journal(),
              (Lines{"C.Start", "B.Update", "C.Update", "B.LateUpdate", "C.LateUpdate"}));
}

// A frame calls only the behaviours whose class replaces a callback; an override inherited from
// a middle class counts, and the order of creation holds across all of them.
TEST_F(Lifecycle, FrameCallbacksReachInheritedOverridesInCreationOrder) {
    // Replaces no callback, so object P must leave no trace in the journal.
    struct Plain : engine::Behaviour {};
    struct Updating : engine::Behaviour {
        void Update() override { Journal().push_back(Name() + ".Update"); }
    };
    // Replaces only LateUpdate itself and takes Update from its base, so it must turn up in both
    // passes.
    struct Inheriting : Updating {
        void LateUpdate() override { Journal().push_back(Name() + ".LateUpdate"); }
    };
    struct Fixed : Plain {
        void FixedUpdate() override { Journal().push_back(Name() + ".FixedUpdate"); }
    };
    SceneObject::Create("P")->AddComponent<Plain>();
    SceneObject::Create("U")->AddComponent<Updating>();
    SceneObject::Create("F")->AddComponent<Fixed>();
    SceneObject* late = SceneObject::Create("I");
    late->AddComponent<Inheriting>();
    SceneObject::Create("U2")->AddComponent<Updating>();
    // A step of exactly one fixed interval gives one FixedUpdate, so each expected line appears
    // once.
    PlayerLoop::Step(engine::Time::FixedDeltaTime());
    EXPECT_EQ(Journal(),
              (Lines{"F.FixedUpdate", "U.Update", "I.Update", "U2.Update", "I.LateUpdate"}));

    // Destroyed ones drop out; those made later join at the end.
    Journal().clear();
    // Destroy only marks the object; the Step below still has to finish for it to be gone. The
    // journal is cleared again afterwards to drop what that frame and the creation of I2 may have
    // written.
    engine::Destroy(late);
    PlayerLoop::Step(engine::Time::FixedDeltaTime());
    SceneObject::Create("I2")->AddComponent<Inheriting>();
    Journal().clear();
    PlayerLoop::Step(engine::Time::FixedDeltaTime());
    EXPECT_EQ(Journal(),
              (Lines{"F.FixedUpdate", "U.Update", "U2.Update", "I2.Update", "I2.LateUpdate"}));
}

TEST_F(Lifecycle, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    struct Thrower : engine::Behaviour {
        int updates = 0;
        // The exception must not escape from AddComponent: the component is still returned and
        // used below.
        void Awake() override { throw engine::InvalidOperationException("awake failed"); }
        void Update() override {
            ++updates;
            throw std::runtime_error("update failed");
        }
    };
    auto* thrower = SceneObject::Create("T")->AddComponent<Thrower>();
    auto* after = SceneObject::Create("A")->AddComponent<Recorder>();
    after->recordFrames = true;
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
              (Lines{"engine.InvalidOperationException: awake failed"}));
    // The log entry carries the component that threw as its context, so an error can be traced to
    // its source.
    ASSERT_EQ(m_Log.Entries().back().context.Get(), thrower);
    Frames(2, 0.001f);
    EXPECT_EQ(thrower->updates, 2);
    // One error from Awake and one from each of the two updates: 1 + 2 = 3. A throwing Update is
    // called again on the next frame, not switched off.
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 3u);
    // The recorder was created after the thrower, so its two updates show that the exception
    // didn't cut the pass short.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "A.Update"), 2);
    // Enable ran although Awake threw.
    EXPECT_TRUE(thrower->IsActiveAndEnabled());
}

TEST_F(Lifecycle, DestroyIsDeferredAndTheObjectIsAliveInItsDestroyCallback) {
    auto* recorder = SceneObject::Create("A")->AddComponent<Recorder>();
    recorder->recordFrames = false;
    SceneObject* child = SceneObject::Create("Child");
    child->GetTransform()->SetParent(recorder->GetTransform());
    // A Ref doesn't keep its object alive: it turns false once the object is destroyed, which lets
    // the test ask about objects whose raw pointers may no longer be used.
    Ref<SceneObject> object = recorder->GetSceneObject();
    Ref<Recorder> component = recorder;
    Ref<SceneObject> childRef = child;
    bool aliveInside = false;
    recorder->hook = [&](Recorder& self, const std::string& what) {
        // Inside OnDestroy both the component and its object must still count as alive, so cleanup
        // code can use them.
        if (what == "OnDestroy")
            aliveInside = engine::IsAlive(&self) && self.GetSceneObject()->IsAlive();
    };

    engine::Destroy(object.Get());
    engine::Destroy(object.Get());  // second request: nothing more
    // Until the Step the requests change nothing that can be seen from outside.
    EXPECT_TRUE(object);
    EXPECT_TRUE(recorder->IsAlive());
    PlayerLoop::Step(0.1f);

    EXPECT_TRUE(aliveInside);
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    // The child was never named in a Destroy call; it goes with its parent.
    EXPECT_FALSE(childRef);
    // A Ref to a destroyed object compares equal to an empty one, yet IsAssigned still tells that
    // it once pointed at something. Using it throws instead of reaching the dead object.
    EXPECT_TRUE(object.IsAssigned());
    EXPECT_EQ(object, Ref<SceneObject>());
    EXPECT_THROW((void)object->Name(), engine::MissingReferenceException);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "A.OnDestroy"), 1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().RootCount(), 0);
}

TEST_F(Lifecycle, ObjectAwaitingDestructionGetsNoMoreFrameCallbacks) {
    auto* victim = SceneObject::Create("V")->AddComponent<Recorder>();
    auto* killer = SceneObject::Create("K")->AddComponent<Recorder>();
    killer->recordFrames = false;
    // V was created first, so it has had its Start when K asks for its destruction. V records
    // frames, so the lack of V.Update shows that the pending object was skipped in the same frame.
    killer->hook = [victim](Recorder&, const std::string& what) {
        if (what == "Start")
            engine::Destroy(victim->GetSceneObject());
    };
    PlayerLoop::Step(0.001f);
    EXPECT_EQ(Journal(), (Lines{"V.Awake", "V.OnEnable", "K.Awake", "K.OnEnable", "V.Start",
                                "K.Start", "V.OnDisable", "V.OnDestroy"}));
}

TEST_F(Lifecycle, DestroyingAComponentKeepsItsObject) {
    auto* recorder = SceneObject::Create("A")->AddComponent<Recorder>();
    recorder->recordFrames = false;
    SceneObject* object = recorder->GetSceneObject();
    engine::Destroy(recorder);
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(Journal(), (Lines{"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_TRUE(object->IsAlive());
    EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
    // The transform is what remains of the object's components.
    EXPECT_EQ(object->ComponentCount(), 1);
}

TEST_F(Lifecycle, TransformCannotBeDestroyed) {
    SceneObject* object = SceneObject::Create("A");
    // The request is refused with one logged error, and the object keeps its transform and stays
    // alive.
    engine::Destroy(object->GetTransform());
    PlayerLoop::Step(0.1f);
    EXPECT_TRUE(object->IsAlive());
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 1u);
}

TEST_F(Lifecycle, DestroyRequestedInsideOnDestroyRunsInTheSamePass) {
    auto* first = SceneObject::Create("A")->AddComponent<Recorder>();
    auto* second = SceneObject::Create("B")->AddComponent<Recorder>();
    first->recordFrames = second->recordFrames = false;
    // B is queued while A is being destroyed. A single Step must deal with both, so the pass has
    // to pick up requests that arrive while it runs.
    first->hook = [second](Recorder&, const std::string& what) {
        if (what == "OnDestroy")
            engine::Destroy(second->GetSceneObject());
    };
    Ref<Recorder> secondRef = second;
    engine::Destroy(first->GetSceneObject());
    PlayerLoop::Step(0.1f);
    EXPECT_FALSE(secondRef);
}

// An asset that reads a field set by its own constructor in OnEnable: enabling from a base
// constructor would miss both the field and the override.
class CounterAsset : public engine::DataAsset {
  public:
    CounterAsset() : m_Start(7) {}
    int m_Start;
    // Stays at -1 until OnEnable runs, so a reading of 7 proves that the constructor had finished
    // by then.
    int enabledWith = -1;

  protected:
    void OnEnable() override {
        enabledWith = m_Start;
        Journal().push_back(Name() + ".OnEnable");
    }
    void OnDisable() override { Journal().push_back(Name() + ".OnDisable"); }
    void OnDestroy() override { Journal().push_back(Name() + ".OnDestroy"); }
};

TEST_F(Lifecycle, DataAssetIsEnabledAfterConstructionAndReleasedOnDestroyOrReset) {
    auto* asset = engine::DataAsset::Create<CounterAsset>("Coins");
    EXPECT_EQ(asset->enabledWith, 7);
    EXPECT_TRUE(asset->IsEnabled());
    Ref<CounterAsset> ref = asset;

    auto* kept = engine::DataAsset::Create<CounterAsset>("Kept");
    Ref<CounterAsset> keptRef = kept;
    // As with scene objects, the asset stays alive until the end of the next frame.
    engine::Destroy(asset);
    EXPECT_TRUE(ref);
    PlayerLoop::Step(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(keptRef);

    // "Kept" was never destroyed by hand, so its OnDisable and OnDestroy can only come from the
    // reset.
    engine::ResetEngine();
    EXPECT_FALSE(keptRef);
    EXPECT_EQ(Journal(), (Lines{"Coins.OnEnable", "Kept.OnEnable", "Coins.OnDisable",
                                "Coins.OnDestroy", "Kept.OnDisable", "Kept.OnDestroy"}));
}

TEST_F(Lifecycle, AssetsSurviveSceneLoads) {
    engine::SceneManager::RegisterScene("Level", [] {});
    Ref<CounterAsset> asset = engine::DataAsset::Create<CounterAsset>("Coins");
    engine::SceneManager::LoadScene("Level");
    Frames(2);
    EXPECT_TRUE(asset);
}

TEST_F(Lifecycle, ResetRunsShutdownCallbacksOfLiveObjects) {
    auto* recorder = SceneObject::Create("A")->AddComponent<Recorder>();
    recorder->recordFrames = false;
    Ref<Recorder> ref = recorder;
    // No Destroy and no frame comes before this: the reset itself disables and destroys the live
    // object, in that order.
    engine::ResetEngine();
    EXPECT_FALSE(ref);
    EXPECT_EQ(Journal(), (Lines{"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().RootCount(), 0);
    EXPECT_EQ(engine::Time::FrameCount(), 0);
}

}  // namespace
}  // namespace engine_test
