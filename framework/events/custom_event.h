#pragma once
// The typed events that components and data assets own as fields: CustomEvent<> without
// arguments and CustomEvent<T1..TN> for N = 1 to 6. Listeners are called synchronously inside
// Invoke, newest first; they may add, remove, empty or raise the event while it is raised.
//
// Most events never get a listener, so an event without listeners is two words and holds no
// list; raising copies nothing and allocates nothing, the arguments travel as one Args value.
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/rc.h"
#include "engine/core/text.h"
#include "engine/core/type_info.h"
#include "framework/events/action_converter.h"
#include "framework/events/action_not_supported_exception.h"
#include "framework/events/base_event.h"
#include "framework/events/custom_action.h"
#include "framework/events/system_settings.h"

namespace Kelm::Framework::GenericEventSystem {

namespace detail {
template <class TAction>
struct DelegateArity;
template <class... A>
struct DelegateArity<engine::Delegate<void(A...)>> {
    static constexpr size_t value = sizeof...(A);
};

// Writes the report of a failed listener call at error level. arity is the event's argument
// count, reported the delegate to name, argumentText absent for an event without arguments.
void WriteListenerReport(size_t arity, const engine::AnyDelegate& reported,
                         const std::optional<std::string>& argumentText,
                         const std::string& failureText);

template <class... A>
std::optional<std::string> ArgumentText(const A&... values) {
    if constexpr (sizeof...(A) == 0) {
        return std::nullopt;
    } else {
        std::string text;
        bool first = true;
        auto append = [&](const auto& value) {
            if (!first)
                text += ", ";
            first = false;
            text += engine::ToText(value);
        };
        (append(values), ...);
        return text;
    }
}
}  // namespace detail

template <class TAction, class TArgs>
class BaseCustomEvent : public BaseEvent {
  public:
    using Reference = IActionReference<TAction>;

    void AddListener(const BaseAction& action) final { action.AddToEvent(*this); }
    void RemoveListener(const BaseAction& action) final { action.RemoveFromEvent(*this); }
    // Empties the list; the list and its capacity stay.
    void RemoveAllListeners() final {
        if (m_ActionList && !m_ActionList->entries.empty()) {
            m_ActionList->BeforeRemoval();
            m_ActionList->entries.clear();
        }
    }

    // The number of stored listeners (an absent delegate counts too).
    size_t ListenerCount() const { return m_ActionList ? m_ActionList->entries.size() : 0; }

    // Subscribes a delegate as a new plain action; an absent delegate is stored as an action
    // holding nothing, which raising skips.
    void AddListener(const TAction& action) {
        AddListener(engine::Rc<Reference>(GetCustomAction(action)));
    }
    // Removes the newest listener equal to a plain action over the delegate.
    void RemoveListener(const TAction& action) { RemoveEqual(PlainKey(action)); }
    // Stores the action itself. An absent reference adds nothing.
    template <class A>
    requires std::derived_from<A, BaseCustomAction<TAction>>
    void AddListener(const engine::Rc<A>& action) {
        if (action)
            AddListener(engine::Rc<Reference>(action));
    }
    // Removes the newest listener equal to the action, which need not be the action itself.
    template <class A>
    requires std::derived_from<A, BaseCustomAction<TAction>>
    void RemoveListener(const engine::Rc<A>& action) {
        if (action)
            RemoveListener(engine::Rc<Reference>(action));
    }

  protected:
    BaseCustomEvent() = default;
    // A copy starts without listeners, as a copied component starts with fresh run-time state.
    BaseCustomEvent(const BaseCustomEvent&) : BaseEvent() {}
    BaseCustomEvent& operator=(const BaseCustomEvent& other) {
        if (this != &other)
            RemoveAllListeners();
        return *this;
    }
    // Moves keep the listeners: a container that relocates its elements must not lose them.
    BaseCustomEvent(BaseCustomEvent&& other) noexcept
        : BaseEvent(), m_ActionList(std::move(other.m_ActionList)) {}
    // An event that has a list keeps it and takes the other's listeners into it, so that a raise
    // of either event in progress (a listener may assign) goes on over the live list by the
    // position rule: the assigned event's raise meets the new listeners, the emptied one's ends.
    BaseCustomEvent& operator=(BaseCustomEvent&& other) noexcept {
        if (this == &other)
            return *this;
        if (!m_ActionList) {
            m_ActionList = std::move(other.m_ActionList);
            return *this;
        }
        Listeners& mine = *m_ActionList;
        mine.BeforeRemoval();
        // Released only once both lists are consistent, since releasing may run destructors.
        std::vector<Entry> replaced = std::move(mine.entries);
        mine.entries.clear();
        if (other.m_ActionList) {
            other.m_ActionList->BeforeRemoval();
            mine.entries.swap(other.m_ActionList->entries);
        }
        return *this;
    }
    // A raise in progress goes on over the list (a listener may destroy the event): the list is
    // then handed to the outermost walk, which frees it when it ends.
    ~BaseCustomEvent() override {
        if (m_ActionList && m_ActionList->walks != nullptr) [[unlikely]] {
            m_ActionList->orphaned = true;
            m_ActionList.Release();
        }
    }

