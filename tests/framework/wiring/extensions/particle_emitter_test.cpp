// Particle systems played, paused and stopped from wired buttons, with and without their child
// systems.
#include "framework/wiring/extensions/particle_emitter.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "tests/framework/wiring/extensions/extensions_test_support.h"

namespace extensions_test {
namespace {

using Extensions::ParticleEmitter;

// Drives a spark system and its smoke child through play, pause and stop from wired buttons, and
// checks the state and particle count of each after every press. Systems are built with their
// objects inactive, so that playing on awake is already off when they come alive and only the
// emitter can start them. The steps build on each other: the pause and stop checks compare with
// the count taken after playing.
engine::ParticleSystem* MakeSystem(const std::string& name, engine::SceneObject* parent) {
    auto* object = engine::SceneObject::Create(name);
    if (parent != nullptr)
        object->GetTransform()->SetParent(parent->GetTransform());
    object->SetActive(false);
    auto* system = object->AddComponent<engine::ParticleSystem>();
    system->m_PlayOnAwake = false;
    system->m_EmissionRate = 4;
    object->SetActive(true);
    return system;
}

struct EmitterCase {
    const char* name;
    bool affectChildren;
    bool clearOnStop;
};

// A spark system with a smoke child; the emitter lists the spark system and an unset entry.
class ParticleEmitterTest : public ExtensionsTest,
                            public ::testing::WithParamInterface<EmitterCase> {};

TEST_P(ParticleEmitterTest, PlaysPausesAndStopsItsSystems) {
    const EmitterCase& c = GetParam();
    engine::ParticleSystem* sparks = MakeSystem("Sparks", nullptr);
    engine::ParticleSystem* smoke = MakeSystem("Smoke", sparks->GetSceneObject());
    auto* emitter = Author<ParticleEmitter>("Emitter", [&](ParticleEmitter& e) {
        // The null entry must be passed over; the log is checked for it at the end.
        e.m_Particles = {sparks, nullptr};
        e.m_AffectChildrenParticles = c.affectChildren;
        e.m_ClearParticlesOnStop = c.clearOnStop;
    });
    auto* play = Make<Publisher>("Play");
    auto* pause = Make<Publisher>("Pause");
    auto* stop = Make<Publisher>("Stop");
    Wire({Link(play, kOnPing, emitter, 0), Link(pause, kOnPing, emitter, 1),
          Link(stop, kOnPing, emitter, 2)});

    play->OnPing.Invoke();
    EXPECT_TRUE(sparks->IsPlaying());
    EXPECT_EQ(smoke->IsPlaying(), c.affectChildren);
    // Four steps of a quarter second at a rate of 4 per second leave time for about four
    // particles. The test asks only for more than none.
    Frames(4, 0.25f);
    const int living = sparks->ParticleCount();
    EXPECT_GT(living, 0);

    pause->OnPing.Invoke();
    EXPECT_TRUE(sparks->IsPaused());
    EXPECT_EQ(smoke->IsPaused(), c.affectChildren);
    Frames(2, 0.25f);
    // Half a second has gone by, and a paused system neither emits nor loses particles.
    EXPECT_EQ(sparks->ParticleCount(), living);

    stop->OnPing.Invoke();
    EXPECT_TRUE(sparks->IsStopped());
    // Holds in every case: without the children setting, smoke was never started.
    EXPECT_TRUE(smoke->IsStopped());
    // No frame runs between the stop and this check, so particles that are not cleared are all
    // still there.
    EXPECT_EQ(sparks->ParticleCount(), c.clearOnStop ? 0 : living);
    // Alone, smoke has no particles whatever the clear setting is, so comparing its count with
    // that setting would fail when nothing is cleared.
    if (c.affectChildren) {
        EXPECT_EQ(smoke->ParticleCount() == 0, c.clearOnStop);
    }
    EXPECT_TRUE(m_Log.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Settings, ParticleEmitterTest,
                         ::testing::Values(EmitterCase{"WithChildren", true, false},
                                           EmitterCase{"WithChildrenClearing", true, true},
                                           EmitterCase{"Alone", false, false},
                                           EmitterCase{"AloneClearing", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace extensions_test
