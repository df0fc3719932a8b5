#pragma once
// Actions: callable endpoints holding one delegate of zero to six arguments that know how to
// subscribe themselves to any event. An action tells the event its own argument count by calling
// the event's operation for that count; the event, which knows its own count, decides the rest.
//
// Actions and the listener references that events store are shared (engine::Rc): a published
// action may be held by a publication list, an event and a registration at once.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/block_pool.h"
#include "engine/core/delegate.h"
#include "engine/core/rc.h"
#include "engine/core/type_info.h"
#include "framework/events/base_event.h"

namespace Kelm::Framework::GenericEventSystem {

// The user's delegate behind a listener that adapts it to another argument count; absent for
// plain actions.
//
// Listener references carry the shared count as a plain (non-virtual) base, so that the raise,
// which holds each listener while calling it, reaches the count at a fixed offset.
class IInternalActionReference : public engine::RcObject {
  public:
    virtual const engine::AnyDelegate& InternalAction() const = 0;

  protected:
    static const engine::AnyDelegate& AbsentDelegate();
};

// What an event of delegate type TAction stores and calls.
template <class TAction>
class IActionReference : public IInternalActionReference {
  public:
    using ActionType = TAction;

    // The delegate the event calls. Kept here and read without a virtual call: the raise reads
    // it for every listener.
    const TAction& Action() const { return m_Action; }

    virtual bool Equals(const IActionReference* other) const = 0;

  protected:
    IActionReference() = default;
    explicit IActionReference(TAction action) : m_Action(std::move(action)) {}

    TAction m_Action;
};

// The untyped face of every action. An action is shared through engine::Rc<BaseAction>; its
// count is the one of its listener-reference base, reached through Counted().
class BaseAction {
  public:
    virtual ~BaseAction() = default;

    // The held delegate, untyped; absent when the action holds none.
    virtual const engine::AnyDelegate& RawAction() const = 0;
    // The delegate's argument types; absent (not empty) for the action of no arguments.
    virtual std::optional<engine::TypeList> ArgTypes() const = 0;
    virtual std::string ActionName() const = 0;
    virtual void AddToEvent(BaseEvent& event) const = 0;
    virtual void RemoveFromEvent(BaseEvent& event) const = 0;

    // Object equality: equal to an action that is a listener reference of the same delegate
    // type and holds an equal delegate.
    virtual bool Equals(const BaseAction& other) const = 0;
    virtual size_t GetHashCode() const = 0;

    void RcRetain() const noexcept { Counted().RcRetain(); }
    void RcRelease() const noexcept { Counted().RcRelease(); }
    uint32_t RcCount() const noexcept { return Counted().RcCount(); }

  protected:
    BaseAction() = default;
    BaseAction(const BaseAction&) = default;
    BaseAction& operator=(const BaseAction&) = default;

    virtual const engine::RcObject& Counted() const noexcept = 0;
};

template <class TAction>
class BaseCustomAction : public BaseAction, public IActionReference<TAction> {
  public:
    using IInternalActionReference::RcCount;
    using IInternalActionReference::RcRelease;
    using IInternalActionReference::RcRetain;

    // Plain actions are made and dropped with every subscription by delegate: their blocks are
    // reused, so a steady re-subscription allocates nothing.
    static void* operator new(std::size_t size) { return engine::detail::BlockPool::Take(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        engine::detail::BlockPool::Give(block, size);
    }

    bool Equals(const BaseAction& other) const final {
        auto reference = dynamic_cast<const IActionReference<TAction>*>(&other);
        return reference != nullptr && Equals(reference);
    }
    size_t GetHashCode() const final { return this->m_Action.Hash(); }
    const engine::AnyDelegate& RawAction() const final { return this->m_Action; }
    // Same method on the same object, or both absent. A converter's Action is a delegate made
    // for it alone, so a plain action never equals one.
    bool Equals(const IActionReference<TAction>* other) const final {
        return other != nullptr && this->m_Action == other->Action();
    }
    const engine::AnyDelegate& InternalAction() const final { return this->AbsentDelegate(); }

  protected:
    explicit BaseCustomAction(TAction action) : IActionReference<TAction>(std::move(action)) {}

    const engine::RcObject& Counted() const noexcept final { return *this; }
};

namespace detail {
using ArityOperation = void (BaseEvent::*)(const BaseAction&);
inline constexpr ArityOperation kAddOperations[] = {
    &BaseEvent::Add0ArgsListener, &BaseEvent::Add1ArgsListener, &BaseEvent::Add2ArgsListener,
    &BaseEvent::Add3ArgsListener, &BaseEvent::Add4ArgsListener, &BaseEvent::Add5ArgsListener,
    &BaseEvent::Add6ArgsListener,
};
inline constexpr ArityOperation kRemoveOperations[] = {
    &BaseEvent::Remove0ArgsListener, &BaseEvent::Remove1ArgsListener,
    &BaseEvent::Remove2ArgsListener, &BaseEvent::Remove3ArgsListener,
    &BaseEvent::Remove4ArgsListener, &BaseEvent::Remove5ArgsListener,
    &BaseEvent::Remove6ArgsListener,
};
}  // namespace detail

// CustomAction<> holds a delegate of no arguments, CustomAction<T1..TK> one of K arguments.
template <class... T>
class CustomAction : public BaseCustomAction<engine::Delegate<void(T...)>> {
    static_assert(sizeof...(T) <= 6, "actions take at most six arguments");

  public:
    using DelegateType = engine::Delegate<void(T...)>;

    // Any delegate is accepted; an absent one is stored as absent.
    explicit CustomAction(DelegateType action)
        : BaseCustomAction<DelegateType>(std::move(action)) {}

    std::optional<engine::TypeList> ArgTypes() const override {
        if constexpr (sizeof...(T) == 0)
            return std::nullopt;
        else
            return engine::TypeList{&engine::TypeOf<T>()...};
    }
    std::string ActionName() const override { return std::string(this->m_Action.MethodName()); }
    void AddToEvent(BaseEvent& event) const override {
        (event.*detail::kAddOperations[sizeof...(T)])(*this);
    }
    void RemoveFromEvent(BaseEvent& event) const override {
        (event.*detail::kRemoveOperations[sizeof...(T)])(*this);
    }
};

}  // namespace Kelm::Framework::GenericEventSystem
