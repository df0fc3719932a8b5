/*
 * Checks which object a screen point hits and how presses and releases there become button clicks.
 * The raycast tests ask for the topmost object directly, with no input involved. The pointer tests
 * add a button with a counting listener, feed input and run a frame, since the event system acts
 * on the input during the frame. They then compare the count, which stays the same when a click
 * was blocked.
 */
#include "engine/ui/event_system.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "tests/engine/engine_test_fixture.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine_test {
namespace {

using engine::EventSystem;
using engine::Input;

// The counter lives in a component, so that it is copied along with its object and can be the
// target of an authored call.
class Clicks : public engine::Behaviour {
  public:
    void Count() { ++count; }
    int count = 0;
};

class RaycastTest : public EngineTest {
  protected:
    void SetUp() override {
        // The base set-up must come first, as the canvas is created within the engine state it
        // prepares.
        EngineTest::SetUp();
        m_Canvas = MakeCanvas("Canvas");
    }
    // A miss becomes the text "nothing", so hits and misses are compared alike and no null pointer
    // is read.
    static std::string TopName(const glm::vec2& point) {
        engine::SceneObject* top = EventSystem::TopmostObject(point);
        return top ? top->Name() : "nothing";
    }
    engine::Canvas* m_Canvas = nullptr;
    // The middle of a 1080 x 1920 screen. Image positions count from it too, so an offset added
    // here matches one given to MakeImage.
    const glm::vec2 m_Centre{540, 960};
};

TEST_F(RaycastTest, TheLaterSiblingAndTheDeeperChildLieOnTop) {
    // Measured from the centre, Back spans -200 to 200 in x, Child -50 to 50 and Front 100 to 200.
    // The offsets 150, -150 and 300 therefore reach Front, Back alone and empty space.
    engine::Image* back = MakeImage("Back", m_Canvas, {0, 0}, {400, 400});
    MakeImage("Child", back, {0, 0}, {100, 100});
    MakeImage("Front", m_Canvas, {150, 0}, {100, 100});
    EXPECT_EQ(TopName(m_Centre), "Child");
    EXPECT_EQ(TopName(m_Centre + glm::vec2(150, 0)), "Front");
    EXPECT_EQ(TopName(m_Centre + glm::vec2(-150, 0)), "Back");
    EXPECT_EQ(TopName(m_Centre + glm::vec2(300, 0)), "nothing");
    back->GetTransform()->SetAsLastSibling();
    EXPECT_EQ(TopName(m_Centre + glm::vec2(150, 0)), "Back");
    // Front does not reach the centre, so just Back and Child are hit there.
    EXPECT_EQ(EventSystem::RaycastAll(m_Centre).size(), 2u);
}

TEST_F(RaycastTest, TheHigherSortingOrderWinsAndOverlaysBeatCameraCanvases) {
    MakeImage("Low", m_Canvas, {0, 0}, {100, 100});
    engine::Canvas* high = MakeCanvas("High", 5);
    MakeImage("OnHigh", high, {0, 0}, {100, 100});
    EXPECT_EQ(TopName(m_Centre), "OnHigh");
    // Below the order of the first canvas, the same image now loses, so the order decides and not
    // which canvas was created later.
    high->SetSortingOrder(-1);
    EXPECT_EQ(TopName(m_Centre), "Low");

    // A nested canvas with its own sorting order lifts its part above its root's siblings.
    engine::Canvas* nested = MakeCanvas("Nested", 10, m_Canvas->GetTransform());
    nested->SetOverrideSorting(true);
    engine::RectTransform::Of(nested)->Stretch();
    MakeImage("OnNested", nested, {0, 0}, {50, 50});
    engine::Image* later = MakeImage("Later", m_Canvas, {0, 0}, {100, 100});
    EXPECT_EQ(TopName(m_Centre), "OnNested");
    // Without the override the order of 10 is ignored. The nested canvas falls back to its place
    // among its siblings, where Later comes after it.
    nested->SetOverrideSorting(false);
    EXPECT_EQ(TopName(m_Centre), "Later");
    later->SetEnabled(false);

    // A camera canvas of order 100 still lies under every overlay.
    auto* camera = engine::SceneObject::Create("Eye")->AddComponent<engine::Camera>();
    camera->m_Orthographic = true;
    // Half the view's height is 960, so one world unit equals one pixel and the camera canvas
    // lines up with the overlay canvases.
    camera->m_OrthographicSize = 960;
    camera->m_Aspect = 1080.0f / 1920.0f;
    engine::Canvas* world = MakeCanvas("CameraCanvas", 100);
    world->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
    world->SetWorldCamera(camera);
    MakeImage("OnCamera", world, {0, 0}, {100, 100});
    Frames(1);
    EXPECT_EQ(TopName(m_Centre), "OnNested");
    // The images under test reach at most 50 from the centre, so 70 above it misses them all.
    EXPECT_EQ(TopName(m_Centre + glm::vec2(0, 70)), "nothing");
    // Switching off the root object takes the nested canvas with it. With the other overlay
    // disabled as well, the ray gets through to the camera canvas.
    m_Canvas->GetSceneObject()->SetActive(false);
    high->SetEnabled(false);
    EXPECT_EQ(TopName(m_Centre), "OnCamera");
}

TEST_F(RaycastTest, TargetsGroupsAndMasksDecideWhatTheRayStopsAt) {
    engine::Image* back = MakeImage("Back", m_Canvas, {0, 0}, {400, 400});
    engine::Image* front = MakeImage("Front", m_Canvas, {0, 0}, {100, 100});
    EXPECT_EQ(TopName(m_Centre), "Front");
    // Each way of letting the ray through is undone before the next is tried, so each result has a
    // single cause.
    front->SetRaycastTarget(false);
    EXPECT_EQ(TopName(m_Centre), "Back");
    front->SetRaycastTarget(true);
    auto* group = front->GetSceneObject()->AddComponent<engine::CanvasGroup>();
    group->SetBlocksRaycasts(false);
    EXPECT_EQ(TopName(m_Centre), "Back");
    group->SetBlocksRaycasts(true);
    front->GetSceneObject()->SetActive(false);
    EXPECT_EQ(TopName(m_Centre), "Back");
    front->GetSceneObject()->SetActive(true);

    // A mask clips what is under it: a child reaching past the mask is hit only inside it.
    back->GetSceneObject()->AddComponent<engine::RectMask2D>();
    // The child reaches 500 to each side, but the mask on Back ends at 200. The point at 150 is
    // inside both, while the one at 300 is inside the child alone.
    MakeImage("Wide", back, {0, 100}, {1000, 50});
    EXPECT_EQ(TopName(m_Centre + glm::vec2(150, 100)), "Wide");
    EXPECT_EQ(TopName(m_Centre + glm::vec2(300, 100)), "nothing");
}

class PointerTest : public RaycastTest {
  protected:
    void SetUp() override {
        // Creates the canvas that the button is placed on, so it must run first.
        RaycastTest::SetUp();
        m_Button = MakeButton("Button", m_Canvas, {0, 0});
        m_Clicks = m_Button->GetSceneObject()->AddComponent<Clicks>();
        m_Button->OnClick().AddListener(engine::Bind<&Clicks::Count>(m_Clicks));
    }
    // Press and release arrive within one frame and must still make a full click.
    void Tap(const glm::vec2& point) {
        Input::Tap(point);
        Frames(1);
    }
    engine::Button* m_Button = nullptr;
    Clicks* m_Clicks = nullptr;
};

TEST_F(PointerTest, APressAndReleaseOverTheButtonIsOneClick) {
    Tap(m_Centre);
    EXPECT_EQ(m_Clicks->count, 1);
    // Press on it, release beside it; press beside it, release on it: no click.
    Input::PressPointer(m_Centre);
    Frames(1);
    EXPECT_TRUE(m_Button->IsPressed());
    EXPECT_EQ(EventSystem::PressedObject(), m_Button->GetSceneObject());
    Input::ReleasePointer(m_Centre + glm::vec2(300, 0));
    Frames(1);
    EXPECT_FALSE(m_Button->IsPressed());
    // Both events fall into the same frame here, so the press position must be kept apart from the
    // release position.
    Input::PressPointer(m_Centre + glm::vec2(300, 0));
    Input::ReleasePointer(m_Centre);
    Frames(1);
    EXPECT_EQ(m_Clicks->count, 1);
    // Press and release over a child image of the button still clicks it.
    MakeImage("Label", m_Button, {0, 0}, {50, 20});
    // The label is now the topmost hit, so the click has to be passed up to the button above it in
    // the hierarchy.
    Tap(m_Centre);
    EXPECT_EQ(m_Clicks->count, 2);
}

TEST_F(PointerTest, ABlockerInFrontOrAnInteractableSwitchStopsTheClick) {
    engine::Image* blocker = MakeImage("Blocker", m_Canvas, {0, 0}, {1080, 1920});
    Tap(m_Centre);
    EXPECT_EQ(m_Clicks->count, 0);
    // The blocker stays visible and in front; only its part in raycasts ends, which is enough for
    // the tap to reach the button.
    blocker->GetSceneObject()->AddComponent<engine::CanvasGroup>()->SetBlocksRaycasts(false);
    Tap(m_Centre);
    EXPECT_EQ(m_Clicks->count, 1);

    m_Button->SetInteractable(false);
    Tap(m_Centre);
    // Calling the click directly is refused too, so the switch is not merely a filter on pointer
    // input.
    m_Button->PerformClick();
    EXPECT_EQ(m_Clicks->count, 1);
    m_Button->SetInteractable(true);
    // The button's own switch is on again, but a group further up forbids interaction, and
    // IsInteractable reports both together.
    m_Canvas->GetSceneObject()->AddComponent<engine::CanvasGroup>()->SetInteractable(false);
    Tap(m_Centre);
    EXPECT_EQ(m_Clicks->count, 1);
    EXPECT_FALSE(m_Button->IsInteractable());
}

TEST_F(PointerTest, ListenersAreRemovedByIdentityAndAuthoredCallsFollowACopy) {
    // The delegate is built anew here, so it must compare equal to the added one by method and
    // object.
    m_Button->OnClick().RemoveListener(engine::Bind<&Clicks::Count>(m_Clicks));
    m_Button->PerformClick();
    EXPECT_EQ(m_Clicks->count, 0);

    // Authored: the click calls a component of the button's own object.
    m_Button->OnClick().AddPersistentListener<&Clicks::Count>(m_Clicks);
    m_Button->PerformClick();
    EXPECT_EQ(m_Clicks->count, 1);
    engine::SceneObject* copy =
        engine::Instantiate(m_Button->GetSceneObject(), m_Canvas->GetTransform());
    auto* copyButton = copy->GetComponent<engine::Button>();
    // The authored call now targets the counter on the copy: the first button's count stays at 1,
    // while the copied 1 becomes 2.
    copyButton->PerformClick();
    EXPECT_EQ(m_Clicks->count, 1);
    EXPECT_EQ(copy->GetComponent<Clicks>()->count, 2);  // its copied count, and this click
    // The authored call has just run, yet it is not part of this count.
    EXPECT_EQ(copyButton->OnClick().ListenerCount(), 0);

    // A target destroyed since is skipped.
    engine::Destroy(copy->GetComponent<Clicks>());
    // Destruction is deferred, so a frame must pass before the target is really gone.
    Frames(1);
    copyButton->PerformClick();
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(PointerTest, AListenerThatDestroysTheButtonEndsTheTapSafely) {
    struct Destroyer : engine::Behaviour {
        void Run() { engine::Destroy(GetSceneObject()); }
    };
    auto* destroyer = m_Button->GetSceneObject()->AddComponent<Destroyer>();
    // Sits on an object of its own, so its count can still be read after the button is destroyed.
    auto* outside = engine::SceneObject::Create("Outside")->AddComponent<Clicks>();
    m_Button->OnClick().AddListener(engine::Bind<&Destroyer::Run>(destroyer));
    m_Button->OnClick().AddListener(engine::Bind<&Clicks::Count>(outside));
    Tap(m_Centre);
    // The destroying listener runs first, yet the second one is still called, as the object lives
    // on until the frame ends. The second tap then finds no button.
    EXPECT_EQ(outside->count, 1);
    Tap(m_Centre);
    EXPECT_EQ(outside->count, 1);
    EXPECT_TRUE(m_Log.Entries().empty());
}

}  // namespace
}  // namespace engine_test
