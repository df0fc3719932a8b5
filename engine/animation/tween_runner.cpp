#include "engine/animation/tween_runner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"

namespace engine::detail::tween {

Registry& Reg() {
    static Registry registry;
    return registry;
}

Slot* Find(std::uint32_t index, std::uint32_t generation) {
    Registry& reg = Reg();
    if (generation == 0 || index >= reg.slots.size())
        return nullptr;
    Slot& slot = reg.slots[index];
    return slot.alive && slot.generation == generation ? &slot : nullptr;
}

Slot* Find(Key key) {
    return Find(key.index, key.generation);
}

bool Same(Key key, std::uint32_t epoch) {
    Slot* slot = Find(key);
    return slot != nullptr && slot->epoch == epoch;
}

bool IsTransformKind(Kind kind) {
    return kind == Kind::Position || kind == Kind::LocalPosition || kind == Kind::Scale ||
           kind == Kind::ScaleY || kind == Kind::Shake;
}

bool Gone(const Slot& slot) {
    return (slot.hasTarget && !slot.target) || (IsTransformKind(slot.kind) && !slot.transform);
}

Slot* ParentOf(const Slot& slot) {
    return Find(slot.parent);
}

const Slot& RootOf(const Slot& slot) {
    const Slot* at = &slot;
    while (const Slot* up = ParentOf(*at))
        at = up;
    return *at;
}

void Release(std::uint32_t index) {
    Registry& reg = Reg();
    Slot& slot = reg.slots[index];
    std::uint32_t next = slot.generation + 1;
    slot = Slot();
    slot.generation = next == 0 ? 1 : next;
    reg.freeSlots.push_back(index);
    --reg.live;
}

// The tween and everything nested in it, outermost first.
void Collect(Key key, std::vector<Key>& keys) {
    Slot* slot = Find(key);
    if (slot == nullptr)
        return;
    keys.push_back(key);
    for (size_t i = 0; i < slot->entries.size(); ++i)
        Collect(slot->entries[i].child, keys);
}

// Frees a tween (with its nested ones) without any callback.
void Drop(Key key) {
    Slot* slot = Find(key);
    if (slot == nullptr)
        return;
    if (slot->entries.empty()) {
        Release(key.index);
        return;
    }
    std::vector<Key> keys;
    Collect(key, keys);
    for (Key k : keys)
        Release(k.index);
}

void LogFailure(const Object* context) {
    try {
        throw;
    } catch (const std::exception& failure) {
        Log::Error(ExceptionText(failure), context);
    } catch (...) {
        Log::Error("Unknown exception", context);
    }
}

const Object* Context(Key key) {
    Slot* slot = Find(key);
    return slot != nullptr ? slot->target.Get() : nullptr;
}

// Ends the tween and everything nested in it, then runs the kill callbacks, nested ones first
// (the slots are already free, so the callbacks may start tweens in them).
void KillSlot(Key key) {
    Slot* slot = Find(key);
    if (slot == nullptr)
        return;
    if (slot->entries.empty()) {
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
        return;
    }
    std::vector<Key> keys;
    Collect(key, keys);
    std::vector<std::pair<Delegate<void()>, const Object*>> kills;
    kills.reserve(keys.size());
    for (Key k : keys) {
        Slot& each = Reg().slots[k.index];
        kills.emplace_back(std::move(each.onKill), each.target.Get());
    }
    // Nested ones in timeline order, the sequence last.
    std::rotate(kills.begin(), kills.begin() + 1, kills.end());
    for (Key k : keys)
        Release(k.index);
    for (auto& [onKill, context] : kills) {
        if (!onKill)
            continue;
        try {
            onKill();
        } catch (...) {
            LogFailure(context);
        }
    }
}

// --- values at a position -------------------------------------------------------------------

bool OddYoyo(const Slot& slot) {
    return slot.loopType == LoopType::Yoyo && slot.loopIndex % 2 == 1;
}

// The fraction of the way from the start to the end value, before easing.
float Fraction(const Slot& slot) {
    float f = slot.duration > 0 ? slot.loopTime / slot.duration : 1;
    return OddYoyo(slot) ? 1 - f : f;
}

// A sequence's timeline time at its current position.
float TimelineTime(const Slot& slot) {
    return OddYoyo(slot) ? slot.duration - slot.loopTime : slot.loopTime;
}

float Lerp(float a, float b, float f, float eased) {
    if (f >= 1)
        return b;
    if (!(f > 0))
        return a;
    return a + (b - a) * eased;
}

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float f, float eased) {
    return {Lerp(a.x, b.x, f, eased), Lerp(a.y, b.y, f, eased), Lerp(a.z, b.z, f, eased)};
}

