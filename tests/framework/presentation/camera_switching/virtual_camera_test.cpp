/*
 * Covers the virtual camera's actions, which pass the camera itself to its linked brain, the
 * errors raised for bad references, and the helper components that set or clear a rig camera's
 * follow and look-at targets. Actions are called by their index in the published list, so
 * reordering that list changes what these tests call. The setter takes its targets from asset
 * links, while the nullifier reaches its camera through one.
 */
#include "framework/presentation/camera_switching/virtual_camera.h"

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "tests/framework/presentation/camera_switching/camera_test_support.h"

namespace {

using namespace camera_test;
using Kelm::Framework::ComponentAssetLinking::TransformAssetLink;

class VirtualCameraTest : public CameraTest {};

TEST_F(VirtualCameraTest, ItsActionsCallTheLinkedBrainWithItself) {
    VirtualCamera* a = MakeCamera("A");
    VirtualCamera* b = MakeCamera("B");
    const foundation_test::Actions actions = foundation_test::PublishedActions(*a);
    EXPECT_EQ(foundation_test::ActionNames(actions),
              (Lines{"TransitIn", "TransitInTracked", "TransitOut", "CutIn", "CutInTracked",
                     "CutOut", "RemoveLastTrack", "RemoveAllTracks"}));
    const foundation_test::Actions bActions = foundation_test::PublishedActions(*b);
    foundation_test::CallAction(actions[1]);   // TransitInTracked
    foundation_test::CallAction(bActions[4]);  // CutInTracked
    EXPECT_EQ(Stack(), (Lines{"A", "B"}));
    EXPECT_EQ(LiveName(), "B");
    foundation_test::CallAction(bActions[2]);  // TransitOut
    EXPECT_EQ(LiveName(), "A");
    // Leaving B has already dropped its entry, so taking out A's leaves the stack empty.
    foundation_test::CallAction(actions[7]);  // RemoveAllTracks
    EXPECT_TRUE(Stack().empty());
    EXPECT_EQ(a->CameraBrain(), m_Brain);
}

TEST_F(VirtualCameraTest, MisconfiguredCamerasFailClearly) {
    VirtualCamera* camera = MakeCamera("A");
    camera->m_CameraBrain = nullptr;
    // The brain is needed when the action is called, so clearing the reference on a finished
    // camera is enough to raise the exception.
    EXPECT_THROW(camera->TransitIn(), engine::NullReferenceException);
    // The assignment itself is accepted; the wrong type comes to light when RigCamera() is called.
    camera->m_RigCamera = camera;  // not a rig camera
    EXPECT_THROW(camera->RigCamera(), engine::InvalidCastException);
}

TEST_F(VirtualCameraTest, TargetsAreSetFromLinksAndCleared) {
    VirtualCamera* camera = MakeCamera("A");
    auto* followLink = engine::DataAsset::Create<TransformAssetLink>("Hero");
    auto* lookLink = engine::DataAsset::Create<TransformAssetLink>("Boss");
    engine::Transform* hero = engine::SceneObject::Create("Hero")->GetTransform();
    auto* setter = engine::SceneObject::Create("Setter")->AddComponent<VirtualCameraTargetSetter>();
    setter->m_Camera = camera->RigCamera();
    setter->m_FollowTarget = followLink;
    setter->m_LookAtTarget = lookLink;
    // Only the follow link is filled. lookLink stays empty for the second check below.
    followLink->ForceLink(hero);
    // Set beforehand, so that an empty link wiping the target would be noticed.
    camera->RigCamera()->SetLookAt(hero);
    foundation_test::CallAction(foundation_test::PublishedActions(*setter)[0]);
    EXPECT_EQ(camera->RigCamera()->Follow(), hero);
    EXPECT_EQ(camera->RigCamera()->LookAt(), hero);  // an empty link leaves the target

    auto* asset = engine::DataAsset::Create<VirtualCameraAssetLink>("A Link");
    asset->ForceLink(camera);
    struct Case {
        bool follow;
        bool lookAt;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        // Both targets are set again for each case, so one nullifier's work cannot hide what the
        // next one does.
        camera->RigCamera()->SetFollow(hero);
        camera->RigCamera()->SetLookAt(hero);
        auto* nullifier =
            engine::SceneObject::Create("Nullifier")->AddComponent<VirtualCameraTargetNullifier>();
        nullifier->m_Camera = asset;
        nullifier->m_NullifyFollow = c.follow;
        nullifier->m_NullifyLookAt = c.lookAt;
        nullifier->Nullify();
        // Comparing with the flag checks both directions: a flagged target must be null and the
        // other must still be set.
        EXPECT_EQ(camera->RigCamera()->Follow() == nullptr, c.follow);
        EXPECT_EQ(camera->RigCamera()->LookAt() == nullptr, c.lookAt);
    }
}

}  // namespace
