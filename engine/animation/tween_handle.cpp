/*
 * Implements the handle through which callers read, command and configure a tween. A handle holds
 * just an index and a generation, and its calls look the slot up again, so one whose tween is gone
 * reads as zero, false or empty and its setters change nothing. Reads and settings that leave
 * timing alone use Find; commands and timing settings use Commandable, which also turns away
 * tweens owned by a sequence. Commands that run callbacks carry a key and an epoch, and stop when
 * a step reports that the tween was killed or commanded meanwhile.
 */
#include "engine/animation/tween_handle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/animation/tween_runner.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/math/random.h"

namespace engine {

using namespace detail::tween;

// --- reads ------------------------------------------------------------------------------------

bool TweenHandle::IsActive() const {
    return Find(m_Index, m_Generation) != nullptr;
}

bool TweenHandle::IsPlaying() const {
    Slot* slot = Find(m_Index, m_Generation);
    // A nested tween moves only with its sequence, so the root's state is the one that counts.
    return slot != nullptr && RootOf(*slot).playing;
}

bool TweenHandle::IsComplete() const {
    Slot* slot = Find(m_Index, m_Generation);
    return slot != nullptr && slot->complete;
}

bool TweenHandle::IsBackwards() const {
    Slot* slot = Find(m_Index, m_Generation);
    return slot != nullptr && slot->backwards;
}

bool TweenHandle::IsInSequence() const {
    Slot* slot = Find(m_Index, m_Generation);
    return slot != nullptr && ParentOf(*slot) != nullptr;
}

float TweenHandle::Elapsed(bool includeLoops) const {
    Slot* slot = Find(m_Index, m_Generation);
    if (slot == nullptr || slot->delayElapsed < slot->delay)
        return 0;
    // With a duration of 2, loop index 1 and loop time 0.5, this gives 2.5 with loops and 0.5
    // without.
    float done = includeLoops ? slot->duration * static_cast<float>(slot->loopIndex) : 0;
    return done + slot->loopTime;
}

float TweenHandle::Duration(bool includeLoops) const {
    Slot* slot = Find(m_Index, m_Generation);
    if (slot == nullptr)
        return 0;
    if (!includeLoops)
        return slot->duration;
    // Endless loops are stored as a negative count; infinity also serves Goto as an upper bound
    // that cuts nothing off.
    if (slot->loops < 0)
        return std::numeric_limits<float>::infinity();
    return slot->duration * static_cast<float>(slot->loops);
}

float TweenHandle::Delay() const {
    Slot* slot = Find(m_Index, m_Generation);
    return slot != nullptr ? slot->delay : 0;
}

int TweenHandle::Loops() const {
    Slot* slot = Find(m_Index, m_Generation);
    return slot != nullptr ? slot->loops : 0;
}

int TweenHandle::CompletedLoops() const {
    Slot* slot = Find(m_Index, m_Generation);
    if (slot == nullptr)
        return 0;
    // A complete tween keeps the index of its last loop instead of moving past it: after 3 loops
    // the index is 2, so one is added.
    return slot->complete ? slot->loopIndex + 1 : slot->loopIndex;
}

WaitUntil TweenHandle::WaitForCompletion() const {
    TweenHandle handle = *this;
    // The handle is captured by value, so the wait doesn't depend on the caller's copy. Being
    // inactive also ends the wait, since an auto-kill tween is gone right after completing and a
    // killed one would otherwise be waited on forever.
    return WaitUntil([handle] { return !handle.IsActive() || handle.IsComplete(); });
}

const Object* TweenHandle::Target() const {
    Slot* slot = Find(m_Index, m_Generation);
    return slot != nullptr ? slot->target.Get() : nullptr;
}

const std::string& TweenHandle::Id() const {
    // Gives inactive handles a string that outlives the call, as the result is a reference.
    static const std::string none;
    Slot* slot = Find(m_Index, m_Generation);
    return slot != nullptr ? slot->id : none;
}

// --- commands ---------------------------------------------------------------------------------

void TweenHandle::Play() {
    Slot* slot = Commandable(m_Index, m_Generation, "Play");
    if (slot == nullptr || slot->playing)
        return;
    // Nothing to play toward: at the end going forward, at the start going back.
    if (!slot->backwards && slot->complete)
        return;
    if (slot->backwards && slot->loopIndex == 0 && slot->loopTime == 0)
        return;
    SetPlaying(Key{m_Index, m_Generation}, slot->epoch, true);
}

void TweenHandle::Pause() {
    if (Slot* slot = Commandable(m_Index, m_Generation, "Pause"))
        SetPlaying(Key{m_Index, m_Generation}, slot->epoch, false);
}

void TweenHandle::TogglePause() {
    Slot* slot = Commandable(m_Index, m_Generation, "TogglePause");
    if (slot == nullptr)
        return;
    if (slot->playing)
        Pause();
    else
        Play();
}

void TweenHandle::PlayForward() {
    if (Slot* slot = Commandable(m_Index, m_Generation, "PlayForward")) {
        // The direction is set before Play, whose end checks depend on it. A tween that is already
        // playing just changes direction.
        slot->backwards = false;
        Play();
    }
}

void TweenHandle::PlayBackwards() {
    if (Slot* slot = Commandable(m_Index, m_Generation, "PlayBackwards")) {
        // With the direction turned first, a complete tween kept without auto-kill gets past
        // Play's check for completion and can run back.
        slot->backwards = true;
        Play();
    }
}

void TweenHandle::Flip() {
    // Changes the direction only; a paused tween stays paused.
    if (Slot* slot = Commandable(m_Index, m_Generation, "Flip"))
        slot->backwards = !slot->backwards;
}

void TweenHandle::Rewind(bool includeDelay) {
    Slot* slot = Commandable(m_Index, m_Generation, "Rewind");
    if (slot == nullptr)
        return;
    Key key{m_Index, m_Generation};
    // The new epoch makes an update in progress stop when this is called from one of the tween's
    // own callbacks. It is read back after the bump, so the steps below count as current.
    BumpEpoch(key);
    std::uint32_t epoch = slot->epoch;
    // The steps can run callbacks that kill or command this tween; a false result ends the rewind
    // before the slot is used again.
    if (!ToStart(key, epoch))
        return;
    // Marking the whole delay as elapsed is how it is skipped; 0 makes the tween wait it out
    // again.
    slot->delayElapsed = includeDelay ? 0 : slot->delay;
    if (!SetPlaying(key, epoch, false))
        return;
    Call(key, epoch, slot->onRewind);
}

void TweenHandle::Restart(bool includeDelay) {
    Slot* slot = Commandable(m_Index, m_Generation, "Restart");
    if (slot == nullptr)
        return;
    Key key{m_Index, m_Generation};
    BumpEpoch(key);
    std::uint32_t epoch = slot->epoch;
    // A sequence has to bring its nested tweens back too, which can be interrupted, hence the
    // check; other kinds just reset their own state.
    if (slot->kind == Kind::Sequence) {
        if (!ToStart(key, epoch))
            return;
    } else {
        ResetState(key);
    }
    slot->delayElapsed = includeDelay ? 0 : slot->delay;
    slot->backwards = false;
    SetPlaying(key, epoch, true);
}

void TweenHandle::Complete() {
    if (Commandable(m_Index, m_Generation, "Complete") != nullptr)
        CompleteSlot(Key{m_Index, m_Generation});
}

void TweenHandle::Kill(bool complete) {
    if (Commandable(m_Index, m_Generation, "Kill") == nullptr)
        return;
    Key key{m_Index, m_Generation};
    // Completing can already end an auto-kill tween, so KillSlot is given the key and not a slot
    // pointer obtained earlier.
    if (complete)
        CompleteSlot(key);
    KillSlot(key);
}

void TweenHandle::Goto(float position, bool andPlay) {
    Slot* slot = Commandable(m_Index, m_Generation, "Goto");
    if (slot == nullptr)
        return;
    Key key{m_Index, m_Generation};
    BumpEpoch(key);
    std::uint32_t epoch = slot->epoch;
    float full = Duration(true);
    // NaN is handled first because std::clamp would let it through.
    position = std::isnan(position) ? 0 : std::clamp(position, 0.0f, full);
    slot->delayElapsed = slot->delay;
    // A tween placed before its first update must capture its start value now, since Show works
    // from it. The started flag is set before the callback runs, so a nested Goto doesn't start it
    // twice.
    if (!slot->started) {
        slot->started = true;
        Capture(*slot);
        if (!Call(key, epoch, slot->onStart))
            return;
    }
    // A zero duration makes the full length 0, so a finite tween counts as finished at any
    // position.
    bool finished = slot->loops >= 0 && position >= full;
    slot->complete = false;
    if (finished) {
        // The end belongs to the last loop: with 3 loops of 2 seconds, position 6 gives loop 2 at
        // time 2, not loop 3 at time 0.
        slot->loopIndex = std::max(slot->loops, 1) - 1;
        slot->loopTime = slot->duration;
    } else {
        // In the same tween, position 5 falls in loop 2 at time 1. The limits on index and time
        // keep float rounding near a loop boundary from leaving the valid range.
        int index = LoopIndexAt(position, slot->duration);
        if (slot->loops > 0)
            index = std::min(index, slot->loops - 1);
        slot->loopIndex = std::max(index, 0);
        slot->loopTime = std::clamp(position - slot->duration * static_cast<float>(slot->loopIndex),
                                    0.0f, slot->duration);
    }
    if (!Show(key, epoch, slot->loopTime, false) || !Call(key, epoch, slot->onUpdate))
        return;
    // Reaching the end goes through Finish, so andPlay has no effect there.
    if (finished) {
        Finish(key, epoch, false);
        return;
    }
    SetPlaying(key, epoch, andPlay);
}

void TweenHandle::SetFullPosition(float position) {
    Slot* slot = Commandable(m_Index, m_Generation, "SetFullPosition");
    // Passing the current state on keeps a playing tween playing and a paused one paused, unless
    // the position is the end.
    if (slot != nullptr)
        Goto(position, slot->playing);
}

// --- settings ---------------------------------------------------------------------------------

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (Slot* slot = Find(m_Index, m_Generation))
        slot->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (Slot* slot = Commandable(m_Index, m_Generation, "SetDelay")) {
        slot->delay = SanitizedTime(seconds);
        // A started tween has its delay behind it, so a new delay must not make it wait again.
        // Before the start, time already waited counts: after 0.5 seconds, a delay of 2 leaves
        // 1.5, and a delay of 0.2 is over.
        slot->delayElapsed =
            slot->started ? slot->delay : std::min(slot->delayElapsed, slot->delay);
    }
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int count, LoopType type) {
    if (Slot* slot = Commandable(m_Index, m_Generation, "SetLoops")) {
        // Any negative count becomes -1 for endless, and 0 becomes 1.
        slot->loops = count < 0 ? -1 : std::max(count, 1);
        slot->loopType = type;
        // Lowering the count keeps the index valid: at loop index 4, a new count of 3 moves it to
        // 2.
        if (slot->loops > 0 && slot->loopIndex >= slot->loops)
            slot->loopIndex = slot->loops - 1;
    }
    return *this;
}

