/*
 * Runs tweens in a pool of reusable slots, stepped by one player loop system. Tween::To fills a
 * slot and returns a handle of index and generation, which the handle's methods resolve again on
 * each call, so a stale handle does nothing. UpdateAll visits tweens in creation order; UpdateSlot
 * advances the time and fires the callbacks, and Finish ends the tween. Callbacks may start,
 * restart or kill tweens, so the slot is looked up and its epoch compared again after each one.
 */
#include "engine/tween.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/exceptions.h"
#include "engine/log.h"
#include "engine/player_loop.h"
#include "engine/static_state.h"

namespace engine {

float Evaluate(Ease ease, float t) {
    // NaN lands here too. Returning both ends directly keeps them exact, free of the curves'
    // rounding.
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    constexpr float kPi = std::numbers::pi_v<float>;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad: {
            // Two parabolas meet at 0.5: t = 0.25 gives 0.125, and t = 0.75 gives u = 0.5 and so
            // 0.875.
            if (t < 0.5f)
                return 2 * t * t;
            float u = -2 * t + 2;
            return 1 - u * u / 2;
        }
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
    }
    return t;
}

namespace {

struct Slot {
    std::uint32_t generation = 1;
    // Moves on with every Restart, so an update interrupted by a restart stops there.
    std::uint32_t epoch = 0;
    bool alive = false;
    bool playing = false;
    bool started = false;
    // Set once the end value is due, so that a Complete call from a callback cannot run the ending
    // a second time.
    bool completing = false;
    bool realTime = false;
    bool hasTarget = false;
    float from = 0;
    float to = 0;
    float duration = 0;
    float delay = 0;
    float elapsed = 0;
    Ease ease = kDefaultEase;
    FixedRef<Object> target;
    Delegate<void(float)> onStep;
    Delegate<void()> onStart;
    Delegate<void()> onUpdate;
    Delegate<void()> onComplete;
    Delegate<void()> onKill;
};

struct Key {
    std::uint32_t index;
    std::uint32_t generation;
};

struct Registry {
    // Grows when a callback starts a tween, which can move every slot; a Slot pointer must not be
    // used after a callback has run.
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<Key> order;  // creation order; dead entries are dropped after each pass
    int live = 0;
    bool systemAdded = false;
};

Registry& Reg() {
    static Registry registry;
    return registry;
}

// Generation 0 belongs to no tween. The pointer is good only until the next callback or Tween::To.
Slot* Find(std::uint32_t index, std::uint32_t generation) {
    Registry& reg = Reg();
    if (generation == 0 || index >= reg.slots.size())
        return nullptr;
    Slot& slot = reg.slots[index];
    return slot.alive && slot.generation == generation ? &slot : nullptr;
}

bool Same(Key key, std::uint32_t epoch) {
    Slot* slot = Find(key.index, key.generation);
    return slot != nullptr && slot->epoch == epoch;
}

// Frees a live slot without running its kill callback. The new generation makes old handles and
// keys stale, and a wrap from the largest value goes to 1 because Find rejects 0. The entry in the
// order list stays until the pass ends. Calling this on a free slot would list it twice and hand
// it to two tweens.
void Release(std::uint32_t index) {
    Registry& reg = Reg();
    Slot& slot = reg.slots[index];
    std::uint32_t next = slot.generation + 1;
    slot = Slot();
    slot.generation = next == 0 ? 1 : next;
    reg.freeSlots.push_back(index);
    --reg.live;
}

const Object* Context(Key key) {
    Slot* slot = Find(key.index, key.generation);
    return slot != nullptr ? slot->target.Get() : nullptr;
}

// Call only from inside a catch block: the bare throw raises the current exception again to learn
// its type, and with none in flight it would terminate the program.
void LogFailure(const Object* context) {
    try {
        throw;
    } catch (const std::exception& failure) {
        Log::Error(ExceptionText(failure), context);
    } catch (...) {
        Log::Error("Unknown exception", context);
    }
}

// Ends the tween and then runs its kill callback (the slot is already free, so the callback may
// start a tween in it).
void KillSlot(Key key) {
    Slot* slot = Find(key.index, key.generation);
    if (slot == nullptr)
        return;
    // Callback and context are taken out first, because Release resets the slot that holds them.
    Delegate<void()> onKill = std::move(slot->onKill);
    const Object* context = slot->target.Get();
    Release(key.index);
    if (!onKill)
        return;
    try {
        onKill();
    } catch (...) {
        LogFailure(context);
    }
}

// Calls a copy of a callback (the slot may be reused while it runs); a failure is logged and kills
// the tween. False when the tween is gone or was restarted meanwhile.
template <class... A>
bool Call(Key key, std::uint32_t epoch, Delegate<void(A...)> callback, A... args) {
    if (callback) {
        try {
            callback(args...);
        } catch (...) {
            LogFailure(Context(key));
            // The callback may have restarted its tween before it threw; that new run has another
            // epoch and is left alone.
            if (Same(key, epoch))
                KillSlot(key);
            return false;
        }
    }
    return Same(key, epoch);
}

// The end of a tween whose step already showed the end value.
void Finish(Key key, std::uint32_t epoch) {
    // No null check is needed, since callers arrive straight after a Call that returned true.
    Slot* slot = Find(key.index, key.generation);
    slot->completing = true;
    // A completion callback that restarts the tween changes the epoch, so the kill below is
    // skipped and the tween runs again.
    if (!Call(key, epoch, slot->onComplete))
        return;
    KillSlot(key);
}

bool Begin(Key key, std::uint32_t epoch) {
    Slot* slot = Find(key.index, key.generation);
    if (slot->started)
        return true;
    // Marked before the call, so that completing the tween from its own start callback does not
    // fire that callback again.
    slot->started = true;
    return Call(key, epoch, slot->onStart);
}

// Jumps to the end regardless of pause or remaining delay: the start callback if it is still due,
// one step with the end value, then completion and kill. The update callback is not run.
void CompleteSlot(Key key) {
    Slot* slot = Find(key.index, key.generation);
    if (slot == nullptr || slot->completing)
        return;
    slot->completing = true;
    std::uint32_t epoch = slot->epoch;
    if (!Begin(key, epoch))
        return;
    slot = Find(key.index, key.generation);
    if (!Call(key, epoch, slot->onStep, slot->to))
        return;
    Finish(key, epoch);
}

void UpdateSlot(Key key) {
    Slot* slot = Find(key.index, key.generation);
    if (slot == nullptr)
        return;
    // hasTarget tells a lost target from one never set. A tween that lost its target is dropped
    // without its kill callback, even while paused.
    if (slot->hasTarget && !slot->target) {
        Release(key.index);
        return;
    }
    if (!slot->playing || slot->completing)
        return;
    float dt = slot->realTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    // With no time passed, as at a time scale of 0, no callback fires.
    if (!(dt > 0))
        return;
    slot->elapsed += dt;
    if (slot->elapsed < slot->delay)
        return;
    std::uint32_t epoch = slot->epoch;
    if (!Begin(key, epoch))
        return;
    slot = Find(key.index, key.generation);
    // Time beyond the delay already counts: a delay of 1, a duration of 2 and an elapsed time of
    // 1.5 give position 0.5, so t is 0.25.
    float position = slot->elapsed - slot->delay;
    // A zero duration is done at once, which also keeps it out of the division below. The last
    // step passes the end value itself, not an interpolated one.
    bool done = !(position < slot->duration);
    float value = done ? slot->to
                       : slot->from + (slot->to - slot->from) *
                                          Evaluate(slot->ease, position / slot->duration);
    if (done)
        slot->completing = true;
    if (!Call(key, epoch, slot->onStep, value))
        return;
    slot = Find(key.index, key.generation);
    if (!Call(key, epoch, slot->onUpdate))
        return;
    if (done)
        Finish(key, epoch);
}

void UpdateAll() {
    Registry& reg = Reg();
    // The count is fixed up front, so tweens started by callbacks wait for the next pass. Indexing
    // is used because the list may grow and move meanwhile.
    size_t count = reg.order.size();
    for (size_t i = 0; i < count; ++i)
        UpdateSlot(reg.order[i]);
    std::erase_if(reg.order, [](Key key) { return Find(key.index, key.generation) == nullptr; });
}

// Kill callbacks are not run. The slots themselves stay, with their generations moved on, so
// handles from before the reset cannot match later tweens.
void ResetTweens() {
    Registry& reg = Reg();
    for (std::uint32_t i = 0; i < reg.slots.size(); ++i) {
        if (reg.slots[i].alive)
            Release(i);
    }
    reg.order.clear();
}

// Exists for its initialiser, which registers the reset during static initialisation.
const bool kResetRegistered = StaticState::Register("engine.Tween", &ResetTweens);

}  // namespace

