#pragma once
// The tween runner behind TweenHandle, Sequence and Tween: every tween is a slot in one registry,
// addressed by index and generation; the runner moves playing tweens on each frame (after
// LateUpdate), places sequences' content on their timelines and runs the callbacks. Private to
// the engine's tween sources.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/tween.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine::detail::tween {

enum class Kind { Value, Position, LocalPosition, Scale, ScaleY, Shake, Call, Sequence };

struct Key {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

// One item on a sequence's timeline: a nested tween (child set) or a callback.
struct Entry {
    float at = 0;
    float span = 0;
    Key child;
    Delegate<void()> callback;
};

struct Slot {
    std::uint32_t generation = 1;
    // Moves on with every command that places the tween anew (Restart, Rewind, Goto, Complete),
    // so an update interrupted by one of them stops there.
    std::uint32_t epoch = 0;
    Kind kind = Kind::Value;
    bool alive = false;
    bool playing = false;
    bool started = false;
    bool captured = false;  // the start value of a transform tween or shake has been read
    bool complete = false;
    bool backwards = false;
    bool realTime = false;
    bool autoKill = true;
    bool hasTarget = false;
    bool relative = false;
    bool speedBased = false;
    bool fresh = true;  // a sequence at the start of a loop: callbacks at time 0 are still due
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    int loops = 1;
    int loopIndex = 0;
    float duration = 0;
    float delay = 0;
    float delayElapsed = 0;
    float loopTime = 0;
    float from = 0;
    float to = 0;
    glm::vec3 vfrom{0.0f};
    glm::vec3 vto{0.0f};
    Key parent;
    FixedRef<Object> target;
    FixedRef<Transform> transform;
    Delegate<void(float)> onStep;
    Delegate<void()> call;
    Delegate<void()> onStart;
    Delegate<void()> onPlay;
    Delegate<void()> onPause;
    Delegate<void()> onUpdate;
    Delegate<void()> onRewind;
    Delegate<void()> onStepComplete;
    Delegate<void()> onComplete;
    Delegate<void()> onKill;
    std::vector<glm::vec3> shake;  // shake offsets: the path's points after the start
    std::vector<Entry> entries;    // sequence timeline, sorted by time (stable)
    std::string id;
};

// Slots in chunks of a fixed count: addresses stay put while callbacks make new tweens, and a new
// peak of live tweens asks the heap once a chunk rather than once a slot.
class SlotStore {
  public:
    std::size_t size() const noexcept { return m_Size; }
    Slot& operator[](std::size_t index) noexcept {
        return m_Chunks[index / kChunk][index % kChunk];
    }
    Slot& emplace_back() {
        if (m_Size == m_Chunks.size() * kChunk)
            m_Chunks.push_back(std::make_unique<Slot[]>(kChunk));
        return (*this)[m_Size++];
    }

  private:
    static constexpr std::size_t kChunk = 64;
    std::vector<std::unique_ptr<Slot[]>> m_Chunks;
    std::size_t m_Size = 0;
};

struct Registry {
    SlotStore slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<Key> order;  // creation order; dead entries are dropped after each pass
    int live = 0;
    bool systemAdded = false;
};

Registry& Reg();

Slot* Find(std::uint32_t index, std::uint32_t generation);

Slot* Find(Key key);

bool Same(Key key, std::uint32_t epoch);

Slot* ParentOf(const Slot& slot);

const Slot& RootOf(const Slot& slot);

void LogFailure(const Object* context);

const Object* Context(Key key);

// Ends the tween and everything nested in it, then runs the kill callbacks, nested ones first
// (the slots are already free, so the callbacks may start tweens in them).
void KillSlot(Key key);

// Once, at the start: reads the start value of a transform tween or shake, then applies the
// relative and speed-based settings (not inside sequences, whose timeline is fixed by then).
void Capture(Slot& slot);

// A loop index from a position; huge positions of endless tweens keep the parity only.
int LoopIndexAt(float position, float duration);

// Shows the tween at its current position, coming from `fromTime` of the same loop. A sequence
// runs its content over that stretch (fire) or only places it. False when the tween is gone or
// was placed anew meanwhile.
bool Show(Key key, std::uint32_t epoch, float fromTime, bool fire);

// Play and pause with their callbacks; false when the tween is gone or was placed anew.
bool SetPlaying(Key key, std::uint32_t epoch, bool playing);

// The end of a tween whose step already showed the end value. Nested tweens stay alive: their
// sequence owns them.
bool Finish(Key key, std::uint32_t epoch, bool nested);

void BumpEpoch(Key key);

// Back to the very start (before the delay) without callbacks, nested tweens too.
void ResetState(Key key);

float Span(const Slot& slot);

// A tween back to its start: the start value shown if it had shown anything, then its state reset.
bool ToStart(Key key, std::uint32_t epoch);

Key NewSlot(Kind kind, float duration);

Key NewTransformSlot(Kind kind, Transform* transform, const glm::vec3& to, float duration,
                     const char* what);

// The slot behind a handle, for a command: null when inactive; a tween inside a sequence is
// refused with an error log.
Slot* Commandable(std::uint32_t index, std::uint32_t generation, const char* command);

float SanitizedTime(float seconds);

// Jumps a tween to its end (of the current loop when endless) and completes it.
void CompleteSlot(Key key);

// Calls a copy of a callback (the slot may be reused while it runs); a failure is logged and kills
// the tween. False when the tween is gone or was placed anew meanwhile.
template <class... A>
bool Call(Key key, std::uint32_t epoch, Delegate<void(A...)> callback, A... args) {
    if (callback) {
        try {
            callback(args...);
        } catch (...) {
            LogFailure(Context(key));
            if (Same(key, epoch))
                KillSlot(key);
            return false;
        }
    }
    return Same(key, epoch);
}

}  // namespace engine::detail::tween