TweenHandle& TweenHandle::SetAutoKill(bool autoKill) {
    if (Slot* slot = Commandable(m_Index, m_Generation, "SetAutoKill"))
        slot->autoKill = autoKill;
    return *this;
}

TweenHandle& TweenHandle::SetRelative(bool relative) {
    if (Slot* slot = Find(m_Index, m_Generation))
        slot->relative = relative;
    return *this;
}

TweenHandle& TweenHandle::SetSpeedBased(bool speedBased) {
    if (Slot* slot = Find(m_Index, m_Generation))
        slot->speedBased = speedBased;
    return *this;
}

TweenHandle& TweenHandle::SetRealTime(bool realTime) {
    if (Slot* slot = Commandable(m_Index, m_Generation, "SetRealTime"))
        slot->realTime = realTime;
    return *this;
}

TweenHandle& TweenHandle::SetTarget(Object* target) {
    if (Slot* slot = Find(m_Index, m_Generation)) {
        slot->target = FixedRef<Object>(target);
        // Records that a target was given, which a null reference alone can't tell from a target
        // since destroyed.
        slot->hasTarget = target != nullptr;
    }
    return *this;
}

TweenHandle& TweenHandle::SetId(std::string id) {
    if (Slot* slot = Find(m_Index, m_Generation))
        slot->id = std::move(id);
    return *this;
}