glm::vec3 ShakeOffset(const Slot& slot, float eased) {
    const std::vector<glm::vec3>& points = slot.shake;
    size_t legs = points.size();
    if (legs == 0 || !(eased > 0) || eased >= 1)
        return glm::vec3(0.0f);
    float scaled = eased * static_cast<float>(legs);
    size_t leg = std::min(static_cast<size_t>(scaled), legs - 1);
    float s = scaled - static_cast<float>(leg);
    glm::vec3 a = leg == 0 ? glm::vec3(0.0f) : points[leg - 1];
    return a + (points[leg] - a) * s;
}

float SpeedDuration(float distance, float speed) {
    return speed > 0 ? distance / speed : 0;
}

// Once, at the start: reads the start value of a transform tween or shake, then applies the
// relative and speed-based settings (not inside sequences, whose timeline is fixed by then).
void Capture(Slot& slot) {
    if (slot.captured)
        return;
    slot.captured = true;
    bool free = slot.parent.generation == 0;
    if (slot.kind == Kind::Value) {
        if (slot.relative)
            slot.to += slot.from;
        if (slot.speedBased && free)
            slot.duration = SpeedDuration(std::abs(slot.to - slot.from), slot.duration);
        return;
    }
    Transform* t = slot.transform.Get();
    if (t == nullptr)
        return;
    switch (slot.kind) {
        case Kind::Position:
        case Kind::Shake:
            slot.vfrom = t->Position();
            break;
        case Kind::LocalPosition:
            slot.vfrom = t->LocalPosition();
            break;
        case Kind::Scale:
        case Kind::ScaleY:
            slot.vfrom = t->LocalScale();
            break;
        default:
            return;
    }
    if (slot.kind == Kind::Shake)
        return;
    if (slot.relative)
        slot.vto += slot.vfrom;
    if (slot.speedBased && free)
        slot.duration = SpeedDuration(glm::length(slot.vto - slot.vfrom), slot.duration);
}

// A loop index from a position; huge positions of endless tweens keep the parity only.
int LoopIndexAt(float position, float duration) {
    if (!(duration > 0) || !(position > 0))
        return 0;
    float index = std::floor(position / duration);
    constexpr float kWrap = 1 << 30;
    return index < kWrap ? static_cast<int>(index) : static_cast<int>(std::fmod(index, 2.0f)) + 2;
}

bool Render(Key key, std::uint32_t epoch, float from, float to);
bool Place(Key key, std::uint32_t epoch, float time);

