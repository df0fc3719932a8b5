#pragma once
// Pausing and resuming game time from wiring. The time scale is process-wide: it stays set
// across scene loads, and while it is 0 scaled waits and scaled tweens stand still.
#include "framework/events/custom_event.h"
#include "framework/events/eventable_asset.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

// [0] OnPause, [1] OnResume; actions [0] PauseTime, [1] ResumeTime, [2] ToggleTime.
// Menu "KELM/Framework/GenericEventSystem/Extensions/TimePauser", file name "Time_Pauser".
class TimePauser : public EventableAsset {
  public:
    void AddEvents(EventList list) override;
    void AddActions(ActionList list) override;

    // Remembers the time scale and sets it to 0; nothing when it is 0 already.
    void PauseTime();
    // Only while the time scale is 0: the remembered scale (with m_ResumeWithPreviousScale),
    // else m_ResumeScale, else 1, whichever first is a usable scale.
    void ResumeTime();
    void ToggleTime();

    bool IsPaused() const;

    // If true, it will resume with previous time scale, otherwise it resume with resume scale.
    bool m_ResumeWithPreviousScale = true;
    float m_ResumeScale = 1;

    CustomEvent<> OnPause;
    CustomEvent<> OnResume;

  private:
    // The time scale at the last pause.
    float m_TimeScale = 1;
};

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
