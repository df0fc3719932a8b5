#pragma once
// The listener list of a UI element (a button's clicks, a scroll view's position notice): authored
// calls first, in the order authored, then the listeners added at run time, in the order added.
// An authored call names a target object and one of its methods; it is copied with its element
// and, when the target lies inside a copied hierarchy, points at the copy's target. Run-time
// listeners are delegates with identity (added and removed by equality) and are not copied.
// A call that throws is logged at error level and the others still run.
#include <exception>
#include <type_traits>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/listener_list.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"

namespace engine {

template <class Sig>
class UIEvent;

template <class... A>
class UIEvent<void(A...)> {
  public:
    using Listener = Delegate<void(A...)>;

    // Authored: calls `Method` on `target` (a method taking the event's arguments or none).
    template <auto Method, class T>
    void AddPersistentListener(T* target) {
        m_Persistent.push_back({Ref<Object>(target), &Thunk<Method, T>});
    }
    int PersistentListenerCount() const { return static_cast<int>(m_Persistent.size()); }
    void RemoveAllPersistentListeners() { m_Persistent.clear(); }

    void AddListener(const Listener& listener) { m_Listeners->AddListener(listener); }
    void RemoveListener(const Listener& listener) { m_Listeners->RemoveListener(listener); }
    // Run-time listeners only; authored calls stay.
    void RemoveAllListeners() { m_Listeners->RemoveAllListeners(); }
    int ListenerCount() const { return static_cast<int>(m_Listeners->Count()); }

    // Authored calls whose target is gone are skipped.
    void Invoke(detail::Param<A>... args) const {
        if (!m_Persistent.empty()) {
            const std::vector<PersistentCall> calls = m_Persistent;
            for (const PersistentCall& call : calls) {
                Object* target = call.target.Get();
                if (target == nullptr)
                    continue;
                try {
                    call.call(target, args...);
                } catch (const std::exception& failure) {
                    Log::Error(ExceptionText(failure), target);
                } catch (...) {
                    Log::Error("Unknown exception", target);
                }
            }
        }
        m_Listeners->Invoke(args...);
    }

  private:
    struct PersistentCall {
        Ref<Object> target;
        void (*call)(Object*, detail::Param<A>...);
    };

    template <auto Method, class T>
    static void Thunk(Object* object, detail::Param<A>... args) {
        T* target = dynamic_cast<T*>(object);
        if (target == nullptr)
            return;
        if constexpr (std::is_invocable_v<decltype(Method), T*, detail::Param<A>...>)
            (target->*Method)(args...);
        else
            (target->*Method)();
    }

    std::vector<PersistentCall> m_Persistent;
    Transient<ListenerList<void(A...)>> m_Listeners;
};

}  // namespace engine
