/*
 * Runs the two sound actions by direct calls and through their published action lists, then checks
 * which audio source sounds, with which clip and pitch, and when it stops. An action with its own
 * source plays on that one and can pause it, while an action without one borrows a source from the
 * shared pool, which takes it back when the sound ends. Tests that play a sound therefore set up
 * the pool first. Time advances only through Frames, at 0.1 s a frame, so clip lengths and play
 * times translate directly into frame counts.
 */
#include "framework/presentation/audio/audio_action.h"

#include <gtest/gtest.h>

#include "engine/math/random.h"
#include "tests/framework/presentation/audio/audio_test_support.h"

namespace {

using namespace audio_component_test;
using engine::AudioSource;
using Kelm::Framework::Audio::AudioAction;
using Kelm::Framework::Audio::RandomAudioAction;

class AudioActionTest : public AudioComponentTest {
  protected:
    template <class T>
    static T* MakeAction() {
        return engine::SceneObject::Create("Sound")->AddComponent<T>();
    }
};

TEST_F(AudioActionTest, PublishedActions) {
    auto* action = MakeAction<AudioAction>();
    // Two entries are called Play and differ only in their argument: index 0 takes none and index
    // 2 takes a float. The other tests pick actions by these positions, so a changed order would
    // make them call the wrong one.
    const foundation_test::Actions actions = foundation_test::PublishedActions(*action);
    EXPECT_EQ(foundation_test::ActionNames(actions),
              (std::vector<std::string>{"Play", "Pause", "Play"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(actions),
              (std::vector<std::string>{"", "", "float"}));
    auto* random = MakeAction<RandomAudioAction>();
    EXPECT_EQ(foundation_test::ActionNames(foundation_test::PublishedActions(*random)),
              (std::vector<std::string>{"PlayRandom"}));
}

TEST_F(AudioActionTest, AnOwnSourceSetToLoopPlaysEndlesslyAndPauses) {
    MakePool();
    auto* action = MakeAction<AudioAction>();
    action->m_Source = MakeSource(MakeTone("Tone", 0.5f), /*loop=*/true);
    const foundation_test::Actions actions = foundation_test::PublishedActions(*action);
    foundation_test::CallAction(actions[0]);
    // 21 frames are 2.1 s, more than four lengths of the 0.5 s clip, so a source that did not loop
    // would have ended. The odd frame also leaves the position about 0.1 s into the clip rather
    // than on the loop point, which the last check needs.
    Frames(21);
    EXPECT_TRUE(action->m_Source->IsPlaying());
    EXPECT_EQ(action->m_Source->Pitch(), 1.0f);
    foundation_test::CallAction(actions[1]);
    EXPECT_FALSE(action->m_Source->IsPlaying());
    // A position above 0 tells a pause from a stop that rewinds the clip.
    EXPECT_GT(action->m_Source->Time(), 0.0f);
}

TEST_F(AudioActionTest, AnOwnSourceTakesTheClipAndATimedPlayStopsIt) {
    MakePool();
    auto* action = MakeAction<AudioAction>();
    AudioSource* source = MakeSource(MakeTone("Own", 3.0f));
    // Both clips last 3 s, far longer than the five frames below, so only the 0.4 s play time can
    // explain the stop.
    engine::AudioClip* clip = MakeTone("Action's", 3.0f);
    action->m_Source = source;
    action->m_Clip = clip;
    action->m_MinPitch = 0.5f;
    action->m_MaxPitch = 2.0f;
    foundation_test::CallAction(foundation_test::PublishedActions(*action)[2], 0.4f);
    EXPECT_EQ(source->Clip(), clip);
    // The pitch is drawn at random between the two bounds, so only the range can be checked.
    EXPECT_GE(source->Pitch(), 0.5f);
    EXPECT_LE(source->Pitch(), 2.0f);
    Frames(5);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioActionTest, WithoutAnOwnSourceAPooledOnePlaysAndReturnsAtPitchOne) {
    // With a single source in the pool, the one found here must be the one the action borrows. The
    // true argument includes inactive objects, which is needed because parked sources are
    // inactive.
    AudioSourcePool* pool = MakePool(1);
    AudioSource* pooled = pool->GetTransform()->GetComponentInChildren<AudioSource>(true);
    auto* action = MakeAction<AudioAction>();
    action->m_Clip = MakeTone("Tone", 0.5f);
    // Equal bounds leave the random pitch one possible value, so it can be compared directly.
    action->m_MinPitch = 1.2f;
    action->m_MaxPitch = 1.2f;
    action->Play();
    EXPECT_TRUE(pooled->IsPlaying());
    EXPECT_FLOAT_EQ(pooled->Pitch(), 1.2f);
    action->Pause();  // a pooled sound cannot be paused
    EXPECT_TRUE(pooled->IsPlaying());
    // Six frames are 0.6 s, enough for the 0.5 s clip to end and the source to go back.
    Frames(6);
    EXPECT_TRUE(IsPooled(pooled));
    EXPECT_EQ(pooled->Pitch(), 1.0f);

    auto* empty = MakeAction<AudioAction>();
    empty->Play();  // neither a source nor a clip
    EXPECT_FALSE(pooled->IsPlaying());
}

TEST_F(AudioActionTest, ARandomActionDrawsItsClip) {
    MakePool(1);
    auto* action = MakeAction<RandomAudioAction>();
    action->PlayRandom();  // no clips: nothing
    engine::AudioClip* a = MakeTone("A", 0.5f);
    engine::AudioClip* b = MakeTone("B", 0.5f);
    action->m_Clips = {a, b};
    // The source starts without a clip, so whatever clip it holds later was put there by the
    // action.
    action->m_Source = MakeSource(nullptr);
    // The test makes the same draw as the action to learn the expected index. This works only
    // while the clip is the first random number that PlayRandom takes; a pitch drawn earlier would
    // shift the sequence.
    engine::Random::InitState(7);
    const int expected = engine::Random::Range(0, 2);
    // The draw above advanced the generator, so it is seeded again to give the action the same
    // first number.
    engine::Random::InitState(7);
    action->PlayRandom();
    EXPECT_EQ(action->m_Source->Clip(), expected == 0 ? a : b);
    EXPECT_TRUE(action->m_Source->IsPlaying());
}

TEST_F(AudioActionTest, AMissingClipEntryPlaysTheOwnSourcesClip) {
    MakePool(1);
    auto* action = MakeAction<RandomAudioAction>();
    engine::AudioClip* own = MakeTone("Own", 0.5f);
    action->m_Source = MakeSource(own);
    // The list has one entry and that entry is empty. Unlike an empty list, which plays nothing,
    // this still plays and leaves the source's own clip in place.
    action->m_Clips = {engine::Ref<engine::AudioClip>()};
    action->PlayRandom();
    EXPECT_EQ(action->m_Source->Clip(), own);
    EXPECT_TRUE(action->m_Source->IsPlaying());
}

TEST_F(AudioActionTest, DestructionNoticeRuns) {
    auto* action = MakeAction<AudioAction>();
    int notices = 0;
    // The lambda refers to the local counter, so the object has to be destroyed before this test
    // returns.
    action->AddOnDestroy(
        Kelm::Framework::GenericEventSystem::IMultipleEventHandler::DestroyHandler::Callable(
            [&notices](Kelm::Framework::GenericEventSystem::IMultipleEventHandler*) {
                ++notices;
            }));
    engine::Destroy(action->GetSceneObject());
    Frames(1);
    EXPECT_EQ(notices, 1);
}

}  // namespace
