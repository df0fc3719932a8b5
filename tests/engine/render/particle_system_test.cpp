/*
 * Steps particle systems through fixed frames and checks their state, particle count and playback
 * time after each command. The helper builds a system that stays stopped until told to play, so a
 * test controls the first emitting frame and can count particles exactly. Further tests cover
 * commands passed down the hierarchy, automatic play on activation, finite durations, the particle
 * cap and emission rates that can't be used.
 */
#include "engine/render/particle_system.h"

#include <limits>

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

using engine::ParticleSystem;
using engine::SceneObject;

// Frames of 0.1 s: a rate of 10 emits one particle per frame; a lifetime of 0.25 s keeps each
// for three frames.
class ParticleTest : public EngineTest {
  protected:
    // The object is inactive while the component is added and configured, because activation is
    // what triggers automatic play. Adding it to an active object would start it before
    // m_PlayOnAwake could be cleared.
    static ParticleSystem* MakeSystem(const char* name, engine::Transform* parent = nullptr) {
        SceneObject* object = SceneObject::Create(name);
        if (parent)
            object->GetTransform()->SetParent(parent);
        object->SetActive(false);
        auto* system = object->AddComponent<ParticleSystem>();
        system->m_PlayOnAwake = false;
        system->m_EmissionRate = 10;
        system->m_StartLifetime = 0.25f;
        object->SetActive(true);
        return system;
    }
    // Names the state as text, so that a failure reads clearly and the states of several systems
    // can be joined and compared at once.
    static std::string StateOf(const ParticleSystem* system) {
        return system->IsPlaying() ? "playing" : system->IsPaused() ? "paused" : "stopped";
    }
};

TEST_F(ParticleTest, PlayEmitsPauseFreezesStopEndsEmissionAndParticlesAgeOut) {
    ParticleSystem* system = MakeSystem("Sparks");
    EXPECT_EQ(StateOf(system), "stopped");
    Frames(2);
    EXPECT_EQ(system->ParticleCount(), 0);

    system->Play();
    Frames(2);
    EXPECT_EQ(StateOf(system), "playing");
    EXPECT_EQ(system->ParticleCount(), 2);
    Frames(3);
    EXPECT_EQ(system->ParticleCount(), 3);  // one born, one gone each frame

    system->Pause();
    Frames(5);
    EXPECT_EQ(StateOf(system), "paused");
    EXPECT_EQ(system->ParticleCount(), 3);
    // Five frames were played before the pause and five during it; only the first five count,
    // giving 0.5 s.
    EXPECT_NEAR(system->PlaybackTime(), 0.5f, 1e-4f);

    system->Play();  // resumes where it was
    Frames(1);
    EXPECT_NEAR(system->PlaybackTime(), 0.6f, 1e-4f);

    system->Stop();
    EXPECT_EQ(StateOf(system), "stopped");
    // Those alive were born in the last three played frames. The oldest goes in the next frame and
    // the other two in the two after it.
    EXPECT_EQ(system->ParticleCount(), 3);  // the living ones stay...
    Frames(1);
    EXPECT_EQ(system->ParticleCount(), 2);  // ...and age out
    Frames(2);
    EXPECT_EQ(system->ParticleCount(), 0);

    system->Play();  // afresh
    EXPECT_EQ(system->PlaybackTime(), 0);
    Frames(2);
    // The first argument includes child systems; the second removes living particles at once
    // instead of letting them age out.
    system->Stop(true, true);
    EXPECT_EQ(system->ParticleCount(), 0);
}

TEST_F(ParticleTest, PauseOfAStoppedSystemKeepsItStopped) {
    ParticleSystem* system = MakeSystem("Sparks");
    system->Pause();
    EXPECT_EQ(StateOf(system), "stopped");
}