// Shows the tween at its current position, coming from `fromTime` of the same loop. A sequence
// runs its content over that stretch (fire) or only places it. False when the tween is gone or
// was placed anew meanwhile.
bool Show(Key key, std::uint32_t epoch, float fromTime, bool fire) {
    Slot* slot = Find(key);
    float f = Fraction(*slot);
    float eased = Evaluate(slot->ease, f);
    switch (slot->kind) {
        case Kind::Value:
            return Call(key, epoch, slot->onStep, Lerp(slot->from, slot->to, f, eased));
        case Kind::Call:
            return true;
        case Kind::Sequence: {
            float now = TimelineTime(*slot);
            if (!fire)
                return Place(key, epoch, now);
            float before = OddYoyo(*slot) ? slot->duration - fromTime : fromTime;
            return Render(key, epoch, before, now);
        }
        default:
            break;
    }
    Capture(*slot);
    Transform* t = slot->transform.Get();
    if (t == nullptr)
        return true;
    switch (slot->kind) {
        case Kind::Position:
            t->SetPosition(Lerp(slot->vfrom, slot->vto, f, eased));
            break;
        case Kind::LocalPosition:
            t->SetLocalPosition(Lerp(slot->vfrom, slot->vto, f, eased));
            break;
        case Kind::Scale:
            t->SetLocalScale(Lerp(slot->vfrom, slot->vto, f, eased));
            break;
        case Kind::ScaleY: {
            glm::vec3 scale = t->LocalScale();
            scale.y = Lerp(slot->vfrom.y, slot->vto.y, f, eased);
            t->SetLocalScale(scale);
            break;
        }
        case Kind::Shake:
            t->SetPosition(slot->vfrom + ShakeOffset(*slot, eased));
            break;
        default:
            break;
    }
    return true;
}

// --- state changes ----------------------------------------------------------------------------

// Play and pause with their callbacks; false when the tween is gone or was placed anew.
bool SetPlaying(Key key, std::uint32_t epoch, bool playing) {
    Slot* slot = Find(key);
    if (slot->playing == playing)
        return true;
    slot->playing = playing;
    return Call(key, epoch, playing ? slot->onPlay : slot->onPause);
}

// The end of a tween whose step already showed the end value. Nested tweens stay alive: their
// sequence owns them.
bool Finish(Key key, std::uint32_t epoch, bool nested) {
    Slot* slot = Find(key);
    slot->complete = true;
    if (slot->kind == Kind::Call && !Call(key, epoch, slot->call))
        return false;
    if (!Call(key, epoch, slot->onStepComplete))
        return false;
    if (!Call(key, epoch, slot->onComplete))
        return false;
    if (nested)
        return true;
    if (slot->autoKill) {
        KillSlot(key);
        return false;
    }
    return SetPlaying(key, epoch, false);
}

void BumpEpoch(Key key) {
    Slot* slot = Find(key);
    ++slot->epoch;
    if (slot->kind == Kind::Sequence)
        for (size_t i = 0; i < slot->entries.size(); ++i)
            if (Find(slot->entries[i].child) != nullptr)
                BumpEpoch(slot->entries[i].child);
}

// Back to the very start (before the delay) without callbacks, nested tweens too.
void ResetState(Key key) {
    Slot* slot = Find(key);
    slot->started = false;
    slot->complete = false;
    slot->fresh = true;
    slot->delayElapsed = 0;
    slot->loopIndex = 0;
    slot->loopTime = 0;
    for (size_t i = 0; i < slot->entries.size(); ++i)
        if (Find(slot->entries[i].child) != nullptr)
            ResetState(slot->entries[i].child);
}

float Span(const Slot& slot) {
    return slot.delay + slot.duration * static_cast<float>(slot.loops < 1 ? 1 : slot.loops);
}

float Total(const Slot& slot) {
    if (slot.delayElapsed < slot.delay)
        return slot.delayElapsed;
    return slot.delay + slot.duration * static_cast<float>(slot.loopIndex) + slot.loopTime;
}

