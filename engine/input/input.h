#pragma once
// Input, headless but real: the program and tests feed pointer presses, moves and releases at
// screen positions (pixels, (0, 0) at the bottom left) and key presses. What is fed between two
// frames is applied at the start of the next frame, in the order fed: the key and pointer state
// changes and each pointer event goes through the UI's pointer handling (raycast, press, drag,
// release, click). Code reads the state during that frame's updates; "went down this frame"
// holds for exactly one frame.
#include <glm/glm.hpp>

namespace engine {

enum class KeyCode {
    None,
    Escape,  // the back key of a phone
    Return,
    Space,
    Backspace,
    Tab,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
};

class Input {
  public:
    Input() = delete;

    // The key that means "back" (a phone's back button arrives as Escape).
    static constexpr KeyCode BackKey = KeyCode::Escape;

    // ---- feeding, applied at the start of the next frame ----
    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    static void PressPointer(const glm::vec2& screenPosition);
    // Moves the pointer (a drag while it is pressed).
    static void MovePointer(const glm::vec2& screenPosition);
    static void ReleasePointer(const glm::vec2& screenPosition);
    // A press and a release at one point: a tap.
    static void Tap(const glm::vec2& screenPosition);

    // ---- reading, during the frame ----
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetPointer();
    static bool GetPointerDown();
    static bool GetPointerUp();
    static glm::vec2 PointerPosition();
};

}  // namespace engine