    // A stored listener with what calling it reads, copied from its delegate when it is stored
    // (a listener's delegate never changes), so that a raise reads one compact array.
    struct Entry {
        explicit Entry(engine::Rc<Reference> stored)
            : reference(std::move(stored)), call(reference->Action().GetCallRecord()) {}
        engine::Rc<Reference> reference;  // never null
        typename TAction::CallRecord call;
    };

    // A new plain action holding the delegate.
    virtual engine::Rc<BaseCustomAction<TAction>> GetCustomAction(const TAction& action) const = 0;
    // Calls one listener with one raise's arguments.
    virtual void InvokeEvent(const Reference& listener, const TArgs& args) = 0;

    // Appends without a duplicate check: a listener added twice is called twice.
    void AddListener(const engine::Rc<Reference>& reference) {
        if (!m_ActionList) {
            m_ActionList = engine::MakeRc<Listeners>();
            m_ActionList->entries.reserve(static_cast<size_t>(SystemSettings::InitialEventSize()));
        }
        m_ActionList->entries.emplace_back(reference);
        ++m_ActionList->changes;
    }

    // Removes the newest stored listener that answers equal to the key.
    void RemoveListener(const engine::Rc<Reference>& key) { RemoveEqual(*key); }

    // Answers equality as a plain action over the delegate would, without making one: a removal
    // by delegate only compares (a converter never equals it, as it never equals a plain action).
    class PlainKey final : public Reference {
      public:
        explicit PlainKey(const TAction& action) : Reference(action) {}
        bool Equals(const Reference* other) const override {
            return other != nullptr && this->m_Action == other->Action();
        }
        const engine::AnyDelegate& InternalAction() const override {
            return this->AbsentDelegate();
        }
    };

