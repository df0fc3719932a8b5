#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "tests/engine/engine_test_fixture.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine_test {
namespace {

using engine::Input;
using engine::KeyCode;

class InputTest : public EngineTest {};

// Reads the input during Update, as game code does.
class KeyReader : public engine::Behaviour {
  public:
    int downs = 0;
    int ups = 0;
    int held = 0;

  protected:
    void Update() override {
        downs += Input::GetKeyDown(Input::BackKey);
        ups += Input::GetKeyUp(Input::BackKey);
        held += Input::GetKey(KeyCode::Escape);
    }
};

TEST_F(InputTest, AKeyWentDownForExactlyOneFrameAndIsHeldUntilReleased) {
    auto* reader = engine::SceneObject::Create("Reader")->AddComponent<KeyReader>();
    Input::PressKey(KeyCode::Escape);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));  // fed input waits for the next frame
    Frames(3);
    EXPECT_EQ(reader->downs, 1);
    EXPECT_EQ(reader->held, 3);
    Input::PressKey(KeyCode::Escape);  // already held: no second edge
    Input::ReleaseKey(KeyCode::Escape);
    Frames(2);
    EXPECT_EQ(reader->downs, 1);
    EXPECT_EQ(reader->ups, 1);
    EXPECT_EQ(reader->held, 3);
    // Down and up fed between two frames: both edges in the one frame.
    Input::PressKey(KeyCode::Escape);
    Input::ReleaseKey(KeyCode::Escape);
    Frames(1);
    EXPECT_EQ(reader->downs, 2);
    EXPECT_EQ(reader->ups, 2);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
}

TEST_F(InputTest, ThePointerReportsItsEdgesAndPosition) {
    Input::PressPointer({10, 20});
    Frames(1);
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointer());
    Input::MovePointer({30, 40});
    Frames(1);
    EXPECT_FALSE(Input::GetPointerDown());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(30, 40));
    Input::ReleasePointer({50, 60});
    Frames(1);
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(50, 60));
}

// Listens to its button from Start, as a screen wired at its start does.
class StartListener : public engine::Behaviour {
  public:
    engine::Button* button = nullptr;
    int clicks = 0;
    void Click() { ++clicks; }

  protected:
    void Start() override {
        button->OnClick().AddListener(engine::Bind<&StartListener::Click>(this));
    }
};

TEST_F(InputTest, ATapInTheFirstFrameOfNewObjectsReachesThemStarted) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    engine::Button* button = MakeButton("Button", canvas, {0, 0});
    auto* listener = engine::SceneObject::Create("Screen")->AddComponent<StartListener>();
    listener->button = button;
    // Fed before the frame in which the listener starts.
    Input::Tap(ScreenCentre(button));
    Frames(1);
    EXPECT_EQ(listener->clicks, 1);
    EXPECT_TRUE(Input::GetPointerUp()) << "the frame's pointer state is there for Start too";
}

}  // namespace
}  // namespace engine_test
