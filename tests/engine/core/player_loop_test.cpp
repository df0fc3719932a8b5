/*
 * Drives the engine frame by frame and checks how the player loop divides time into physics steps,
 * advances its clocks and calls registered systems. The tests set the time values, create
 * components, run frames of a chosen length and compare step counts, clock readings or the order
 * of lines in the journal. Those settings, clocks and systems are shared by the whole engine, so a
 * test that registers something pointing at its own locals removes it before returning.
 */
#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

using engine::PlayerLoop;
using engine::SceneObject;
using engine::Time;

// Records what the clock reports from inside a physics step, where DeltaTime is the fixed length
// and not the length of the frame.
struct PhysicsCounter : engine::Behaviour {
    int steps = 0;
    float lastDelta = 0;
    float lastTime = 0;
    void FixedUpdate() override {
        ++steps;
        lastDelta = Time::DeltaTime();
        lastTime = Time::GameTime();
    }
};

class Loop : public EngineTest {};

// One row: frame and fixed are in seconds, frames is how many frames run, and expectedSteps is the
// total over all of them.
struct StepCase {
    const char* name;
    float frame;
    float fixed;
    float scale;
    int frames;
    int expectedSteps;
};

TEST_F(Loop, PhysicsStepsFollowScaledTime) {
    // Without a limit, the count is frames * frame * scale / fixed. For half speed that is 10 *
    // 0.1 * 0.5 / 0.02 = 25. The two capped rows fall far below it: one frame of 1 s would give 50
    // steps but gives 16, and a scale of 100 would give 1000 but gives 34.
    const std::vector<StepCase> cases = {
        {"one per frame", 0.02f, 0.02f, 1, 10, 10},
        {"sixty frames per second", 1.0f / 60, 0.02f, 1, 60, 50},
        {"several per frame", 0.1f, 0.02f, 1, 10, 50},
        {"half speed", 0.1f, 0.02f, 0.5f, 10, 25},
        {"double speed", 0.1f, 0.02f, 2, 10, 100},
        {"stopped clock", 0.1f, 0.02f, 0, 10, 0},
        {"long frame is cut to the maximum", 1.0f, 0.02f, 1, 1, 16},
        {"high scale is capped per frame", 0.1f, 0.02f, 100, 2, 34},
        {"thirty frames, other fixed length", 1.0f / 30, 0.01f, 1, 30, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected counts are totals from time zero, so no time or objects may carry over from
        // the previous row.
        engine::ResetEngine();
        Time::SetFixedDeltaTime(c.fixed);
        Time::SetTimeScale(c.scale);
        auto* counter = SceneObject::Create("C")->AddComponent<PhysicsCounter>();
        Frames(c.frames, c.frame);
        EXPECT_EQ(counter->steps, c.expectedSteps);
        // Without a step the recorded values keep their initial zeros and have nothing to be
        // compared with.
        if (c.expectedSteps > 0) {
            EXPECT_FLOAT_EQ(counter->lastDelta, c.fixed);
            EXPECT_NEAR(counter->lastTime, Time::FixedTime(), 1e-6);
        }
    }
}

TEST_F(Loop, ClocksAdvanceByScaledAndRealTime) {
    Frames(3, 0.1f);
    EXPECT_EQ(Time::FrameCount(), 3);
    EXPECT_NEAR(Time::GameTime(), 0.3f, 1e-6);
    EXPECT_NEAR(Time::UnscaledTime(), 0.3f, 1e-6);
    // A scale of zero stops game time at 0.3 s, while two more frames of 0.1 s bring the unscaled
    // clock to 0.5 s.
    Time::SetTimeScale(0);
    Frames(2, 0.1f);
    EXPECT_NEAR(Time::GameTime(), 0.3f, 1e-6);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0);
    EXPECT_NEAR(Time::UnscaledTime(), 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 0.5f, 1e-6);

    double now = 42.0;
    PlayerLoop::SetRealtimeClock([&now] { return now; });
    EXPECT_FLOAT_EQ(Time::RealtimeSinceStartup(), 42.0f);
    // The clock function refers to the local variable now, so it must be taken out before this
    // test returns. Passing null brings back the time summed from the frames.
    PlayerLoop::SetRealtimeClock(nullptr);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 0.5f, 1e-6);
}

