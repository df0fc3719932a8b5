#pragma once
// Converters let an event of N arguments call a listener of K < N arguments: the event stores a
// listener reference of its own delegate type whose delegate calls the user's delegate with the
// first K arguments and drops the rest. Only the events' add and remove operations make them.
#include <cstddef>
#include <tuple>
#include <utility>

#include "engine/core/delegate.h"
#include "engine/core/rc.h"
#include "engine/core/type_info.h"
#include "framework/events/custom_action.h"

namespace Kelm::Framework::GenericEventSystem {

namespace detail {
[[noreturn]] void ThrowNullInternalAction(const engine::TypeInfo& converterType);

template <class Seq, class... T>
struct FirstArgsDelegate;
template <size_t... I, class... T>
struct FirstArgsDelegate<std::index_sequence<I...>, T...> {
    using type = engine::Delegate<void(std::tuple_element_t<I, std::tuple<T...>>...)>;
};

// The delegate type of the first K of the argument types T.
template <size_t K, class... T>
using FirstArgs = typename FirstArgsDelegate<std::make_index_sequence<K>, T...>::type;

// A new delegate of all arguments T that calls `internal` with the first K of them.
template <size_t K, class... T, size_t... I>
engine::Delegate<void(T...)> DropTrailingArguments(const FirstArgs<K, T...>& internal,
                                                   std::index_sequence<I...>) {
    return engine::Delegate<void(T...)>::Callable([internal](engine::detail::Param<T>... args) {
        [[maybe_unused]] auto all = std::forward_as_tuple(args...);
        internal(std::get<I>(all)...);
    });
}
}  // namespace detail

template <class TAction, class TInternalAction>
class BaseActionConverter : public IActionReference<TAction> {
  public:
    using InternalActionType = TInternalAction;

    // Object equality: equal to a listener reference of the same delegate type for which the
    // typed equality holds.
    bool Equals(const engine::RcObject& other) const {
        auto reference = dynamic_cast<const IActionReference<TAction>*>(&other);
        return reference != nullptr && Equals(reference);
    }
    size_t GetHashCode() const { return m_InternalAction.Hash(); }

    // Equal only to converters of the same argument count over an equal user delegate.
    bool Equals(const IActionReference<TAction>* other) const final {
        if (other == nullptr)
            return false;
        const engine::AnyDelegate& internal = other->InternalAction();
        if (internal.IsAbsent() || !TInternalAction::IsOfType(internal))
            return false;
        return static_cast<const engine::AnyDelegate&>(m_InternalAction) == internal;
    }
    const engine::AnyDelegate& InternalAction() const final { return m_InternalAction; }

  protected:
    // converterType names the concrete converter in the error for an absent delegate. The
    // concrete class sets m_Action from ConvertAction once it is constructed, since a base
    // constructor cannot dispatch to it.
    BaseActionConverter(TInternalAction internalAction, const engine::TypeInfo& converterType)
        : m_InternalAction(std::move(internalAction)) {
        if (m_InternalAction.IsAbsent())
            detail::ThrowNullInternalAction(converterType);
    }

    virtual TAction ConvertAction(const TInternalAction& internalAction) const = 0;

    TInternalAction m_InternalAction;
};

// ActionConverter<K>Args<T1..TN>: the event's argument types T1..TN; the user's delegate takes
// the first K of them.
#define KELM_ACTION_CONVERTER(K)                                                                 \
    template <class... T>                                                                        \
    class ActionConverter##K##Args                                                               \
        : public BaseActionConverter<engine::Delegate<void(T...)>, detail::FirstArgs<K, T...>> { \
        static_assert(sizeof...(T) > K && sizeof...(T) <= 6,                                     \
                      "a converter drops at least one of at most six arguments");                \
        using Base =                                                                             \
            BaseActionConverter<engine::Delegate<void(T...)>, detail::FirstArgs<K, T...>>;       \
                                                                                                 \
      public:                                                                                    \
        explicit ActionConverter##K##Args(detail::FirstArgs<K, T...> internalAction)             \
            : Base(std::move(internalAction), engine::TypeOf<ActionConverter##K##Args>()) {      \
            this->m_Action = ConvertAction(this->m_InternalAction);                              \
        }                                                                                        \
                                                                                                 \
      protected:                                                                                 \
        engine::Delegate<void(T...)> ConvertAction(                                              \
            const detail::FirstArgs<K, T...>& internalAction) const override {                   \
            return detail::DropTrailingArguments<K, T...>(internalAction,                        \
                                                          std::make_index_sequence<K>());        \
        }                                                                                        \
    };

KELM_ACTION_CONVERTER(0)
KELM_ACTION_CONVERTER(1)
KELM_ACTION_CONVERTER(2)
KELM_ACTION_CONVERTER(3)
KELM_ACTION_CONVERTER(4)
KELM_ACTION_CONVERTER(5)

#undef KELM_ACTION_CONVERTER

namespace detail {
template <size_t K, class... T>
struct ConverterOf;
template <class... T>
struct ConverterOf<0, T...> {
    using type = ActionConverter0Args<T...>;
};
template <class... T>
struct ConverterOf<1, T...> {
    using type = ActionConverter1Args<T...>;
};
template <class... T>
struct ConverterOf<2, T...> {
    using type = ActionConverter2Args<T...>;
};
template <class... T>
struct ConverterOf<3, T...> {
    using type = ActionConverter3Args<T...>;
};
template <class... T>
struct ConverterOf<4, T...> {
    using type = ActionConverter4Args<T...>;
};
template <class... T>
struct ConverterOf<5, T...> {
    using type = ActionConverter5Args<T...>;
};

// The converter family whose user delegate takes the first K of the event's arguments T.
template <size_t K, class... T>
using Converter = typename ConverterOf<K, T...>::type;
}  // namespace detail

}  // namespace Kelm::Framework::GenericEventSystem
