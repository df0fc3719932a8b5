/*
 * Pauses game time by setting the engine's time scale to 0 and resumes it with a positive scale.
 * Whether time is paused is read from the engine, not kept in a flag, so a 0 set by other code
 * counts as paused too, and all assets of this type see one state.
 */
#include "framework/wiring/extensions/time_pauser.h"

#include <cmath>

#include "engine/core/delegate.h"
#include "engine/core/player_loop.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

namespace {
// A scale the engine accepts and that lets time run.
bool IsRunningScale(float scale) {
    return scale > 0 && std::isfinite(scale);
}
}  // namespace

void TimePauser::AddEvents(EventList list) {
    EventableAsset::AddEvents(list);
    list.Add(&OnPause);
    list.Add(&OnResume);
}

void TimePauser::AddActions(ActionList list) {
    EventableAsset::AddActions(list);
    list.Add(engine::Bind<&TimePauser::PauseTime>(this));
    list.Add(engine::Bind<&TimePauser::ResumeTime>(this));
    list.Add(engine::Bind<&TimePauser::ToggleTime>(this));
}

bool TimePauser::IsPaused() const {
    return engine::Time::TimeScale() == 0;
}

void TimePauser::PauseTime() {
    if (IsPaused())
        return;
    // Saved before the scale is zeroed. The event comes last, so its listeners already find time
    // paused.
    m_TimeScale = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0);
    OnPause.Invoke();
}

void TimePauser::ResumeTime() {
    if (!IsPaused())
        return;
    float scale = 1;
    if (m_ResumeWithPreviousScale && IsRunningScale(m_TimeScale))
        scale = m_TimeScale;
    else if (IsRunningScale(m_ResumeScale))
        scale = m_ResumeScale;
    engine::Time::SetTimeScale(scale);
    // Forgets the used scale, so if other code sets 0 later, resuming does not bring back an old
    // value.
    m_TimeScale = 1;
    OnResume.Invoke();
}

void TimePauser::ToggleTime() {
    if (IsPaused())
        ResumeTime();
    else
        PauseTime();
}

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
