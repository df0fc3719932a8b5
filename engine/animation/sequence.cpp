/*
 * Builds a sequence's timeline as a list of entries sorted by start time, each holding a nested
 * tween or a callback. The public methods work out a time and pass it on; the entries are added
 * through AddEntry, which also extends the duration. That duration doubles as the append position,
 * so the order of Append calls sets the layout. Each change first checks that the sequence has not
 * started.
 */
#include "engine/animation/sequence.h"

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

// --- sequences --------------------------------------------------------------------------------

namespace {

// The sequence behind a handle while it can still take content.
Slot* Buildable(std::uint32_t index, std::uint32_t generation) {
    Slot* slot = Find(index, generation);
    if (slot == nullptr)
        return nullptr;
    // A delay that has begun to elapse counts as started, even though no content has played yet.
    if (slot->started || slot->delayElapsed > 0 || slot->complete) {
        Log::Error("Tween: a sequence that has started takes no more content.", slot->target.Get());
        return nullptr;
    }
    return slot;
}

// upper_bound places an entry after those with the same time, so equal times keep the order in
// which they were added. The duration only grows: an entry at 1 with span 2 leaves a duration of 5
// unchanged, while one at 4 raises it to 6.
void AddEntry(Slot& sequence, Entry entry) {
    auto at = std::upper_bound(sequence.entries.begin(), sequence.entries.end(), entry.at,
                               [](float time, const Entry& e) { return time < e.at; });
    sequence.duration = std::max(sequence.duration, entry.at + entry.span);
    sequence.entries.insert(at, std::move(entry));
}

// Makes all its checks before changing the child, so a refused tween stays as it was and can still
// play alone.
void InsertTween(std::uint32_t index, std::uint32_t generation, float time,
                 std::uint32_t tweenIndex, std::uint32_t tweenGeneration) {
    Slot* sequence = Buildable(index, generation);
    if (sequence == nullptr)
        return;
    Slot* child = Find(tweenIndex, tweenGeneration);
    const char* refusal = nullptr;
    if (child == nullptr)
        refusal = "an inactive tween";
    else if (ParentOf(*child) != nullptr)
        refusal = "a tween that is already in a sequence";
    else if (child->started || child->delayElapsed > 0 || child->complete)
        refusal = "a tween that has started";
    // Walks from the sequence up through its parents, since a child found there would close a
    // ring. If A holds B, adding A to B is refused because the walk from B reaches A.
    for (const Slot* up = sequence; refusal == nullptr && up != nullptr; up = ParentOf(*up))
        if (up == child)
            refusal = "a sequence into itself";
    if (refusal != nullptr) {
        Log::Error(std::string("Tween: a sequence cannot take ") + refusal + ".",
                   sequence->target.Get());
        return;
    }
    if (child->loops < 0) {
        Log::Error("Tween: a tween with endless loops plays once inside a sequence.",
                   child->target.Get());
        // Has to come before Span is read below, so that the entry's length is that of a single
        // play.
        child->loops = 1;
    }
    child->parent = Key{index, generation};
    child->playing = false;
    Entry entry;
    entry.at = time;
    entry.span = Span(*child);
    entry.child = Key{tweenIndex, tweenGeneration};
    AddEntry(*sequence, std::move(entry));
}

}  // namespace

Sequence& Sequence::Append(const TweenHandle& tween) {
    // Find is used and not Buildable, so a started sequence is reported once, by InsertTween. The
    // fallback 0 is never used as a time, because InsertTween finds no sequence either.
    Slot* slot = Find(m_Index, m_Generation);
    float end = slot != nullptr ? slot->duration : 0;
    InsertTween(m_Index, m_Generation, end, tween.m_Index, tween.m_Generation);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // A gap needs no entry: with a duration of 2, an interval of 0.5 makes the next append start
    // at 2.5.
    if (Slot* slot = Buildable(m_Index, m_Generation))
        slot->duration += SanitizedTime(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(const Delegate<void()>& callback) {
    Slot* slot = Find(m_Index, m_Generation);
    return InsertCallback(slot != nullptr ? slot->duration : 0, callback);
}

Sequence& Sequence::Insert(float time, const TweenHandle& tween) {
    InsertTween(m_Index, m_Generation, SanitizedTime(time), tween.m_Index, tween.m_Generation);
    return *this;
}

Sequence& Sequence::InsertCallback(float time, const Delegate<void()>& callback) {
    if (Slot* slot = Buildable(m_Index, m_Generation)) {
        Entry entry;
        entry.at = SanitizedTime(time);
        entry.callback = callback;
        AddEntry(*slot, std::move(entry));
    }
    return *this;
}

}  // namespace engine
