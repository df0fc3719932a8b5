/*
 * Runs coroutines as routines tied to a host Behaviour. StartRoutineOn moves the coroutine frame
 * into a RoutineState record, lists it globally and on the host, and runs the first segment at
 * once. Each wait then writes its kind and stamps into the record through Suspending, and the
 * frame and fixed-step phases poll the global list and resume what is due. Finished records stay
 * listed until a phase ends, so that positions hold while it loops.
 */
#include "engine/core/routine.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/behaviour.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/internal/world.h"

namespace engine {

namespace detail {
namespace {

// Allocated once and not deleted, so the list stays usable during static destruction. Its order is
// start order, which is also the order of resuming.
std::vector<Rc<RoutineState>>& AllRoutines() {
    static auto* routines = new std::vector<Rc<RoutineState>>();
    return *routines;
}

// The handle is cleared before the frame is destroyed: destructors of the coroutine's locals may
// come back to this record and must not destroy it twice.
void DestroyFrame(RoutineState& state) {
    if (state.frame) {
        RoutineFrame frame = std::exchange(state.frame, {});
        frame.destroy();
    }
}

// Routines finished since the list was last pruned: a frame in which none finished skips the
// pass over every record (hundreds in a fight, each in a block of its own).
std::size_t g_FinishedSincePrune = 0;

// Marks the record ended and lets go of what it waited for. A frame that is executing cannot be
// destroyed, so for a running routine that is left to the end of Resume.
void Finish(RoutineState& state) {
    state.finished = true;
    ++g_FinishedSincePrune;
    state.wait = WaitKind::None;
    state.awaited = nullptr;
    state.condition = nullptr;
    if (!state.running)
        DestroyFrame(state);
}

void LogFailure(const std::exception_ptr& error, const Object* context) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        Log::Error(ExceptionText(failure), context);
    } catch (...) {
        Log::Error("Unknown exception", context);
    }
}

void Resume(RoutineState& state) {
    // The segment may stop routines and drop the lists' references, so this one keeps the record
    // alive until the end.
    Rc<RoutineState> keep(&state);
    state.running = true;
    // Cleared before resuming, because the segment sets its next wait itself when it suspends.
    state.wait = WaitKind::None;
    state.frame.resume();
    state.running = false;
    RoutinePromise& promise = state.frame.promise();
    if (promise.error) {
        // Taken out of the promise, which dies with the frame.
        std::exception_ptr error = std::exchange(promise.error, nullptr);
        LogFailure(error, state.host);
        Finish(state);
    } else if (state.frame.done()) {
        Finish(state);
    }
    // Stopped from inside its own segment: the frame could only go now that it is suspended.
    if (state.finished)
        DestroyFrame(state);
}

RoutineState& Suspending(RoutineFrame frame, WaitKind kind) {
    RoutineState& state = *frame.promise().state;
    state.wait = kind;
    state.suspendFrame = Time::FrameCount();
    state.suspendFixedStep = FixedStepCount();
    return state;
}

bool Ready(RoutineState& state) {
    // A routine never resumes here in the frame it suspended in: one suspended in frame 5 is ready
    // in frame 6 at the earliest, even for a wait of 0 seconds.
    if (Time::FrameCount() <= state.suspendFrame)
        return false;
    switch (state.wait) {
        case WaitKind::Frame:
            return true;
        case WaitKind::ScaledTime:
            return Time::GameTime() >= state.until;
        case WaitKind::RealTime:
            return Time::RealtimeSinceStartup() >= state.until;
        case WaitKind::Routine:
            // A null awaited, as left by a nested routine that could not start, counts as
            // finished, so the waiter goes on instead of hanging.
            return !state.awaited || state.awaited->finished;
        case WaitKind::Condition:
            return state.condition();
        case WaitKind::FixedStep:
        case WaitKind::None:
            return false;
    }
    return false;
}

bool Resumable(const RoutineState& state) {
    return !state.finished && !state.running && state.frame && !World::IsPendingDestroy(state.host);
}

void Prune() {
    if (g_FinishedSincePrune == 0)
        return;
    g_FinishedSincePrune = 0;
    std::erase_if(AllRoutines(), [](const Rc<RoutineState>& s) { return s->finished; });
}

}  // namespace

RoutineState::~RoutineState() {
    DestroyFrame(*this);
}

void StopRoutineState(RoutineState& state) {
    if (!state.finished)
        Finish(state);
}

