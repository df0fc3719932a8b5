/*
 * Turns a request to wait into an event raised later, by two different means. The one-shot delays
 * start a routine per call, which sleeps in scaled or real time and then raises the event. The
 * repeating timer has no routine: its Update compares the game clock with a stored reference time
 * and moves that reference on before a notice. Both read a NaN or negative length as 0 and log it
 * when started, not while waiting.
 */
#include "framework/wiring/extensions/delay_events.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/text.h"
#include "engine/math/random.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

namespace {
// Positive infinity passes as a length, so callers have to deal with it themselves.
bool IsLength(float seconds) {
    return !std::isnan(seconds) && seconds >= 0;
}

// A NaN wait would never end and a negative one means nothing: both count as 0.
float UsableLength(float seconds) {
    return IsLength(seconds) ? seconds : 0.0f;
}

void LogNotALength(const engine::Object* context, const char* what, float seconds) {
    engine::Log::Error(fmt::format("{0}: the {1} {2} is not a length of time; 0 is used.",
                                   engine::ToText(context), what, engine::ToText(seconds)),
                       context);
}
}  // namespace

// ---- BaseDelayEvent ----

void BaseDelayEvent::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&OnAfterDelay);
}

void BaseDelayEvent::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&BaseDelayEvent::StartDelay>(this));
}

void BaseDelayEvent::StartDelay() {
    const bool realTime = m_IgnoreTimeScale;
    float seconds = Delay();
    // Must come before the IsLength test, which accepts infinity; negative infinity goes on to
    // that test and becomes 0.
    if (std::isinf(seconds) && seconds > 0) {
        engine::Log::Error(fmt::format("{0}: the delay is infinite; OnAfterDelay is never raised.",
                                       engine::ToText(this)),
                           this);
        return;
    }
    if (!IsLength(seconds)) {
        LogNotALength(this, "delay", seconds);
        seconds = 0;
    }
    StartRoutine(Waiting(seconds, realTime));
}

engine::Routine BaseDelayEvent::Waiting(float seconds, bool realTime) {
    if (realTime)
        co_await engine::WaitForSecondsRealtime(seconds);
    else
        co_await engine::WaitForSeconds(seconds);
    OnAfterDelay.Invoke();
}

float RandomDelayEvent::Delay() {
    return engine::Random::Range(m_MinDelay, m_MaxDelay);
}

// ---- RepeatingDelayEvent ----

void RepeatingDelayEvent::AddEvents(EventList list) {
    list.Add(&OnAfterInitialDelay);
    list.Add(&OnAfterRepeatingDelay);
}

void RepeatingDelayEvent::AddActions(ActionList list) {
    list.Add(engine::Bind<&RepeatingDelayEvent::StartDelay>(this));
    list.Add(engine::Bind<&RepeatingDelayEvent::StopDelay>(this));
}

void RepeatingDelayEvent::StartDelay() {
    m_IsStarted = true;
    m_StartTime = engine::Time::GameTime();
    CheckLengths();
}

void RepeatingDelayEvent::Start() {
    if (!m_IsStarted)
        return;
    // Replaces the reference time of a StartDelay call made before Start, so the wait counts from
    // here.
    m_StartTime = engine::Time::GameTime();
    CheckLengths();
}

void RepeatingDelayEvent::Update() {
    if (!m_IsStarted)
        return;
    const float elapsed = engine::Time::GameTime() - *m_StartTime;
    if (!*m_InitialDelayPassed) {
        const float initial = UsableLength(m_InitialDelay);
        if (elapsed >= initial) {
            // State moves on before the event is raised, so a listener that calls StartDelay keeps
            // its new reference time.
            m_InitialDelayPassed = true;
            *m_StartTime += initial;
            OnAfterInitialDelay.Invoke();
        }
        return;
    }
    const float period = UsableLength(m_RepeatingDelay);
    // With a period of 1 and a reference of 10, a frame at 12.5 raises once and moves the
    // reference to 11; the next, at 12.6, finds 1.6 elapsed and raises again, leaving 12.
    if (elapsed >= period) {
        *m_StartTime += period;
        OnAfterRepeatingDelay.Invoke();
    }
}

void RepeatingDelayEvent::CheckLengths() const {
    if (!*m_InitialDelayPassed && !IsLength(m_InitialDelay))
        LogNotALength(this, "initial delay", m_InitialDelay);
    if (!IsLength(m_RepeatingDelay))
        LogNotALength(this, "repeating delay", m_RepeatingDelay);
}

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
