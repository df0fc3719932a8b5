/*
 * Checks when routines run, what resumes them and what ends them. Host offers small coroutines
 * that write lines such as "step1@1" to the journal, where the number after the sign is the frame.
 * StartRoutine runs a routine up to its first wait, and Frames or PlayerLoop::Step then carries it
 * onward. Guard objects inside some routines show whether a coroutine frame has been freed, and
 * the fixture checks that none is left after the engine is reset.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "engine/core/routine.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

using engine::PlayerLoop;
using engine::Routine;
using engine::RoutineHandle;
using engine::SceneObject;
using engine::Time;

// Counts its live instances, to see that a stopped routine's frame (and its locals) are gone.
struct Guard {
    static inline int alive = 0;
    Guard() { ++alive; }
    ~Guard() { --alive; }
    // A copy would be counted down on destruction without having been counted up, so copying is
    // ruled out.
    Guard(const Guard&) = delete;
};

class Host : public engine::Behaviour {
  public:
    // Set by the test from the result of StartRoutine, so it is still empty while the first
    // segment runs. StopsItself therefore uses it only after its first wait.
    RoutineHandle self;

    void Note(const std::string& what) {
        Journal().push_back(what + "@" + std::to_string(Time::FrameCount()));
    }

    // With a start on frame 0, step i is noted on frame i and the end on frame count. A count of
    // zero reaches the end without waiting at all.
    Routine Steps(int count) {
        Guard guard;
        for (int i = 0; i < count; ++i) {
            Note("step" + std::to_string(i));
            co_await engine::NextFrame();
        }
        Note("end");
    }
    Routine Scaled(float seconds) {
        co_await engine::WaitForSeconds(seconds);
        Note("scaled");
    }
    Routine Real(float seconds) {
        co_await engine::WaitForSecondsRealtime(seconds);
        Note("real");
    }
    Routine Physics() {
        co_await engine::WaitForFixedUpdate();
        // Writes no frame number, because what matters is whether the code resumes inside a
        // physics step.
        Journal().push_back(Time::InFixedTimeStep() ? "physics in step" : "physics outside step");
    }
    // Takes a pointer so that the test can change the flag between frames; the flag must outlive
    // the routine.
    Routine Until(const bool* flag) {
        co_await engine::WaitUntil([flag] { return *flag; });
        Note("until");
    }
    // Holds no guard of its own, so the only live guard it accounts for is the one in its child.
    Routine Parent(int childSteps) {
        Note("parent start");
        co_await Steps(childSteps);
        Note("parent end");
    }
    Routine AwaitHandle(RoutineHandle handle) {
        co_await handle;
        Note("awaited");
    }
    Routine StopsItself() {
        Note("first");
        co_await engine::NextFrame();
        StopRoutine(self);
        Note("after stop");
        co_await engine::NextFrame();
        Note("never");
    }
    Routine Throws() {
        Guard guard;
        Note("before");
        co_await engine::NextFrame();
        throw engine::InvalidOperationException("boom");
    }
    // Has no way out by itself, so it ends only when something else stops it, and its guard then
    // shows whether the frame was released.
    Routine Forever() {
        Guard guard;
        for (;;) {
            Note("tick");
            co_await engine::NextFrame();
        }
    }
};

class Routines : public EngineTest {
  protected:
    // The base set-up comes first, so that the host is created in the engine state that the test
    // will use.
    void SetUp() override {
        EngineTest::SetUp();
        Guard::alive = 0;
        m_Host = SceneObject::Create("Host")->AddComponent<Host>();
    }
    // The base tear-down must come first: routines still suspended at the end of a test are freed
    // by it, and only then should the guard count be zero.
    void TearDown() override {
        EngineTest::TearDown();
        EXPECT_EQ(Guard::alive, 0) << "a routine frame outlived the reset";
    }
    Host* m_Host = nullptr;
};

TEST_F(Routines, FirstSegmentRunsInsideStartAndLaterOnesOnLaterFrames) {
    RoutineHandle handle = m_Host->StartRoutine(m_Host->Steps(2));
    EXPECT_EQ(Journal(), (Lines{"step0@0"}));
    EXPECT_TRUE(handle.IsRunning());
    Frames(3);
    EXPECT_EQ(Journal(), (Lines{"step0@0", "step1@1", "end@2"}));
    EXPECT_FALSE(handle.IsRunning());
    // A handle converts to true when it refers to a routine, even a finished one; IsRunning is the
    // check for progress.
    EXPECT_TRUE(static_cast<bool>(handle));
    EXPECT_EQ(Guard::alive, 0);
}

TEST_F(Routines, RoutineEndingInItsFirstSegmentIsNotRunningWhenStartReturns) {
    RoutineHandle handle = m_Host->StartRoutine(m_Host->Steps(0));
    EXPECT_EQ(Journal(), (Lines{"end@0"}));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(static_cast<bool>(handle));
}

struct WaitCase {
    const char* name;
    float timeScale;
    // Picks which Host coroutine to make; the row's seconds are passed to it when it is called.
    Routine (Host::*make)(float);
    float seconds;
    Lines expected;  // with frames of 0.1 s, 5 frames
};

TEST_F(Routines, TimedWaitsFollowTheirClock) {
    // A wait ends on the first frame whose clock has reached the target. For 0.25 s at full speed
    // that is frame 3, at 0.3 s. At half speed the clock gains 0.05 s a frame and gets there on
    // frame 5. The stopped game clock never arrives, while the real one is unaffected.
    const std::vector<WaitCase> cases = {
        {"scaled", 1.0f, &Host::Scaled, 0.25f, {"scaled@3"}},
        {"scaled, zero seconds: next frame", 1.0f, &Host::Scaled, 0.0f, {"scaled@1"}},
        {"scaled, half speed", 0.5f, &Host::Scaled, 0.25f, {"scaled@5"}},
        {"scaled, stopped clock", 0.0f, &Host::Scaled, 0.25f, {}},
        {"real", 1.0f, &Host::Real, 0.25f, {"real@3"}},
        {"real, stopped clock", 0.0f, &Host::Real, 0.25f, {"real@3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetEngine();
        Journal().clear();
        Time::SetTimeScale(c.timeScale);
        auto* host = SceneObject::Create("Host")->AddComponent<Host>();
        // Calling through the member pointer only creates the routine; nothing in it runs until
        // StartRoutine receives it.
        host->StartRoutine((host->*c.make)(c.seconds));
        Frames(5);
        EXPECT_EQ(Journal(), c.expected);
    }
}

TEST_F(Routines, PhysicsWaitResumesInsideTheNextPhysicsStep) {
    m_Host->StartRoutine(m_Host->Physics());
    PlayerLoop::Step(0.01f);  // no physics step due yet
    EXPECT_TRUE(Journal().empty());
    // The two steps of 0.01 s add up to the default fixed length of 0.02 s, so the first physics
    // step falls due here.
    PlayerLoop::Step(0.01f);
    EXPECT_EQ(Journal(), (Lines{"physics in step"}));
}

// Starts one routine from one frame callback, the first time it runs; notes its Update and
// LateUpdate so the journal shows the phase in which the routine resumes.
class CallbackStarter : public engine::Behaviour {
  public:
    enum class From { Start, Update, FixedUpdate };
    From from = From::Start;

  protected:
    void Start() override { Begin(From::Start); }
    void FixedUpdate() override { Begin(From::FixedUpdate); }
    void Update() override {
        Note("update");
        Begin(From::Update);
    }
    void LateUpdate() override { Note("late"); }

  private:
    bool m_Started = false;
    static void Note(const std::string& what) {
        Journal().push_back(what + "@" + std::to_string(Time::FrameCount()));
    }
    // Each callback reports where it is, and only the chosen one starts the routine. The flag
    // keeps later frames from starting another one.
    void Begin(From where) {
        if (where != from || m_Started)
            return;
        m_Started = true;
        StartRoutine(Waits());
    }
    Routine Waits() {
        Note("begun");
        co_await engine::NextFrame();
        Note("resumed");
    }
};

TEST_F(Routines, ANextFrameWaitBegunInAFrameCallbackResumesInTheNextFramesRoutinePhase) {
    struct Case {
        const char* name;
        CallbackStarter::From from;
        Lines expected;
    };
    // The start differs, but the resume does not: even when the routine begins before Update on
    // frame 1, it waits until frame 2 and comes back between Update and LateUpdate.
    const Case cases[] = {
        {"start",
         CallbackStarter::From::Start,
         {"begun@1", "update@1", "late@1", "update@2", "resumed@2", "late@2"}},
        {"physics step",
         CallbackStarter::From::FixedUpdate,
         {"begun@1", "update@1", "late@1", "update@2", "resumed@2", "late@2"}},
        {"update",
         CallbackStarter::From::Update,
         {"update@1", "begun@1", "late@1", "update@2", "resumed@2", "late@2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A full tear-down and set-up between rows restarts the frame count and the journal. The
        // calls stay paired, since the framework itself does the first set-up and the last
        // tear-down.
        TearDown();
        SetUp();
        auto* starter = SceneObject::Create("Starter")->AddComponent<CallbackStarter>();
        starter->from = c.from;
        Frames(2);
        EXPECT_EQ(Journal(), c.expected);
    }
}

TEST_F(Routines, ConditionWaitIsPolledFromTheNextFrame) {
    bool flag = true;
    m_Host->StartRoutine(m_Host->Until(&flag));
    // The flag is already true, yet the routine still waits: the condition is not allowed to
    // complete the wait within the starting call.
    EXPECT_TRUE(Journal().empty());
    Frames(1);
    EXPECT_EQ(Journal(), (Lines{"until@1"}));

    Journal().clear();
    flag = false;
    m_Host->StartRoutine(m_Host->Until(&flag));
    Frames(2);
    flag = true;
    Frames(1);
    // The second wait starts on frame 1, stays blocked through frames 2 and 3, and passes on frame
    // 4, the first one run after the flag changes.
    EXPECT_EQ(Journal(), (Lines{"until@4"}));
}

TEST_F(Routines, NestedRoutineRunsAtOnceAndTheParentResumesWhenItEnds) {
    RoutineHandle parent = m_Host->StartRoutine(m_Host->Parent(2));
    EXPECT_EQ(Journal(), (Lines{"parent start@0", "step0@0"}));
    Frames(3);
    // When the child ends on a later frame, the parent continues in that same frame, without
    // losing one.
    EXPECT_EQ(Journal(), (Lines{"parent start@0", "step0@0", "step1@1", "end@2", "parent end@2"}));
    EXPECT_FALSE(parent.IsRunning());
}

TEST_F(Routines, NestedRoutineThatEndsAtOnceStillResumesTheParentNextFrame) {
    m_Host->StartRoutine(m_Host->Parent(0));
    EXPECT_EQ(Journal(), (Lines{"parent start@0", "end@0"}));
    Frames(1);
    // Here the child ends inside the starting call, and the parent still gives up one frame, so
    // its end moves from 0 to 1.
    EXPECT_EQ(Journal(), (Lines{"parent start@0", "end@0", "parent end@1"}));
}

TEST_F(Routines, AwaitingAHandleWaitsForThatRoutine) {
    auto* other = SceneObject::Create("Other")->AddComponent<Host>();
    RoutineHandle steps = other->StartRoutine(other->Steps(2));
    m_Host->StartRoutine(m_Host->AwaitHandle(steps));
    Frames(3);
    // The waiting routine belongs to another host, and it resumes in the same frame in which the
    // awaited one ends.
    EXPECT_EQ(Journal(), (Lines{"step0@0", "step1@1", "end@2", "awaited@2"}));
}

TEST_F(Routines, StopByHandleEndsTheRoutineAndFreesItsFrame) {
    RoutineHandle handle = m_Host->StartRoutine(m_Host->Forever());
    Frames(1);
    m_Host->StopRoutine(handle);
    EXPECT_FALSE(handle.IsRunning());
    // The frame is freed within the stop call itself, before any further frame has run.
    EXPECT_EQ(Guard::alive, 0);
    Frames(2);
    EXPECT_EQ(Journal(), (Lines{"tick@0", "tick@1"}));
    m_Host->StopRoutine(handle);  // again: nothing
    // An empty handle is accepted and ignored.
    m_Host->StopRoutine(RoutineHandle());
}

TEST_F(Routines, StopFromInsideEndsAtTheNextWait) {
    m_Host->self = m_Host->StartRoutine(m_Host->StopsItself());
    Frames(3);
    // A running routine cannot be cut off in the middle of a segment, so the line after the stop
    // is still written; the next wait is the point from which it does not return.
    EXPECT_EQ(Journal(), (Lines{"first@0", "after stop@1"}));
    EXPECT_FALSE(m_Host->self.IsRunning());
}

TEST_F(Routines, StopAllRoutinesEndsEveryRoutineOfTheHost) {
    RoutineHandle a = m_Host->StartRoutine(m_Host->Forever());
    RoutineHandle b = m_Host->StartRoutine(m_Host->Steps(5));
    m_Host->StopAllRoutines();
    EXPECT_FALSE(a.IsRunning());
    EXPECT_FALSE(b.IsRunning());
    EXPECT_EQ(Guard::alive, 0);
}

TEST_F(Routines, DeactivationAndDestructionStopRoutinesButDisablingDoesNot) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*act)(Host*);
        bool keepsRunning;
    };
    const std::vector<Case> cases = {
        {"component disabled", [](Host* h) { h->SetEnabled(false); }, true},
        {"object deactivated", [](Host* h) { h->GetSceneObject()->SetActive(false); }, false},
        {"parent deactivated",
         [](Host* h) {
             SceneObject* parent = SceneObject::Create("Parent");
             h->GetTransform()->SetParent(parent->GetTransform());
             parent->SetActive(false);
         },
         false},
        {"object destroyed", [](Host* h) { engine::Destroy(h->GetSceneObject()); }, false},
        {"component destroyed", [](Host* h) { engine::Destroy(h); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetEngine();
        Guard::alive = 0;
        auto* host = SceneObject::Create("Host")->AddComponent<Host>();
        RoutineHandle handle = host->StartRoutine(host->Forever());
        c.act(host);
        // One frame is run before checking, since destruction requested with Destroy is carried
        // out during the frame and not in the call.
        Frames(1);
        EXPECT_EQ(handle.IsRunning(), c.keepsRunning);
        EXPECT_EQ(Guard::alive, c.keepsRunning ? 1 : 0);
    }
}

TEST_F(Routines, ReactivationDoesNotRestartAStoppedRoutine) {
    RoutineHandle handle = m_Host->StartRoutine(m_Host->Forever());
    m_Host->GetSceneObject()->SetActive(false);
    m_Host->GetSceneObject()->SetActive(true);
    Frames(2);
    EXPECT_FALSE(handle.IsRunning());
    // Only the tick from the start remains. Deactivation ended the routine for good, so becoming
    // active again finds nothing to resume.
    EXPECT_EQ(Journal(), (Lines{"tick@0"}));
}

TEST_F(Routines, StartingOnAnInactiveObjectLogsAnErrorAndRunsNothing) {
    m_Host->GetSceneObject()->SetActive(false);
    // The routine object is created before the start is refused, so its unused frame has to be
    // freed as well.
    RoutineHandle handle = m_Host->StartRoutine(m_Host->Steps(1));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(Guard::alive, 0);
}

TEST_F(Routines, ThrowingStepIsLoggedAndEndsOnlyThatRoutine) {
    RoutineHandle thrower = m_Host->StartRoutine(m_Host->Throws());
    RoutineHandle other = m_Host->StartRoutine(m_Host->Forever());
    Frames(2);
    EXPECT_FALSE(thrower.IsRunning());
    EXPECT_TRUE(other.IsRunning());
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
              (Lines{"engine.InvalidOperationException: boom"}));
    // The error carries the host as its context, which ties the message to the component that
    // started the routine.
    EXPECT_EQ(m_Log.Entries().front().context.Get(), m_Host);
    EXPECT_EQ(Guard::alive, 1);  // only Forever's
}

TEST_F(Routines, SuspendedRoutinesAreFreedByTheReset) {
    m_Host->StartRoutine(m_Host->Forever());
    m_Host->StartRoutine(m_Host->Parent(3));
    // One guard belongs to Forever and the other to the Steps child that Parent is waiting for, so
    // the reset has to free nested frames too.
    EXPECT_EQ(Guard::alive, 2);
    engine::ResetEngine();
    EXPECT_EQ(Guard::alive, 0);
}

TEST_F(Routines, UnstartedRoutineFreesItsFrame) {
    { Routine unused = m_Host->Forever(); }
    EXPECT_EQ(Guard::alive, 0);  // never ran: not even the guard was made
    EXPECT_TRUE(Journal().empty());
}

}  // namespace
}  // namespace engine_test