namespace {
// Shared by the callback setters below; the member pointer picks the slot's field. Each field
// holds one delegate, so setting it again replaces the earlier callback. Find is used, so nested
// tweens accept callbacks too.
TweenHandle& SetCallback(TweenHandle& handle, std::uint32_t index, std::uint32_t generation,
                         Delegate<void()> Slot::*field, const Delegate<void()>& callback) {
    if (Slot* slot = Find(index, generation))
        slot->*field = callback;
    return handle;
}
}  // namespace

TweenHandle& TweenHandle::OnStart(const Delegate<void()>& callback) {
    return SetCallback(*this, m_Index, m_Generation, &Slot::onStart, callback);
}

TweenHandle& TweenHandle::OnPlay(const Delegate<void()>& callback) {
    return SetCallback(*this, m_Index, m_Generation, &Slot::onPlay, callback);
}

TweenHandle& TweenHandle::OnPause(const Delegate<void()>& callback) {
    return SetCallback(*this, m_Index, m_Generation, &Slot::onPause, callback);
}

TweenHandle& TweenHandle::OnUpdate(const Delegate<void()>& callback) {
    return SetCallback(*this, m_Index, m_Generation, &Slot::onUpdate, callback);
}

TweenHandle& TweenHandle::OnRewind(const Delegate<void()>& callback) {
    return SetCallback(*this, m_Index, m_Generation, &Slot::onRewind, callback);
}

TweenHandle& TweenHandle::OnStepComplete(const Delegate<void()>& callback) {
    return SetCallback(*this, m_Index, m_Generation, &Slot::onStepComplete, callback);
}

TweenHandle& TweenHandle::OnComplete(const Delegate<void()>& callback) {
    return SetCallback(*this, m_Index, m_Generation, &Slot::onComplete, callback);
}

TweenHandle& TweenHandle::OnKill(const Delegate<void()>& callback) {
    return SetCallback(*this, m_Index, m_Generation, &Slot::onKill, callback);
}

}  // namespace engine
