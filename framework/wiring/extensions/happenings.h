#pragma once
// Joins: raise an event when all, or any, of several stored events have happened.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/rc.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/events/multiple_event.h"
#include "framework/wiring/registration/register_data.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

// Raises [0] m_OnHappen when every happening's `happen` event has been raised since its `cancel`
// event last was. The flags survive disable and enable; once all are set, every further raise of
// any `happen` event raises again until one is cancelled. Listens while enabled; entries that
// do not resolve to a published event are skipped.
class WhenAllHappen : public EventableBehaviour {
  public:
    class Happening {
      public:
        EventRegisterData happen;
        EventRegisterData cancel;

        bool IsHappened() const { return *isHappened; }

      private:
        friend class WhenAllHappen;
        // What the happening's listeners are bound to: the owner, watched through a handle, and
        // the happening's position. The events hold it alive, so a listener left behind (the
        // stored references were changed while enabled) finds its owner gone instead of
        // reaching released memory.
        struct Notifier : engine::RcObject {
            Notifier(WhenAllHappen* owner, size_t index) : m_Owner(owner), m_Index(index) {}
            void Happened();
            void Cancelled();
            engine::FixedRef<WhenAllHappen> m_Owner;
            size_t m_Index;
        };

        engine::Transient<bool> isHappened;
        // Made at the first registration.
        engine::Transient<engine::Rc<Notifier>> m_Notifier;
    };

    void AddEvents(EventList list) override;

    std::vector<Happening> m_Happenings;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void SetHappened(size_t index, bool isHappened);

    CustomEvent<> m_OnHappen;
};

// Raises [0] m_OnHappen whenever any of the stored events is raised, while enabled.
class WhenAnyHappen : public EventableBehaviour {
  public:
    void AddEvents(EventList list) override;

    std::vector<EventRegisterData> m_Happenings;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Happened() { m_OnHappen.Invoke(); }

    CustomEvent<> m_OnHappen;
};

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
