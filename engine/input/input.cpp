/*
 * Collects fed key and pointer events and turns them into per-frame input state. The feeding calls
 * only append to a queue in the shared InputState. ApplyFed, in the EarlyUpdate slot, drains that
 * queue into the held, down and up state that the reading calls return, and notes the pointer
 * actions; DispatchUI, in the AfterStart slot, then passes those actions to the UI. The first
 * event fed adds both systems to the player loop.
 */
#include "engine/input/input.h"

#include <array>
#include <utility>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/player_loop.h"
#include "engine/core/static_state.h"
#include "engine/ui/event_system.h"

namespace engine {
namespace {

// RightArrow is 9, so there are 10 slots, slot 0 being None's. RightArrow must stay the last key
// code, or later codes fall outside the arrays.
constexpr size_t kKeyCount = static_cast<size_t>(KeyCode::RightArrow) + 1;

enum class FedKind { KeyPress, KeyRelease, PointerPress, PointerMove, PointerRelease };

struct Fed {
    FedKind kind;
    KeyCode key = KeyCode::None;
    glm::vec2 position{0.0f};
};

struct InputState {
    std::array<bool, kKeyCount> held{};
    std::array<bool, kKeyCount> down{};
    std::array<bool, kKeyCount> up{};
    bool pointerHeld = false;
    bool pointerDown = false;
    bool pointerUp = false;
    glm::vec2 pointerPosition{0.0f};
    std::vector<Fed> queue;
    // The frame's pointer actions for the UI, dispatched once every pending Start has run (a tap
    // in a scene's first frame must find the scene started, as any frame update would).
    std::vector<std::pair<detail::PointerAction, glm::vec2>> uiActions;
    // Keeps Feed from adding the two systems more than once.
    bool systemAdded = false;
};

InputState& S() {
    static InputState state;
    return state;
}

// Slot 0 doubles as "no such key": a code out of range lands there with None, and callers ignore
// it.
size_t Index(KeyCode key) {
    const auto index = static_cast<size_t>(key);
    return index < kKeyCount ? index : 0;
}

void ApplyFed();
void DispatchUI();

void Feed(const Fed& fed) {
    InputState& s = S();
    if (!s.systemAdded) {
        PlayerLoop::AddSystem(PlayerLoopSlot::EarlyUpdate, BindStatic<&ApplyFed>());
        PlayerLoop::AddSystem(PlayerLoopSlot::AfterStart, BindStatic<&DispatchUI>());
        s.systemAdded = true;
    }
    s.queue.push_back(fed);
}

// The frame's input: last frame's edges end, then what was fed happens in order.
void ApplyFed() {
    InputState& s = S();
    s.down.fill(false);
    s.up.fill(false);
    s.pointerDown = false;
    s.pointerUp = false;
    std::vector<Fed> queue;
    // The swap leaves the shared queue empty, so an event is applied once.
    queue.swap(s.queue);
    s.uiActions.clear();
    for (const Fed& fed : queue) {
        const size_t key = Index(fed.key);
        switch (fed.kind) {
            case FedKind::KeyPress:
                // A press while the key is held makes no new edge. A press and release fed
                // together set both down and up and leave held false.
                if (key != 0 && !s.held[key]) {
                    s.held[key] = true;
                    s.down[key] = true;
                }
                break;
            case FedKind::KeyRelease:
                if (key != 0 && s.held[key]) {
                    s.held[key] = false;
                    s.up[key] = true;
                }
                break;
            case FedKind::PointerPress:
                s.pointerPosition = fed.position;
                // A second press without a release still moves the pointer but gives the UI no
                // action.
                if (!s.pointerHeld) {
                    s.pointerHeld = true;
                    s.pointerDown = true;
                    s.uiActions.emplace_back(detail::PointerAction::Press, fed.position);
                }
                break;
            case FedKind::PointerMove:
                s.pointerPosition = fed.position;
                s.uiActions.emplace_back(detail::PointerAction::Move, fed.position);
                break;
            case FedKind::PointerRelease:
                s.pointerPosition = fed.position;
                if (s.pointerHeld) {
                    s.pointerHeld = false;
                    s.pointerUp = true;
                    s.uiActions.emplace_back(detail::PointerAction::Release, fed.position);
                }
                break;
        }
    }
}

void DispatchUI() {
    InputState& s = S();
    if (s.uiActions.empty())
        return;
    std::vector<std::pair<detail::PointerAction, glm::vec2>> actions;
    // Taken out of the shared state first, so a handler that ends up changing uiActions does not
    // disturb the loop.
    actions.swap(s.uiActions);
    detail::BeginUIPointerFrame();
    for (const auto& [action, position] : actions)
        detail::HandleUIPointer(action, position);
}

void ResetInput() {
    InputState& s = S();
    // Carried over the reset, or the next Feed would add both systems again.
    const bool added = s.systemAdded;
    s = InputState{};
    s.systemAdded = added;
}

const bool kResetRegistered = StaticState::Register("engine.Input", &ResetInput);

}  // namespace

void Input::PressKey(KeyCode key) {
    (void)kResetRegistered;
    Feed({FedKind::KeyPress, key});
}
void Input::ReleaseKey(KeyCode key) {
    Feed({FedKind::KeyRelease, key});
}
void Input::PressPointer(const glm::vec2& screenPosition) {
    Feed({FedKind::PointerPress, KeyCode::None, screenPosition});
}
void Input::MovePointer(const glm::vec2& screenPosition) {
    Feed({FedKind::PointerMove, KeyCode::None, screenPosition});
}
void Input::ReleasePointer(const glm::vec2& screenPosition) {
    Feed({FedKind::PointerRelease, KeyCode::None, screenPosition});
}
// Both events land in the same frame: GetPointerDown and GetPointerUp are true together while
// GetPointer is already false.
void Input::Tap(const glm::vec2& screenPosition) {
    PressPointer(screenPosition);
    ReleasePointer(screenPosition);
}

bool Input::GetKey(KeyCode key) {
    // Index 0 reads as false, so None and unknown codes are never reported as held.
    const size_t i = Index(key);
    return i != 0 && S().held[i];
}
bool Input::GetKeyDown(KeyCode key) {
    const size_t i = Index(key);
    return i != 0 && S().down[i];
}
bool Input::GetKeyUp(KeyCode key) {
    const size_t i = Index(key);
    return i != 0 && S().up[i];
}
bool Input::GetPointer() {
    return S().pointerHeld;
}
bool Input::GetPointerDown() {
    return S().pointerDown;
}
bool Input::GetPointerUp() {
    return S().pointerUp;
}
glm::vec2 Input::PointerPosition() {
    return S().pointerPosition;
}

}  // namespace engine
