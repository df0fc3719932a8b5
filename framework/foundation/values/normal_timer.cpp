/*
 * Turns stopwatch readings into events. Update polls the watch each frame while it runs and passes
 * the time through the virtual OnUpdate, which is where the snapped variant adds its own event.
 * Reaching the duration pauses the watch, so the end is reported once per run.
 */
#include "framework/foundation/values/normal_timer.h"

#include <cmath>

#include "engine/math/maths.h"

namespace Kelm::Framework::Timers {

namespace {
// The float remainder keeps the dividend's sign, so negative times snap toward 0. A snap of 0
// gives NaN, which differs from nothing: no step is ever reported then.
float Snapped(float elapsedTime, float snap) {
    // A time of 2.7 with snap 1 has remainder 0.7 and gives 2; with snap 0.5 it gives 2.5.
    return elapsedTime - std::fmod(elapsedTime, snap);
}
bool Differs(float a, float b) {
    return std::fabs(a - b) > engine::kFloatEpsilon;
}
}  // namespace

void NormalTimer::Activate(bool isActivated) {
    if (isActivated)
        m_StopWatch->Resume();
    else
        m_StopWatch->Pause();
}

void NormalTimer::AddActions(GenericEventSystem::ActionList list) {
    list.Add(engine::Bind<&NormalTimer::RestartTimer>(this));
    list.Add(engine::Bind<&NormalTimer::ResumeTimer>(this));
    list.Add(engine::Bind<&NormalTimer::PauseTimer>(this));
    list.Add(engine::Bind<&NormalTimer::Activate>(this));
}

void NormalTimer::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnStartTimer);
    list.Add(&OnEndTimer);
    list.Add(&OnUpdateTimer);
}

void NormalTimer::RestartTimer() {
    m_StopWatch->Restart();
    // The watch already runs here, so a start handler that pauses the timer is not overridden.
    OnStartTimer.Invoke(m_Duration);
    OnUpdate(0);
}

void NormalTimer::Update() {
    if (!m_StopWatch->IsRunning())
        return;
    const float elapsed = m_StopWatch->ElapsedTime();
    if (elapsed < m_Duration) {
        OnUpdate(elapsed);
        return;
    }
    // The last update reports the exact duration, not the overshoot of the frame.
    OnUpdate(m_Duration);
    // Pausing comes before the end event so that a handler can restart the timer and leave it
    // running.
    m_StopWatch->Pause();
    OnEndTimer.Invoke(m_Duration);
}

void NormalTimer::OnUpdate(float elapsedTime) {
    OnUpdateTimer.Invoke(elapsedTime);
}

void NormalTimer::OnDestroy() {
    m_OnDestroy.Fire(this);
}

void SnappedTimer::AddEvents(GenericEventSystem::EventList list) {
    NormalTimer::AddEvents(list);
    list.Add(&OnSnappedUpdate);
}

void SnappedTimer::OnUpdate(float elapsedTime) {
    NormalTimer::OnUpdate(elapsedTime);
    const float snapped = Snapped(elapsedTime, m_Snap);
    // The initial -1 makes the first report of 0 count as a change.
    if (Differs(snapped, m_SnappedTime)) {
        m_SnappedTime = snapped;
        OnSnappedUpdate.Invoke(snapped);
    }
}

bool TimeSnapper::SnapTime(float elapsedTime, float snap, float& previousSnappedTime) {
    const float snapped = Snapped(elapsedTime, snap);
    if (!Differs(snapped, previousSnappedTime))
        return false;
    previousSnappedTime = snapped;
    return true;
}

}  // namespace Kelm::Framework::Timers