TweenHandle Tween::To(float from, float to, float duration, const Delegate<void(float)>& onStep) {
    Registry& reg = Reg();
    if (!reg.systemAdded) {
        PlayerLoop::AddSystem(PlayerLoopSlot::AfterLateUpdate, BindStatic<&UpdateAll>());
        reg.systemAdded = true;
    }
    std::uint32_t index;
    if (!reg.freeSlots.empty()) {
        index = reg.freeSlots.back();
        reg.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(reg.slots.size());
        reg.slots.emplace_back();
    }
    // Taken only after the pool has grown, since growing may move the slots.
    Slot& slot = reg.slots[index];
    slot.alive = true;
    slot.playing = true;
    slot.from = from;
    slot.to = to;
    // Negative and NaN durations become 0, so the tween shows its end value on the first update
    // past its delay.
    slot.duration = duration > 0 ? duration : 0;
    slot.onStep = onStep;
    ++reg.live;
    reg.order.push_back(Key{index, slot.generation});
    return TweenHandle(index, slot.generation);
}

int Tween::Count() {
    return Reg().live;
}

bool TweenHandle::IsActive() const {
    return Find(m_Index, m_Generation) != nullptr;
}

bool TweenHandle::IsPlaying() const {
    Slot* slot = Find(m_Index, m_Generation);
    return slot != nullptr && slot->playing;
}

