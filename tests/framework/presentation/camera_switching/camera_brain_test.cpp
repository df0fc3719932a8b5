#include "framework/presentation/camera_switching/camera_brain.h"

#include <gtest/gtest.h>

#include "tests/framework/presentation/camera_switching/camera_test_support.h"

namespace {

using namespace camera_test;

class CameraBrainTest : public CameraTest {};

TEST_F(CameraBrainTest, PublishedLists) {
    const foundation_test::Actions actions = foundation_test::PublishedActions(*m_Brain);
    // The order counts as well as the names, so moving an action in the list fails here too.
    EXPECT_EQ(
        foundation_test::ActionNames(actions),
        (Lines{"TransitInCamera", "TransitInCameraTracked", "TransitOutCamera", "CutInCamera",
               "CutInCameraTracked", "CutOutCamera", "RemoveCameraLastTrack",
               "RemoveCameraAllTracks", "EnableCameraTransitions", "DisableCameraTransitions"}));
    std::vector<Kelm::Framework::GenericEventSystem::BaseEvent*> events;
    m_Brain->AddEvents(Kelm::Framework::GenericEventSystem::EventList(events));
    // The comparison is by address: the brain has to hand out its own event members, in this
    // order.
    EXPECT_EQ(events, (std::vector<Kelm::Framework::GenericEventSystem::BaseEvent*>{
                          &m_Brain->OnCameraActivated, &m_Brain->OnCameraCut}));
    EXPECT_EQ(m_BrainAsset->LinkedObject(), m_Brain);
}

TEST_F(CameraBrainTest, InOperationsSkipTheLiveCameraAndDisabledTransitions) {
    VirtualCamera* a = MakeCamera("A");
    m_Brain->TransitInCamera(a);
    EXPECT_EQ(LiveName(), "A");
    EXPECT_EQ(m_Journal, (Lines{"A activated"}));
    // A is live already, so neither call raises a second event, and the tracked one does not push
    // A either.
    m_Brain->TransitInCamera(a);
    m_Brain->TransitInCameraTracked(a);
    EXPECT_EQ(m_Journal, (Lines{"A activated"}));
    EXPECT_TRUE(Stack().empty());

    VirtualCamera* b = MakeCamera("B");
    m_Brain->DisableCameraTransitions();
    // B is not live, so the disabled transitions are what stops these two calls.
    m_Brain->TransitInCameraTracked(b);
    m_Brain->CutInCamera(b);
    EXPECT_EQ(LiveName(), "A");
    EXPECT_TRUE(Stack().empty());
    m_Brain->EnableCameraTransitions();
    m_Brain->TransitInCamera(b);
    EXPECT_EQ(LiveName(), "B");
    EXPECT_FALSE(On(a));  // the replaced live camera is switched off without an event
    EXPECT_EQ(m_Journal, (Lines{"A activated", "B activated"}));
}

TEST_F(CameraBrainTest, TrackedInOperationsStackCameras) {
    VirtualCamera* a = MakeCamera("A");
    VirtualCamera* b = MakeCamera("B");
    m_Brain->TransitInCameraTracked(a);
    m_Brain->TransitInCameraTracked(a);  // live already: ignored
    EXPECT_EQ(Stack(), (Lines{"A"}));
    m_Brain->CutInCameraTracked(b);
    // The stack takes duplicates: B has replaced A as the live camera, so A can come in again and
    // gets a second entry.
    m_Brain->TransitInCameraTracked(a);
    EXPECT_EQ(Stack(), (Lines{"A", "B", "A"}));
    // One of A's two entries goes, the one on top. A stays live, since removing a track does not
    // switch cameras.
    m_Brain->RemoveCameraLastTrack(a);
    EXPECT_EQ(Stack(), (Lines{"A", "B"}));
    m_Brain->DisableCameraTransitions();  // removals work all the same
    // Ignored while transitions are disabled. Had it gone through, the stack would end as B, B and
    // the live camera would be B.
    m_Brain->TransitInCameraTracked(b);
    m_Brain->RemoveCameraAllTracks(a);
    EXPECT_EQ(Stack(), (Lines{"B"}));
    EXPECT_EQ(LiveName(), "A");
}

// Tracked A, then B untracked, then A tracked again: A is still the last entry, so it is not
// added twice, and leaving A falls back to the base camera rather than to A itself.
TEST_F(CameraBrainTest, TrackingTheLastTrackedCameraAgainAddsNoSecondEntry) {
    struct Case {
        const char* name;
        void (CameraBrain::*trackIn)(VirtualCamera*);
    };
    for (const Case& c : {Case{"transit", &CameraBrain::TransitInCameraTracked},
                          Case{"cut", &CameraBrain::CutInCameraTracked}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        VirtualCamera* base = MakeBaseCamera();
        VirtualCamera* a = MakeCamera("A");
        VirtualCamera* b = MakeCamera("B");
        (m_Brain->*c.trackIn)(a);
        m_Brain->TransitInCamera(b);
        (m_Brain->*c.trackIn)(a);
        EXPECT_EQ(LiveName(), "A");
        EXPECT_EQ(Stack(), (Lines{"A"}));
        m_Brain->TransitOutCamera(a);
        EXPECT_EQ(LiveName(), "Base");
        EXPECT_TRUE(On(base));
        EXPECT_FALSE(On(a));
        EXPECT_TRUE(Stack().empty());
    }
}

TEST_F(CameraBrainTest, OutOperationsFallBackToTheTrackedThenTheBaseCamera) {
    struct Case {
        const char* name;
        bool cut;
    };
    for (const Case& c : {Case{"transit", false}, Case{"cut", true}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh fixture, so no live camera or tracked entry carries over
        // from the other one.
        TearDown();
        SetUp();
        VirtualCamera* base = MakeBaseCamera();
        VirtualCamera* a = MakeCamera("A");
        VirtualCamera* b = MakeCamera("B");
        m_Brain->TransitInCameraTracked(a);
        m_Brain->TransitInCameraTracked(b);
        m_Journal.clear();
        auto out = [&](VirtualCamera* camera) {
            if (c.cut)
                m_Brain->CutOutCamera(camera);
            else
                m_Brain->TransitOutCamera(camera);
        };
        out(b);
        EXPECT_EQ(Stack(), (Lines{"A"}));
        EXPECT_EQ(LiveName(), "A");
        EXPECT_FALSE(On(b));
        // The order of the events tells the two ways apart: a cut raises deactivated for the old
        // camera before activated for the new one, a transition the other way round.
        EXPECT_EQ(m_Journal, c.cut ? (Lines{"B deactivated", "A activated"})
                                   : (Lines{"A activated", "B deactivated"}));
        m_Journal.clear();
        out(a);
        EXPECT_TRUE(Stack().empty());
        EXPECT_EQ(LiveName(), "Base");
        EXPECT_EQ(m_Journal, c.cut ? (Lines{"A deactivated", "Base activated"})
                                   : (Lines{"Base activated", "A deactivated"}));
        // Without a base camera there is nothing to fall back to: only switched off.
        m_Brain->m_BaseTrackCamera = nullptr;
        // Coming in again, A replaces the live base camera and switches it off, which is why both
        // are off at the end.
        m_Brain->TransitInCamera(a);
        m_Journal.clear();
        out(a);
        EXPECT_FALSE(On(a));
        EXPECT_FALSE(On(base));
        EXPECT_TRUE(m_Journal.empty());
    }
}

TEST_F(CameraBrainTest, OutOfACameraThatIsNotLiveOnlySwitchesItOff) {
    VirtualCamera* a = MakeCamera("A");
    VirtualCamera* b = MakeCamera("B");
    m_Brain->TransitInCameraTracked(a);
    m_Brain->TransitInCameraTracked(b);
    a->RigCamera()->SetPriority(5);  // on again, but below B: B stays live
    a->GetSceneObject()->SetActive(true);
    EXPECT_EQ(LiveName(), "B");
    m_Journal.clear();
    // A was replaced by B but is still tracked. Leaving it now turns its object off, yet keeps its
    // stack entry and raises no deactivated event.
    m_Brain->TransitOutCamera(a);
    EXPECT_FALSE(On(a));
    EXPECT_EQ(Stack(), (Lines{"A", "B"}));
    EXPECT_TRUE(m_Journal.empty());
}

TEST_F(CameraBrainTest, ADestroyedTrackedCameraIsNeverReturnedTo) {
    VirtualCamera* base = MakeBaseCamera();
    VirtualCamera* a = MakeCamera("A");
    VirtualCamera* b = MakeCamera("B");
    m_Brain->TransitInCameraTracked(a);
    m_Brain->TransitInCameraTracked(b);
    engine::Destroy(a->GetSceneObject());
    // The frame lets the destruction complete before B is left.
    Frames(1, 0.1f);
    m_Log.Clear();
    m_Brain->TransitOutCamera(b);
    // With A destroyed, the way back from B leads to the base camera, and no entry for A remains
    // in the stack.
    EXPECT_EQ(LiveName(), "Base");
    EXPECT_TRUE(On(base));
    EXPECT_TRUE(Stack().empty());
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(CameraBrainTest, TheRigsNoticesAreLoggedAndRaised) {
    std::vector<std::string> raised;
    m_Brain->OnCameraActivated.AddListener(
        engine::Delegate<void(engine::RigCamera*, engine::RigCamera*)>::Callable(
            [&raised](engine::RigCamera* now, engine::RigCamera* previous) {
                // The previous camera can be null: it is on the first activation and again after a
                // cut.
                raised.push_back("activated " + now->Name() + " from " +
                                 (previous != nullptr ? previous->Name() : "null"));
            }));
    m_Brain->OnCameraCut.AddListener(
        engine::Delegate<void(engine::RigBrain*)>::Callable([&raised](engine::RigBrain* brain) {
            raised.push_back("cut " + brain->ActiveVirtualCamera()->Name());
        }));
    VirtualCamera* a = MakeCamera("A");
    VirtualCamera* b = MakeCamera("B");
    m_Brain->TransitInCamera(a);
    Frames(1, 0.1f);
    m_Brain->TransitInCamera(b);
    // Cleared after the call but before the frame, so the messages expected below must come from
    // the frame itself.
    m_Log.Clear();
    Frames(1, 0.1f);
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Info),
              (Lines{"[CameraBrain] => Virtual camera changed, previous: A",
                     "[CameraBrain] => Virtual camera changed, new: B"}));
    m_Brain->CutInCamera(a);
    m_Log.Clear();
    Frames(1, 0.1f);
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Info),
              (Lines{"[CameraBrain] => Virtual camera changed, previous: null",
                     "[CameraBrain] => Virtual camera changed, new: A",
                     "[CameraBrain] => Virtual camera cut, camera: A"}));
    // The first camera has no predecessor, so it is reported as a cut although TransitInCamera
    // brought it in. Going from A to B is a transition and raises no cut. CutInCamera(a) gives
    // null as the previous camera even though B was live. In both cuts the activated event comes
    // first.
    EXPECT_EQ(raised, (Lines{"activated A from null", "cut A", "activated B from A",
                             "activated A from null", "cut A"}));
}

}  // namespace
