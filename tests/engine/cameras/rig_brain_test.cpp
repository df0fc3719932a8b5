/*
 * Follows a brain as cameras come and go, checking both the notices it sends and the position it
 * shows. The fixture records activations and cuts as text lines in order, so one comparison covers
 * which events came and in what sequence. Activating a camera makes it live, but the brain's
 * transform and the notices follow only when a frame runs. Cases clear the recorded lines before
 * the change they are about.
 */
#include "engine/cameras/rig_brain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "tests/engine/engine_test_fixture.h"

namespace {

using engine::RigBrain;
using engine::RigCamera;

// Gives an absent camera a name of its own, since the previous camera may be null in a notice.
std::string NameOf(RigCamera* camera) {
    return camera != nullptr ? camera->Name() : "null";
}

class RigBrainTest : public engine_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_Brain = engine::SceneObject::Create("Main Camera")->AddComponent<RigBrain>();
        // One second and linear: over a distance of 10, each quarter-second frame moves the view
        // by 2.5.
        m_Brain->m_DefaultBlend = 1;
        m_Brain->m_BlendEase = engine::Ease::Linear;
        m_Brain->CameraActivated().AddListener(engine::Bind<&RigBrainTest::OnActivated>(this));
        m_Brain->CameraCut().AddListener(engine::Bind<&RigBrainTest::OnCut>(this));
    }
    static RigCamera* MakeCamera(const char* name, glm::vec3 at) {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        object->GetTransform()->SetPosition(at);
        return object->AddComponent<RigCamera>();
    }
    void OnActivated(RigCamera* now, RigCamera* previous) {
        m_Notices.push_back("activated " + NameOf(now) + " from " + NameOf(previous));
    }
    void OnCut(RigBrain* brain) {
        m_Notices.push_back("cut " + NameOf(brain->ActiveVirtualCamera()));
    }
    // The brain moves its own object to the blended pose, so that is where the view is read.
    glm::vec3 Shown() const { return m_Brain->GetTransform()->Position(); }

    RigBrain* m_Brain = nullptr;
    std::vector<std::string> m_Notices;
};

TEST_F(RigBrainTest, TheFirstCameraIsCutToAndANewOneBlendedTo) {
    MakeCamera("A", {0, 0, 0});
    Frames(1);
    EXPECT_EQ(m_Notices, (engine_test::Lines{"activated A from null", "cut A"}));
    RigCamera* b = MakeCamera("B", {10, 0, 0});
    EXPECT_EQ(m_Brain->ActiveVirtualCamera(), b);  // live at once, shown from the late update
    m_Notices.clear();
    // The frame that starts a blend shows its starting pose, whatever its length. Two more
    // quarters reach 5, and another two reach 10 and end the blend.
    Frames(1, 0.25f);
    EXPECT_EQ(m_Notices, (engine_test::Lines{"activated B from A"}));
    EXPECT_TRUE(m_Brain->IsBlending());
    EXPECT_TRUE(engine::Approximately(Shown(), glm::vec3(0)));
    Frames(2, 0.25f);
    EXPECT_NEAR(Shown().x, 5.0f, 1e-4f);
    Frames(2, 0.25f);
    EXPECT_FALSE(m_Brain->IsBlending());
    EXPECT_NEAR(Shown().x, 10.0f, 1e-4f);
}

TEST_F(RigBrainTest, SwitchingTheBrainOffAroundAChangeCuts) {
    RigCamera* a = MakeCamera("A", {0, 0, 0});
    Frames(1);
    m_Notices.clear();
    m_Brain->SetEnabled(false);
    // A leaves while the brain is off, so on its return there is no previous camera and nothing to
    // blend from.
    a->GetSceneObject()->SetActive(false);
    MakeCamera("B", {4, 0, 0});
    m_Brain->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(m_Notices, (engine_test::Lines{"activated B from null", "cut B"}));
    EXPECT_FALSE(m_Brain->IsBlending());
    EXPECT_NEAR(Shown().x, 4.0f, 1e-4f);
}

TEST_F(RigBrainTest, ABlendTimeOfZeroCutsAndABlendInABlendStartsFromTheShownPose) {
    MakeCamera("A", {0, 0, 0});
    Frames(1);
    MakeCamera("B", {10, 0, 0});
    Frames(3, 0.25f);  // halfway to B
    const float halfway = Shown().x;
    EXPECT_NEAR(halfway, 5.0f, 1e-4f);
    // C lies at x = 0 and B at x = 10, so an x that stays at 5 proves the new blend starts from
    // the shown pose and not from B.
    MakeCamera("C", {0, 10, 0});
    Frames(1, 0.25f);
    EXPECT_NEAR(Shown().x, halfway, 1e-4f);
    m_Brain->m_DefaultBlend = 0;
    m_Notices.clear();
    // The blend to C is still unfinished, yet the notice names C as the previous camera, and the
    // view jumps straight to D.
    MakeCamera("D", {7, 7, 7});
    Frames(1);
    EXPECT_EQ(m_Notices, (engine_test::Lines{"activated D from C", "cut D"}));
    EXPECT_TRUE(engine::Approximately(Shown(), glm::vec3(7)));
}

TEST_F(RigBrainTest, ALiveCameraDestroyedHandsOverToTheNextOne) {
    MakeCamera("A", {1, 0, 0});
    RigCamera* b = MakeCamera("B", {2, 0, 0});
    Frames(1);
    m_Notices.clear();
    engine::Destroy(b->GetSceneObject());
    Frames(1);
    Frames(1);
    // Nothing is left to blend from: a cut.
    EXPECT_EQ(m_Notices, (engine_test::Lines{"activated A from null", "cut A"}));
    EXPECT_EQ(NameOf(m_Brain->ActiveVirtualCamera()), "A");
}

}  // namespace