// Places a nested tween at `time` past its own start (delay included); reached: the sequence's
// position is at or past the tween's time. Shows its value, without other callbacks.
bool PlaceChild(Key key, std::uint32_t epoch, float time, bool reached) {
    Slot* slot = Find(key);
    if (!slot->captured && !slot->started && !reached)
        return true;
    float position = time - std::min(time, slot->delay);
    int loops = slot->loops < 1 ? 1 : slot->loops;
    bool complete = reached && position >= slot->duration * static_cast<float>(loops);
    int loopIndex =
        complete ? loops - 1 : std::clamp(LoopIndexAt(position, slot->duration), 0, loops - 1);
    float loopTime = complete
                         ? slot->duration
                         : std::clamp(position - slot->duration * static_cast<float>(loopIndex),
                                      0.0f, slot->duration);
    // Already there: showing it again could overwrite what a tween before it just placed.
    if (slot->captured && complete == slot->complete && loopIndex == slot->loopIndex &&
        loopTime == slot->loopTime && std::min(time, slot->delay) == slot->delayElapsed)
        return true;
    slot->delayElapsed = std::min(time, slot->delay);
    slot->complete = complete;
    slot->loopIndex = loopIndex;
    slot->loopTime = loopTime;
    if (slot->kind == Kind::Sequence)
        slot->fresh = TimelineTime(*slot) == 0;
    Capture(*slot);
    return Show(key, epoch, slot->loopTime, false);
}

bool ToStart(Key key, std::uint32_t epoch);

// Nested tweens back to their start values, last first, then to their start state.
bool ResetChildren(Key key, std::uint32_t epoch) {
    Slot* slot = Find(key);
    for (size_t i = slot->entries.size(); i-- > 0;) {
        Key child = slot->entries[i].child;
        Slot* c = Find(child);
        if (c == nullptr)
            continue;
        if (Gone(*c)) {
            Drop(child);
            continue;
        }
        // A nested tween that fails here is killed alone; the others still go back.
        ToStart(child, c->epoch);
        if (!Same(key, epoch))
            return false;
        slot = Find(key);
    }
    return true;
}

// A tween back to its start: the start value shown if it had shown anything, then its state reset.
bool ToStart(Key key, std::uint32_t epoch) {
    Slot* slot = Find(key);
    if (slot->captured || slot->started) {
        if (slot->kind == Kind::Sequence) {
            if (!ResetChildren(key, epoch))
                return false;
        } else {
            slot->loopIndex = 0;
            slot->loopTime = 0;
            slot->delayElapsed = 0;
            if (!Show(key, epoch, 0, false))
                return false;
        }
    }
    ResetState(key);
    return true;
}

bool Advance(Key key, float dt, bool nested);

// A sequence's content over the timeline stretch from `from` to `to`: forward, nested tweens run
// with their callbacks and callbacks in (from, to] run ([from, to] at a loop's start); backward,
// nested tweens are only placed and callbacks in [to, from) run.
bool Render(Key key, std::uint32_t epoch, float from, float to) {
    Slot* slot = Find(key);
    size_t count = slot->entries.size();
    if (to >= from) {
        bool fresh = slot->fresh;
        slot->fresh = false;
        for (size_t i = 0; i < count; ++i) {
            slot = Find(key);
            const Entry& entry = slot->entries[i];
            float at = entry.at;
            if (!entry.child.generation) {
                if ((at > from || (fresh && at >= from)) && at <= to &&
                    !Call(key, epoch, entry.callback))
                    return false;
                continue;
            }
            Key child = entry.child;
            float span = entry.span;
            Slot* c = Find(child);
            if (c == nullptr || to < at)
                continue;
            if (Gone(*c)) {
                Drop(child);
                continue;
            }
            // The same sum as the sequence's duration, so the end of the sequence always ends
            // its tweens; one that ends gets all the time it needs despite rounding.
            bool ends = at + span <= to;
            float local = ends ? span : to - at;
            float total = Total(*c);
            if (c->complete || !(local > total || ends))
                continue;
            Advance(child, ends ? std::numeric_limits<float>::infinity() : local - total, true);
            if (!Same(key, epoch))
                return false;
        }
        return true;
    }
    for (size_t i = count; i-- > 0;) {
        slot = Find(key);
        const Entry& entry = slot->entries[i];
        float at = entry.at;
        if (!entry.child.generation) {
            if (at >= to && at < from && !Call(key, epoch, entry.callback))
                return false;
            continue;
        }
        Key child = entry.child;
        Slot* c = Find(child);
        if (c == nullptr)
            continue;
        if (Gone(*c)) {
            Drop(child);
            continue;
        }
        float local = std::clamp(to - at, 0.0f, entry.span);
        if (local < Total(*c) || (c->complete && local < entry.span)) {
            PlaceChild(child, c->epoch, local, to >= at);
            if (!Same(key, epoch))
                return false;
        }
    }
    return true;
}