    void RemoveEqual(const Reference& key) {
        if (!m_ActionList)
            return;
        std::vector<Entry>& list = m_ActionList->entries;
        for (size_t i = list.size(); i-- > 0;) {
            if (list[i].reference->Equals(&key)) {
                m_ActionList->BeforeRemoval();
                // Taken out before it is released: its release may run code that reads the list.
                const engine::Rc<Reference> removed = std::move(list[i].reference);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    // An action of as many arguments as the event: stored as a new plain action over its
    // delegate, when the delegate is of the event's own type (or absent).
    void AddCorrespondingCustomAction(const BaseAction& action) {
        const engine::AnyDelegate& raw = action.RawAction();
        if (raw && !TAction::IsOfType(raw))
            ThrowUnsupportedAdd(action);
        AddListener(engine::Rc<Reference>(GetCustomAction(TAction::FromAny(raw))));
    }
    void RemoveCorrespondingCustomAction(const BaseAction& action) {
        const engine::AnyDelegate& raw = action.RawAction();
        if (raw && !TAction::IsOfType(raw))
            ThrowUnsupportedRemove(action);
        RemoveEqual(PlainKey(TAction::FromAny(raw)));
    }

    // Raises through the InvokeEvent slot.
    void InvokeEvents(const TArgs& args) {
        WalkListeners([this, &args](const Entry& entry) { InvokeEvent(*entry.reference, args); });
    }

    // Walks the live list from the newest entry down and calls call(entry) for each entry
    // holding a delegate. Listeners may change the list during a call: after each step the next
    // position is one below the last, clamped to the list's new end, so every step moves down
    // at least one and the walk ends after at most as many steps as the list had entries.
    //
    // The walk stays safe whatever a listener does. The list outlives it, even when a move takes
    // the list from the event and its new owner is destroyed, and it never reads the event again.
    // The listener being called is held only when the list changes under it (it may have been
    // removed, and its delegate may own the code that runs). The list's change count tells the
    // walk when to read the entries afresh, so an unchanged list costs one comparison per step.
    template <class Call>
    [[gnu::always_inline]] void WalkListeners(Call&& call) const {
        if (!m_ActionList)
            return;
        Listeners& list = *m_ActionList;
        Walk walk(list);
        const Entry* begin = list.entries.data();
        const Entry* position = begin + list.entries.size();
        uint32_t seen = list.changes;
        while (position != begin) {
            const Entry& entry = *--position;
            // An absent delegate's record calls nothing, which skips it.
            walk.current = entry.reference.Get();
            call(entry);
            if (list.changes != seen) [[unlikely]] {
                walk.Release();
                seen = list.changes;
                const size_t below =
                    std::min(static_cast<size_t>(position - begin), CurrentSize(list));
                begin = list.entries.data();
                position = begin + below;
            }
        }
    }

    // The report of a failed listener call; values are the raise's arguments.
    template <class... A>
    static void LogException(const std::exception& failure, const Reference& listener,
                             const A&... values) {
        LogException(engine::ExceptionText(failure), listener, detail::ArgumentText(values...));
    }
    // The same for a failure that is not a std::exception.
    template <class... A>
    static void LogUnknownException(const Reference& listener, const A&... values) {
        LogException(std::string("Unknown exception"), listener, detail::ArgumentText(values...));
    }

  private:
    struct Walk;

    // The listeners, oldest first, newest last; the walks in progress over them, innermost
    // first; and a count of the changes made to the entries. Owned by one event at a time (a
    // move hands it on); an event destroyed during a walk hands it to the walks (orphaned).
    struct Listeners final : engine::RcObject {
        std::vector<Entry> entries;
        Walk* walks = nullptr;
        uint32_t changes = 0;
        bool orphaned = false;

        // Before entries are removed or handed to another list: every walk in progress holds
        // the listener it is calling, and will read the entries afresh.
        void BeforeRemoval() noexcept {
            ++changes;
            for (Walk* walk = walks; walk != nullptr; walk = walk->outer) {
                if (walk->current != nullptr && !walk->held)
                    walk->held = engine::Rc<Reference>(const_cast<Reference*>(walk->current));
            }
        }
    };

    // One walk in progress over a list (walks nest when a listener raises the event again). The
    // list outlives it: an event destroyed meanwhile leaves the list to the outermost walk. No
    // count is kept for that, as a count raised and lowered by every raise would chain each
    // raise to the one before through memory.
    struct Walk {
        explicit Walk(Listeners& walked) noexcept : list(walked), outer(walked.walks) {
            walked.walks = this;
        }
        ~Walk() {
            current = nullptr;
            // Released while this walk still guards the list: the release may run any code,
            // the destruction of the event included.
            if (held) [[unlikely]] {
                engine::Rc<Reference> last = std::move(held);
            }
            list.walks = outer;
            if (outer == nullptr && list.orphaned) [[unlikely]]
                list.RcRelease();
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        void Release() noexcept {
            current = nullptr;
            held = nullptr;
        }

        Listeners& list;
        Walk* const outer;
        const Reference* current = nullptr;  // the listener being called
        engine::Rc<Reference> held;          // current, once the list changed during its call
    };

    // Out of line, so that the walk keeps the re-read of a changed list as a branch (taken only
    // after a listener changed the list) instead of making every step wait for it.
    [[gnu::cold, gnu::noinline]] static size_t CurrentSize(const Listeners& list) {
        return list.entries.size();
    }

    static void LogException(const std::string& failureText, const Reference& listener,
                             const std::optional<std::string>& argumentText) {
        // A converter is reported by the user's own delegate, not by its adapter.
        const engine::AnyDelegate& internal = listener.InternalAction();
        const engine::AnyDelegate& reported =
            internal ? internal : static_cast<const engine::AnyDelegate&>(listener.Action());
        detail::WriteListenerReport(detail::DelegateArity<TAction>::value, reported, argumentText,
                                    failureText);
    }

    // Made on the first add and kept from then on (a move may hand it to another event).
    engine::Rc<Listeners> m_ActionList;
};

namespace detail {
// One raise's arguments, passed by reference from Invoke to every listener call.
template <class... T>
struct EventArgs;
template <class T1>
struct EventArgs<T1> {
    T1 arg;
    template <class F>
    void Apply(F&& f) const {
        f(arg);
    }
};
template <class T1, class T2>
struct EventArgs<T1, T2> {
    T1 arg1;
    T2 arg2;
    template <class F>
    void Apply(F&& f) const {
        f(arg1, arg2);
    }
};
template <class T1, class T2, class T3>
struct EventArgs<T1, T2, T3> {
    T1 arg1;
    T2 arg2;
    T3 arg3;
    template <class F>
    void Apply(F&& f) const {
        f(arg1, arg2, arg3);
    }
};
template <class T1, class T2, class T3, class T4>
struct EventArgs<T1, T2, T3, T4> {
    T1 arg1;
    T2 arg2;
    T3 arg3;
    T4 arg4;
    template <class F>
    void Apply(F&& f) const {
        f(arg1, arg2, arg3, arg4);
    }
};
template <class T1, class T2, class T3, class T4, class T5>
struct EventArgs<T1, T2, T3, T4, T5> {
    T1 arg1;
    T2 arg2;
    T3 arg3;
    T4 arg4;
    T5 arg5;
    template <class F>
    void Apply(F&& f) const {
        f(arg1, arg2, arg3, arg4, arg5);
    }
};
template <class T1, class T2, class T3, class T4, class T5, class T6>
struct EventArgs<T1, T2, T3, T4, T5, T6> {
    T1 arg1;
    T2 arg2;
    T3 arg3;
    T4 arg4;
    T5 arg5;
    T6 arg6;
    template <class F>
    void Apply(F&& f) const {
        f(arg1, arg2, arg3, arg4, arg5, arg6);
    }
};

// The event without arguments passes a boolean that nothing reads.
template <class... T>
struct EventArgsOf {
    using type = EventArgs<T...>;
};
template <>
struct EventArgsOf<> {
    using type = bool;
};
}  // namespace detail

// CustomEvent<> raises without arguments; CustomEvent<T1..TN> with N values.
template <class... T>
class CustomEvent : public BaseCustomEvent<engine::Delegate<void(T...)>,
                                           typename detail::EventArgsOf<T...>::type> {
    static constexpr size_t N = sizeof...(T);
    static_assert(N <= 6, "events take at most six arguments");
    using Base =
        BaseCustomEvent<engine::Delegate<void(T...)>, typename detail::EventArgsOf<T...>::type>;

  public:
    using DelegateType = engine::Delegate<void(T...)>;
    using Args = typename detail::EventArgsOf<T...>::type;
    using typename Base::Reference;

    CustomEvent() = default;

    // Raises with the values, in order; they are passed on unchecked (an absent reference
    // reaches the listeners as absent).
    void Invoke(engine::detail::Param<T>... values) {
        if constexpr (N == 0)
            Raise(true);
        else
            Raise(Args{values...});
    }

    // A new list on every call; the event without arguments answers [void].
    engine::TypeList ArgTypes() const override {
        if constexpr (N == 0)
            return engine::TypeList{&engine::TypeOf<void>()};
        else
            return engine::TypeList{&engine::TypeOf<T>()...};
    }

    void Add0ArgsListener(const BaseAction& action) final { AddArity<0>(action); }
    void Add1ArgsListener(const BaseAction& action) final { AddArity<1>(action); }
    void Add2ArgsListener(const BaseAction& action) final { AddArity<2>(action); }
    void Add3ArgsListener(const BaseAction& action) final { AddArity<3>(action); }
    void Add4ArgsListener(const BaseAction& action) final { AddArity<4>(action); }
    void Add5ArgsListener(const BaseAction& action) final { AddArity<5>(action); }
    void Add6ArgsListener(const BaseAction& action) final { AddArity<6>(action); }
    void Remove0ArgsListener(const BaseAction& action) final { RemoveArity<0>(action); }
    void Remove1ArgsListener(const BaseAction& action) final { RemoveArity<1>(action); }
    void Remove2ArgsListener(const BaseAction& action) final { RemoveArity<2>(action); }
    void Remove3ArgsListener(const BaseAction& action) final { RemoveArity<3>(action); }
    void Remove4ArgsListener(const BaseAction& action) final { RemoveArity<4>(action); }
    void Remove5ArgsListener(const BaseAction& action) final { RemoveArity<5>(action); }
    void Remove6ArgsListener(const BaseAction& action) final { RemoveArity<6>(action); }

  protected:
    engine::Rc<BaseCustomAction<DelegateType>> GetCustomAction(
        const DelegateType& action) const override {
        return engine::MakeRc<CustomAction<T...>>(action);
    }

    void InvokeEvent(const Reference& listener, const Args& args) final {
        Guarded(listener, args, [&] { Call(listener, args); });
    }

  private:
    using Entry = typename Base::Entry;

    // InvokeEvents with this event's listener call bound in: the call goes through the entry's
    // record and the walk never reads the event again once it started.
    // Small trivially copyable arguments travel by value, so that the walk keeps them in
    // registers instead of reading them again after every listener.
    using RaiseArgs = std::conditional_t<std::is_trivially_copyable_v<Args> && sizeof(Args) <= 16,
                                         Args, const Args&>;
    void Raise(RaiseArgs args) {
        this->WalkListeners([&args](const Entry& entry) {
            Guarded(*entry.reference, args, [&] { CallEntry(entry, args); });
        });
    }

    // Calls one listener inside the failure guard.
    template <class F>
    static void Guarded(const Reference& listener, const Args& args, F&& call) {
        // Read before the call, as the setting in force when the listener is called decides.
        const bool catching = SystemSettings::m_CatchExceptions;
        try {
            call();
        } catch (...) {
            if (!catching)
                throw;
            ReportFailure(listener, args);
        }
    }

    // Kept out of line so that the listener call above stays small enough to inline into the
    // raise.
    [[gnu::cold, gnu::noinline]] static void ReportFailure(const Reference& listener,
                                                           const Args& args) {
        try {
            throw;
        } catch (const std::exception& failure) {
            if constexpr (N == 0)
                Base::LogException(failure, listener);
            else
                args.Apply([&](const auto&... values) {
                    Base::LogException(failure, listener, values...);
                });
        } catch (...) {
            if constexpr (N == 0)
                Base::LogUnknownException(listener);
            else
                args.Apply(
                    [&](const auto&... values) { Base::LogUnknownException(listener, values...); });
        }
    }

    static void Call(const Reference& listener, const Args& args) {
        const DelegateType& action = listener.Action();
        if (!action)
            return;
        if constexpr (N == 0)
            action();
        else
            args.Apply(action);
    }

    // The same call through the entry's record of the delegate (which is present).
    // The delegate itself is read only to report a call on a destroyed object.
    static void CallEntry(const Entry& entry, const Args& args) {
        auto action = [&entry]() -> const DelegateType& { return entry.reference->Action(); };
        if constexpr (N == 0)
            entry.call.CallFrom(action);
        else
            args.Apply([&](const auto&... values) { entry.call.CallFrom(action, values...); });
    }

    // The arity rule for an action of K arguments: K == N stores a plain action, K < N a
    // converter that drops the last N - K arguments, K > N is refused.
    template <size_t K>
    void AddArity(const BaseAction& action) {
        if constexpr (K > N) {
            this->ThrowUnsupportedAdd(action);
        } else if constexpr (K == N) {
            this->AddCorrespondingCustomAction(action);
        } else {
            this->AddListener(engine::Rc<Reference>(MakeConverter<K>(action, true)));
        }
    }
    template <size_t K>
    void RemoveArity(const BaseAction& action) {
        if constexpr (K > N) {
            this->ThrowUnsupportedRemove(action);
        } else if constexpr (K == N) {
            this->RemoveCorrespondingCustomAction(action);
        } else {
            this->RemoveListener(engine::Rc<Reference>(MakeConverter<K>(action, false)));
        }
    }
    // A delegate of other types than the event's first K is refused; an absent one reaches the
    // converter, which refuses it with its own argument-null error.
    template <size_t K>
    engine::Rc<detail::Converter<K, T...>> MakeConverter(const BaseAction& action,
                                                         bool adding) const {
        using Internal = detail::FirstArgs<K, T...>;
        const engine::AnyDelegate& raw = action.RawAction();
        if (raw && !Internal::IsOfType(raw)) {
            if (adding)
                this->ThrowUnsupportedAdd(action);
            this->ThrowUnsupportedRemove(action);
        }
        return engine::MakeRc<detail::Converter<K, T...>>(Internal::FromAny(raw));
    }
};

}  // namespace Kelm::Framework::GenericEventSystem