void TweenHandle::Play() {
    if (Slot* slot = Find(m_Index, m_Generation))
        slot->playing = true;
}

void TweenHandle::Pause() {
    if (Slot* slot = Find(m_Index, m_Generation))
        slot->playing = false;
}

void TweenHandle::Restart() {
    if (Slot* slot = Find(m_Index, m_Generation)) {
        // The generation stays, so handles remain valid, while the new epoch stops an update or
        // completion already under way. The delay is waited out again and the start callback fires
        // again.
        ++slot->epoch;
        slot->elapsed = 0;
        slot->started = false;
        slot->completing = false;
        slot->playing = true;
    }
}

void TweenHandle::Complete() {
    CompleteSlot(Key{m_Index, m_Generation});
}

void TweenHandle::Kill(bool complete) {
    // Completing ends in a kill as well, so both the completion and kill callbacks run; the other
    // branch runs only the kill callback.
    if (complete)
        CompleteSlot(Key{m_Index, m_Generation});
    else
        KillSlot(Key{m_Index, m_Generation});
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (Slot* slot = Find(m_Index, m_Generation))
        slot->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (Slot* slot = Find(m_Index, m_Generation))
        slot->delay = seconds > 0 ? seconds : 0;
    return *this;
}

TweenHandle& TweenHandle::SetRealTime(bool realTime) {
    if (Slot* slot = Find(m_Index, m_Generation))
        slot->realTime = realTime;
    return *this;
}

TweenHandle& TweenHandle::SetTarget(Object* target) {
    if (Slot* slot = Find(m_Index, m_Generation)) {
        slot->target = FixedRef<Object>(target);
        // Passing null unties the tween, which then runs without watching any object.
        slot->hasTarget = target != nullptr;
    }
    return *this;
}

TweenHandle& TweenHandle::OnStart(const Delegate<void()>& callback) {
    if (Slot* slot = Find(m_Index, m_Generation))
        slot->onStart = callback;
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(const Delegate<void()>& callback) {
    if (Slot* slot = Find(m_Index, m_Generation))
        slot->onUpdate = callback;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(const Delegate<void()>& callback) {
    if (Slot* slot = Find(m_Index, m_Generation))
        slot->onComplete = callback;
    return *this;
}

TweenHandle& TweenHandle::OnKill(const Delegate<void()>& callback) {
    if (Slot* slot = Find(m_Index, m_Generation))
        slot->onKill = callback;
    return *this;
}

}  // namespace engine