// Places a sequence's content at timeline `time` without callbacks; in timeline order when moving
// forward, the other way when moving back.
bool Place(Key key, std::uint32_t epoch, float time) {
    Slot* slot = Find(key);
    size_t count = slot->entries.size();
    bool forward = true;
    for (size_t i = 0; i < count; ++i) {
        const Entry& entry = slot->entries[i];
        Slot* c = Find(entry.child);
        if (c != nullptr && Total(*c) > std::clamp(time - entry.at, 0.0f, entry.span)) {
            forward = false;
            break;
        }
    }
    for (size_t n = 0; n < count; ++n) {
        size_t i = forward ? n : count - 1 - n;
        slot = Find(key);
        const Entry& entry = slot->entries[i];
        Key child = entry.child;
        Slot* c = Find(child);
        if (c == nullptr)
            continue;
        if (Gone(*c)) {
            Drop(child);
            continue;
        }
        PlaceChild(child, c->epoch, std::clamp(time - entry.at, 0.0f, entry.span),
                   time >= entry.at);
        if (!Same(key, epoch))
            return false;
    }
    return true;
}

// Moves a tween on by dt seconds of its own time (dt >= 0) with its callbacks; nested tweens
// always move forward and are neither killed nor paused at their end. False when the tween is
// gone or was placed anew by a callback.
bool Advance(Key key, float dt, bool nested) {
    Slot* slot = Find(key);
    std::uint32_t epoch = slot->epoch;
    if (slot->delayElapsed < slot->delay) {
        slot->delayElapsed += dt;
        if (slot->delayElapsed < slot->delay)
            return true;
        dt = slot->delayElapsed - slot->delay;
        slot->delayElapsed = slot->delay;
    }
    if (!slot->started) {
        slot->started = true;
        Capture(*slot);
        if (!Call(key, epoch, slot->onStart))
            return false;
    }
    bool backwards = !nested && slot->backwards;
    float from = slot->loopTime;
    bool finished = false;
    bool rewound = false;
    int ended = 0;
    if (!backwards) {
        while (true) {
            // The end is decided on the summed position, so that steps adding up to the duration
            // (in float rounding) end the loop in that update rather than leave a sliver.
            float next = slot->loopTime + dt;
            if (next < slot->duration) {
                slot->loopTime = next;
                break;
            }
            dt = next - slot->duration;
            slot->loopTime = slot->duration;
            if (slot->loops >= 0 && slot->loopIndex + 1 >= slot->loops) {
                finished = true;
                break;
            }
            if (!Show(key, epoch, from, true) || !Call(key, epoch, slot->onStepComplete))
                return false;
            // Endless loops wrap the count, keeping its parity for yoyo.
            slot->loopIndex = slot->loopIndex < (1 << 30) ? slot->loopIndex + 1 : 2;
            slot->loopTime = 0;
            from = 0;
            if (slot->kind == Kind::Sequence && slot->loopType == LoopType::Restart) {
                if (!ResetChildren(key, epoch))
                    return false;
                slot->fresh = true;
            }
            if (++ended >= Tween::kMaxLoopsPerUpdate)
                break;
        }
    } else {
        slot->complete = false;
        while (true) {
            float next = slot->loopTime - dt;
            if (next > 0) {
                slot->loopTime = next;
                break;
            }
            dt = -next;
            slot->loopTime = 0;
            if (slot->loopIndex == 0) {
                rewound = true;
                break;
            }
            if (!Show(key, epoch, from, true) || !Call(key, epoch, slot->onStepComplete))
                return false;
            --slot->loopIndex;
            slot->loopTime = slot->duration;
            from = slot->duration;
            if (slot->kind == Kind::Sequence && slot->loopType == LoopType::Restart &&
                !Place(key, epoch, slot->duration))
                return false;
            if (++ended >= Tween::kMaxLoopsPerUpdate)
                break;
        }
    }
    if (!Show(key, epoch, from, true) || !Call(key, epoch, slot->onUpdate))
        return false;
    if (finished)
        return Finish(key, epoch, nested);
    if (rewound)
        return SetPlaying(key, epoch, false) && Call(key, epoch, slot->onRewind);
    return true;
}

