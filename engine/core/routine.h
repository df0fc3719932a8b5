#pragma once
// Routines: timed behaviour written as C++20 coroutines returning engine::Routine and hosted by a
// behaviour (Behaviour::StartRoutine). The first segment runs inside the start call; later
// segments resume in the frame's routine phase, or after a physics step for WaitForFixedUpdate.
// A routine stops when it returns, throws (logged at error level), is stopped by its handle, or
// when its host's object is deactivated or destroyed.
#include <concepts>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/block_pool.h"
#include "engine/core/rc.h"

namespace engine {

class Behaviour;
class Routine;
class RoutineHandle;

namespace detail {

struct RoutinePromise;
using RoutineFrame = std::coroutine_handle<RoutinePromise>;

enum class WaitKind { None, Frame, ScaledTime, RealTime, FixedStep, Routine, Condition };

// The engine's record of a started routine; outlives its coroutine frame while handles remain.
struct RoutineState : RcObject {
    static void* operator new(std::size_t size) { return BlockPool::Take(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        BlockPool::Give(block, size);
    }
    RoutineFrame frame{};
    Behaviour* host = nullptr;  // valid while not finished: routines stop before a host goes
    bool finished = false;
    bool running = false;  // inside a resume: stopping then only marks it finished
    WaitKind wait = WaitKind::None;
    int suspendFrame = 0;
    long suspendFixedStep = 0;
    double until = 0;
    Rc<RoutineState> awaited;
    std::function<bool()> condition;
    ~RoutineState() override;
};

// The base of everything a routine can co_await.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

// Waiting for another routine to end; resumes no earlier than the next frame.
struct RoutineWait : WaitBase {
    Rc<RoutineState> awaited;
    void await_suspend(RoutineFrame frame) const;
};

struct RoutinePromise {
    static void* operator new(std::size_t size) { return BlockPool::Take(size); }
    static void operator delete(void* frame, std::size_t size) noexcept {
        BlockPool::Give(frame, size);
    }

    RoutineState* state = nullptr;
    std::exception_ptr error;

    Routine get_return_object() noexcept;
    std::suspend_always initial_suspend() const noexcept { return {}; }
    std::suspend_always final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    // co_await a routine: it starts on the same host (its first segment runs at once) and this
    // routine resumes once it has ended, no earlier than the next frame.
    RoutineWait await_transform(Routine&& routine);
    RoutineWait await_transform(const RoutineHandle& handle);
    template <class W>
    requires std::derived_from<std::remove_cvref_t<W>, WaitBase> W && await_transform(W&& wait)
    const noexcept { return std::forward<W>(wait); }
};

}  // namespace detail

// A routine not yet started: owns its suspended coroutine frame until StartRoutine takes it.
class Routine {
  public:
    using promise_type = detail::RoutinePromise;

    Routine() = default;
    Routine(Routine&& other) noexcept : m_Frame(std::exchange(other.m_Frame, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Whether this holds a routine that was not started yet.
    explicit operator bool() const noexcept { return static_cast<bool>(m_Frame); }

  private:
    friend struct detail::RoutinePromise;
    friend RoutineHandle StartRoutineOn(Behaviour* host, Routine routine);
    explicit Routine(detail::RoutineFrame frame) : m_Frame(frame) {}
    detail::RoutineFrame m_Frame{};
};

inline Routine detail::RoutinePromise::get_return_object() noexcept {
    return Routine(RoutineFrame::from_promise(*this));
}

// The handle of a started routine. IsRunning() tells whether the routine is still alive; a set
// handle may refer to a routine that has already ended.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    RoutineHandle(std::nullptr_t) {}

    bool IsRunning() const noexcept { return m_State && !m_State->finished; }
    // Whether the handle was set (the routine may have ended since).
    explicit operator bool() const noexcept { return static_cast<bool>(m_State); }
    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) noexcept {
        return a.m_State == b.m_State;
    }
    friend bool operator==(const RoutineHandle& a, std::nullptr_t) noexcept { return !a.m_State; }

  private:
    friend class Behaviour;
    friend struct detail::RoutinePromise;
    friend RoutineHandle StartRoutineOn(Behaviour* host, Routine routine);
    explicit RoutineHandle(Rc<detail::RoutineState> state) : m_State(std::move(state)) {}
    Rc<detail::RoutineState> m_State;
};

// Resume in the next frame's routine phase.
struct NextFrame : detail::WaitBase {
    void await_suspend(detail::RoutineFrame frame) const;
};

// Resume once this many seconds of scaled game time have passed (never while the time scale is
// 0), no earlier than the next frame.
struct WaitForSeconds : detail::WaitBase {
    explicit WaitForSeconds(float seconds) : seconds(seconds) {}
    float seconds;
    void await_suspend(detail::RoutineFrame frame) const;
};

// Resume once this many seconds of real time have passed, whatever the time scale.
struct WaitForSecondsRealtime : detail::WaitBase {
    explicit WaitForSecondsRealtime(float seconds) : seconds(seconds) {}
    float seconds;
    void await_suspend(detail::RoutineFrame frame) const;
};

// Resume right after the next physics step (after the physics systems of that step).
struct WaitForFixedUpdate : detail::WaitBase {
    void await_suspend(detail::RoutineFrame frame) const;
};

// Resume in the first routine phase, from the next frame on, at which done() answers true.
// The extension point for waits on other systems (a tween's completion).
struct WaitUntil : detail::WaitBase {
    explicit WaitUntil(std::function<bool()> done) : done(std::move(done)) {}
    std::function<bool()> done;
    void await_suspend(detail::RoutineFrame frame) const;
};

// What Behaviour::StartRoutine does; hosts are behaviours.
RoutineHandle StartRoutineOn(Behaviour* host, Routine routine);

namespace detail {
// Ends a routine (its frame is destroyed now, or when its running segment reaches a wait).
void StopRoutineState(RoutineState& state);
// The routine phases of the frame loop.
void RunFrameRoutines();
void RunFixedStepRoutines();
// Ends every routine (engine reset).
void StopEveryRoutine();
}  // namespace detail

}  // namespace engine