void RunFrameRoutines() {
    auto& routines = AllRoutines();
    // Routines started during the phase are not in the first `count` and wait for the next frame.
    const size_t count = routines.size();
    // Walks by index and holds its own reference, since a resumed routine may start others and
    // make the vector reallocate.
    for (size_t i = 0; i < count; ++i) {
        Rc<RoutineState> state = routines[i];
        // The wait first: it is in the record, while resumability reads the host.
        if (state->wait == WaitKind::FixedStep || !Resumable(*state))
            continue;
        bool ready = false;
        try {
            ready = Ready(*state);
        } catch (...) {
            LogFailure(std::current_exception(), state->host);
            Finish(*state);
            continue;
        }
        if (ready)
            Resume(*state);
    }
    // A routine waiting for one that ended later in this phase resumes in this phase too.
    for (bool progressed = true; progressed;) {
        progressed = false;
        for (size_t i = 0; i < count; ++i) {
            Rc<RoutineState> state = routines[i];
            if (state->wait == WaitKind::Routine && Resumable(*state) && Ready(*state)) {
                Resume(*state);
                progressed = true;
            }
        }
    }
    Prune();
}

void RunFixedStepRoutines() {
    auto& routines = AllRoutines();
    const size_t count = routines.size();
    const long step = FixedStepCount();
    for (size_t i = 0; i < count; ++i) {
        Rc<RoutineState> state = routines[i];
        // A routine suspended during step 8 carries the count 8 and resumes in step 9, while one
        // suspended in Update after step 7 resumes in step 8.
        if (state->wait == WaitKind::FixedStep && step > state->suspendFixedStep &&
            Resumable(*state))
            Resume(*state);
    }
    Prune();
}

void StopEveryRoutine() {
    // Moved out first: destroying frames can run code that starts routines, which must not alter
    // the list being walked.
    std::vector<Rc<RoutineState>> routines = std::move(AllRoutines());
    AllRoutines().clear();
    for (auto& state : routines)
        StopRoutineState(*state);
}

void RoutineWait::await_suspend(RoutineFrame frame) const {
    Suspending(frame, WaitKind::Routine).awaited = awaited;
}

RoutineWait RoutinePromise::await_transform(Routine&& routine) {
    RoutineWait wait;
    // The nested routine starts on the same host and runs its first segment before the parent
    // suspends. A parent stopped within its own segment starts nothing more.
    if (!state->finished)
        wait.awaited = StartRoutineOn(state->host, std::move(routine)).m_State;
    return wait;
}

RoutineWait RoutinePromise::await_transform(const RoutineHandle& handle) {
    RoutineWait wait;
    wait.awaited = handle.m_State;
    return wait;
}

}  // namespace detail

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_Frame)
            m_Frame.destroy();
        m_Frame = std::exchange(other.m_Frame, {});
    }
    return *this;
}

// Only a routine that was not started still has a frame here; StartRoutineOn empties the handle it
// takes.
Routine::~Routine() {
    if (m_Frame)
        m_Frame.destroy();
}

void NextFrame::await_suspend(detail::RoutineFrame frame) const {
    detail::Suspending(frame, detail::WaitKind::Frame);
}

// Stores a deadline, not a countdown: 0.5 s from time 2.0 gives 2.5, and with 0.2 s frames the
// routine resumes at 2.6.
void WaitForSeconds::await_suspend(detail::RoutineFrame frame) const {
    detail::Suspending(frame, detail::WaitKind::ScaledTime).until =
        static_cast<double>(Time::GameTime()) + seconds;
}

void WaitForSecondsRealtime::await_suspend(detail::RoutineFrame frame) const {
    detail::Suspending(frame, detail::WaitKind::RealTime).until =
        static_cast<double>(Time::RealtimeSinceStartup()) + seconds;
}

void WaitForFixedUpdate::await_suspend(detail::RoutineFrame frame) const {
    detail::Suspending(frame, detail::WaitKind::FixedStep);
}

void WaitUntil::await_suspend(detail::RoutineFrame frame) const {
    detail::Suspending(frame, detail::WaitKind::Condition).condition = done;
}

RoutineHandle StartRoutineOn(Behaviour* host, Routine routine) {
    if (!routine.m_Frame)
        return {};
    if (!IsAlive(host) || host->GetSceneObject() == nullptr ||
        !host->GetSceneObject()->ActiveInHierarchy()) {
        Log::Error(fmt::format("Routine couldn't be started because the object '{}' is inactive.",
                               host ? host->Name() : std::string("null")),
                   host);
        // The frame still belongs to the routine parameter, which destroys it.
        return {};
    }
    auto state = MakeRc<detail::RoutineState>();
    state->frame = std::exchange(routine.m_Frame, {});
    state->host = host;
    // A bare pointer, since the record owns the frame and a counted reference would form a cycle.
    // It must be set before the first segment, whose waits reach the record through it.
    state->frame.promise().state = state.Get();
    detail::AllRoutines().push_back(state);
    std::erase_if(host->m_Routines, [](const Rc<detail::RoutineState>& s) { return s->finished; });
    // Hosts often run a few routines at once: room for them at the first, rather than a regrowth
    // at each new peak.
    if (host->m_Routines.capacity() == 0)
        host->m_Routines.reserve(4);
    host->m_Routines.push_back(state);
    // Runs up to the first wait inside this call, so the returned handle may already refer to a
    // finished routine.
    detail::Resume(*state);
    return RoutineHandle(state);
}

}  // namespace engine