void UpdateSlot(Key key) {
    Slot* slot = Find(key);
    if (slot == nullptr || slot->parent.generation != 0)
        return;
    if (Gone(*slot)) {
        Drop(key);
        return;
    }
    if (!slot->playing)
        return;
    float dt = slot->realTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    if (!(dt > 0))
        return;
    Advance(key, dt, false);
}

void UpdateAll() {
    Registry& reg = Reg();
    size_t count = reg.order.size();
    for (size_t i = 0; i < count; ++i)
        UpdateSlot(reg.order[i]);
    std::erase_if(reg.order, [](Key key) { return Find(key) == nullptr; });
}

void ResetTweens() {
    Registry& reg = Reg();
    for (std::uint32_t i = 0; i < reg.slots.size(); ++i) {
        if (reg.slots[i].alive)
            Release(i);
    }
    reg.order.clear();
}

const bool kResetRegistered = StaticState::Register("engine.Tween", &ResetTweens);

Key NewSlot(Kind kind, float duration) {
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
    Slot& slot = reg.slots[index];
    slot.alive = true;
    slot.playing = true;
    slot.kind = kind;
    slot.duration = duration > 0 ? duration : 0;
    ++reg.live;
    Key key{index, slot.generation};
    reg.order.push_back(key);
    return key;
}

Key NewTransformSlot(Kind kind, Transform* transform, const glm::vec3& to, float duration,
                     const char* what) {
    if (!IsAlive(transform)) {
        Log::Error(std::string("Tween: ") + what + " needs a live transform; no tween is made.");
        return Key{};
    }
    Key key = NewSlot(kind, duration);
    Slot* slot = Find(key);
    slot->transform = FixedRef<Transform>(transform);
    slot->target = FixedRef<Object>(transform->GetSceneObject());
    slot->hasTarget = true;
    slot->vto = to;
    return key;
}

// The slot behind a handle, for a command: null when inactive; a tween inside a sequence is
// refused with an error log.
Slot* Commandable(std::uint32_t index, std::uint32_t generation, const char* command) {
    Slot* slot = Find(index, generation);
    if (slot == nullptr)
        return nullptr;
    if (ParentOf(*slot) != nullptr) {
        Log::Error(std::string("Tween: ") + command +
                       " is ignored on a tween inside a sequence; command the sequence instead.",
                   slot->target.Get());
        return nullptr;
    }
    return slot;
}

float SanitizedTime(float seconds) {
    return seconds > 0 ? seconds : 0;
}

// Jumps a tween to its end (of the current loop when endless) and completes it.
void CompleteSlot(Key key) {
    Slot* slot = Find(key);
    if (slot == nullptr || slot->complete)
        return;
    BumpEpoch(key);
    std::uint32_t epoch = slot->epoch;
    slot->complete = true;  // a Complete from the callbacks below does nothing
    slot->delayElapsed = slot->delay;
    if (!slot->started) {
        slot->started = true;
        Capture(*slot);
        if (!Call(key, epoch, slot->onStart))
            return;
    }
    if (slot->loops >= 0)
        slot->loopIndex = std::max(slot->loops, 1) - 1;
    slot->loopTime = slot->duration;
    if (!Show(key, epoch, slot->loopTime, false))
        return;
    Finish(key, epoch, false);
}

}  // namespace engine::detail::tween