TEST_F(Loop, BadTimeSettingsAreRefused) {
    EXPECT_THROW(PlayerLoop::Step(-0.1f), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(PlayerLoop::Step(std::nanf("")), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(Time::SetTimeScale(-1), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(Time::SetFixedDeltaTime(0), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(Time::SetMaximumDeltaTime(-1), engine::ArgumentOutOfRangeException);
    // The refused calls left nothing behind: no frame was counted, and the scale and fixed length
    // still have their defaults.
    EXPECT_EQ(Time::FrameCount(), 0);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
}

TEST_F(Loop, PhysicsSystemsRunAfterFixedUpdateAndBeforePhysicsWaits) {
    struct Probe : Recorder {
        engine::Routine AfterPhysics() {
            co_await engine::WaitForFixedUpdate();
            Note("after physics");
        }
    };
    struct System {
        void Physics() { Journal().push_back("physics"); }
        void Tweens() {
            Journal().push_back(engine::IsAlive(doomed) ? "tweens: doomed alive" : "tweens: gone");
        }
        engine::Object* doomed = nullptr;
    } system;
    auto* probe = SceneObject::Create("P")->AddComponent<Probe>();
    // Keeps the probe's per-frame lines out of the journal, so the order of the remaining lines
    // can be compared exactly.
    probe->recordFrames = false;
    SceneObject* doomed = SceneObject::Create("Doomed");
    system.doomed = doomed;
    PlayerLoop::AddSystem(engine::PlayerLoopSlot::FixedStep,
                          engine::Bind<&System::Physics>(&system));
    PlayerLoop::AddSystem(engine::PlayerLoopSlot::AfterLateUpdate,
                          engine::Bind<&System::Tweens>(&system));
    probe->StartRoutine(probe->AfterPhysics());
    // Destroy takes effect late in the frame: the system that runs after LateUpdate still finds
    // the object alive.
    engine::Destroy(doomed);
    Journal().clear();
    PlayerLoop::Step(0.02f);
    // Removal works with a newly made binding, since it is matched by its method and object.
    // Without it the loop would keep calling into a local that no longer exists.
    PlayerLoop::RemoveSystem(engine::PlayerLoopSlot::FixedStep,
                             engine::Bind<&System::Physics>(&system));
    PlayerLoop::RemoveSystem(engine::PlayerLoopSlot::AfterLateUpdate,
                             engine::Bind<&System::Tweens>(&system));
    EXPECT_EQ(Journal(), (Lines{"P.Start", "physics", "P.after physics", "tweens: doomed alive"}));
    Journal().clear();
    PlayerLoop::Step(0.02f);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(Loop, ThrowingSystemIsLoggedAndTheFrameGoesOn) {
    struct System {
        void Run() { throw std::runtime_error("system failed"); }
    } system;
    auto* recorder = SceneObject::Create("R")->AddComponent<Recorder>();
    recorder->recordFrames = true;
    PlayerLoop::AddSystem(engine::PlayerLoopSlot::AfterLateUpdate,
                          engine::Bind<&System::Run>(&system));
    PlayerLoop::Step(0.001f);
    PlayerLoop::RemoveSystem(engine::PlayerLoopSlot::AfterLateUpdate,
                             engine::Bind<&System::Run>(&system));
    // The text has the same form as a logged exception, but it arrives at the Error level.
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error), (Lines{"std.runtime_error: system failed"}));
    EXPECT_EQ(Journal().back(), "R.LateUpdate");
}

}  // namespace
}  // namespace engine_test
