#pragma once
// An engine notice's listeners: delegates added and removed by equality (method and object) and
// called from a snapshot, so listeners may add and remove during a call. A listener that throws
// is logged at error level and the others still run.
#include <string_view>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"

namespace engine {

template <class Sig>
class ListenerList;

template <class... A>
class ListenerList<void(A...)> {
  public:
    using Listener = Delegate<void(A...)>;

    // An absent delegate adds nothing; a delegate may be added more than once.
    void AddListener(const Listener& listener) {
        if (listener)
            m_Listeners.push_back(listener);
    }
    // Removes the last equal listener; nothing when none is equal.
    void RemoveListener(const Listener& listener) {
        for (size_t i = m_Listeners.size(); i-- > 0;) {
            if (m_Listeners[i] == listener) {
                m_Listeners.erase(m_Listeners.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    void RemoveAllListeners() { m_Listeners.clear(); }
    size_t Count() const { return m_Listeners.size(); }

    // Calls the listeners present at the start, in the order they were added.
    void Invoke(detail::Param<A>... args) const {
        if (m_Listeners.empty())
            return;
        std::vector<Listener> snapshot = m_Listeners;
        for (const Listener& listener : snapshot) {
            try {
                listener(args...);
            } catch (const std::exception& failure) {
                Log::Error(ExceptionText(failure), listener.TargetObject());
            } catch (...) {
                Log::Error("Unknown exception", listener.TargetObject());
            }
        }
    }

  private:
    std::vector<Listener> m_Listeners;
};

}  // namespace engine