TEST_F(ParticleTest, CommandsReachChildSystemsOnlyWithChildren) {
    ParticleSystem* parent = MakeSystem("Parent");
    ParticleSystem* child = MakeSystem("Child", parent->GetTransform());
    ParticleSystem* grandchild = MakeSystem("Grandchild", child->GetTransform());
    grandchild->GetSceneObject()->SetActive(false);  // inactive ones are commanded too

    parent->Play(false);
    EXPECT_EQ(StateOf(parent) + StateOf(child) + StateOf(grandchild), "playingstoppedstopped");
    // The parent is already playing, yet the command must still reach the systems below it. The
    // same holds for the second Pause further down.
    parent->Play();
    EXPECT_EQ(StateOf(child) + StateOf(grandchild), "playingplaying");
    Frames(2);
    parent->Pause(false);
    EXPECT_EQ(StateOf(parent) + StateOf(child), "pausedplaying");
    parent->Pause();
    EXPECT_EQ(StateOf(child), "paused");
    child->Stop(false, true);
    // Stopping the child alone leaves the grandchild paused, which also shows that the earlier
    // Pause reached it while inactive.
    EXPECT_EQ(StateOf(parent) + StateOf(child) + StateOf(grandchild), "pausedstoppedpaused");
    EXPECT_EQ(child->ParticleCount(), 0);
    EXPECT_EQ(parent->ParticleCount(), 2);
    parent->Stop(true, true);
    EXPECT_EQ(StateOf(parent) + StateOf(child) + StateOf(grandchild), "stoppedstoppedstopped");
    EXPECT_EQ(parent->ParticleCount(), 0);
}

TEST_F(ParticleTest, PlayOnAwakePlaysOnEachActivationAndDeactivationClears) {
    SceneObject* object = SceneObject::Create("Warning");
    // Inactive during setup, so the rate is in place before the first activation starts emission.
    // m_PlayOnAwake keeps its default here, which the checks below show to be on.
    object->SetActive(false);
    auto* system = object->AddComponent<ParticleSystem>();
    system->m_EmissionRate = 10;
    EXPECT_EQ(StateOf(system), "stopped");
    object->SetActive(true);
    EXPECT_EQ(StateOf(system), "playing");
    Frames(2);
    object->SetActive(false);
    EXPECT_EQ(StateOf(system), "stopped");
    EXPECT_EQ(system->ParticleCount(), 0);
    object->SetActive(true);
    EXPECT_EQ(StateOf(system), "playing");
    // Activation starts a new run; the 0.2 s played before deactivation are not carried over.
    EXPECT_EQ(system->PlaybackTime(), 0);
}

TEST_F(ParticleTest, ANonLoopingSystemEmitsForItsDurationAndStopsWhenEmpty) {
    ParticleSystem* system = MakeSystem("Burst");
    system->m_Looping = false;
    system->m_Duration = 0.25f;
    system->Play();
    Frames(2);
    EXPECT_TRUE(system->IsEmitting());
    Frames(1);  // half a frame of emission left: half a particle, so none
    EXPECT_FALSE(system->IsEmitting());
    EXPECT_EQ(system->ParticleCount(), 2);
    // Emission has ended, but the system counts as playing while particles live. The two were born
    // in frames 1 and 2 and are gone by frame 5, within the three frames that follow.
    EXPECT_EQ(StateOf(system), "playing");
    Frames(3);
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_EQ(StateOf(system), "stopped");
}

TEST_F(ParticleTest, TheCapLimitsLivingParticles) {
    ParticleSystem* system = MakeSystem("Dense");
    system->m_EmissionRate = 1000;
    system->m_MaxParticles = 150;
    system->Play();
    Frames(1);
    // 1000 per second over 0.1 s is 100 particles. The second frame would make 200, as none has
    // expired yet, so the cap admits only 50 more.
    EXPECT_EQ(system->ParticleCount(), 100);
    Frames(1);
    EXPECT_EQ(system->ParticleCount(), 150);
}

TEST_F(ParticleTest, UnusableSettingsEmitNothingAndAreReportedOnce) {
    // NaN needs its own case because every ordered comparison with it is false, so a test for
    // negative values alone would let it through.
    const float bad[] = {-1.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    for (float value : bad) {
        SCOPED_TRACE(value);
        // Systems from earlier rounds are still in the scene. Clearing the log leaves room for one
        // new entry, so the count below would also catch an old system reporting again.
        m_Log.Clear();
        ParticleSystem* system = MakeSystem("Broken");
        system->m_EmissionRate = value;
        system->Play();
        Frames(3);
        EXPECT_EQ(system->ParticleCount(), 0);
        // An assertion rather than an expectation, since the lines below index the first entry.
        ASSERT_EQ(m_Log.Entries().size(), 1u);
        EXPECT_EQ(m_Log.Entries()[0].level, engine::LogLevel::Error);
        EXPECT_NE(m_Log.Entries()[0].message.find("the emission rate"), std::string::npos);
    }
}

}  // namespace
}  // namespace engine_test
