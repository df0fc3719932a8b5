#pragma once
// Callers and the getter behind indexed action calls: collect an object's published actions,
// take the one at a stored position, check that it is an action of exactly the expected
// argument types, and call it (or return it). No converter is involved: a call of K arguments
// reaches only an action of exactly those K argument types.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/object.h"
#include "engine/core/rc.h"
#include "engine/core/type_info.h"
#include "framework/events/custom_action.h"
#include "framework/events/multiple_event.h"
#include "framework/wiring/action_calling/args.h"
#include "framework/wiring/registration/register_data.h"

namespace Kelm::Framework::GenericEventSystem::ActionCalling {

// The scratch list that a call collects the published actions into.
using ActionStore = std::vector<engine::Rc<BaseAction>>;

namespace detail {
// The message of an entry at a stored position that is not of the expected action class.
std::string ActionCastMessage(const BaseAction* entry, const engine::TypeInfo& target);
// The message of an object that does not publish actions.
std::string HandlerCastMessage(const engine::Object& object);

inline void CollectActions(IMultipleEventHandler* container, ActionStore& list) {
    list.clear();
    container->AddActions(ActionList(list));
}

inline const engine::Rc<BaseAction>* EntryAt(const ActionStore& list, int32_t actionIndex) {
    return actionIndex >= 0 && static_cast<size_t>(actionIndex) < list.size()
               ? &list[static_cast<size_t>(actionIndex)]
               : nullptr;
}
}  // namespace detail

// TCaller is the concrete caller itself; one caller object serves every call of its closed type.
template <class TCaller, class TCustomAction, class TArgs>
class BaseActionCaller {
  public:
    virtual ~BaseActionCaller() = default;

    static TCaller& Instance() {
        if (!m_Instance)
            m_Instance = std::make_unique<TCaller>();
        return *m_Instance;
    }

    // Nothing happens for an unset or destroyed object. An object that does not publish actions
    // is skipped when checkCast is set and an invalid cast otherwise.
    void Call(const ActionRegisterData& data, const TArgs& args, ActionStore& list,
              bool checkCast) {
        engine::Object* object = data.m_Action.Get();
        if (object == nullptr)
            return;
        auto* container = dynamic_cast<IMultipleEventHandler*>(object);
        if (container == nullptr) {
            if (checkCast)
                return;
            throw engine::InvalidCastException(detail::HandlerCastMessage(*object));
        }
        Call(container, data.m_ActionIndex, args, list, checkCast);
    }

    // Nothing happens for a null container or a position out of range. An action of other
    // argument types at the position is skipped when checkCast is set and an invalid cast
    // otherwise (the list then keeps its entries until the next use).
    void Call(IMultipleEventHandler* container, int32_t actionIndex, const TArgs& args,
              ActionStore& list, bool checkCast) {
        if (container == nullptr || actionIndex < 0)
            return;
        detail::CollectActions(container, list);
        if (const engine::Rc<BaseAction>* stored = detail::EntryAt(list, actionIndex)) {
            // Held: the action may make an indexed call itself, which empties and refills the
            // shared list while this call runs.
            const engine::Rc<BaseAction> entry = *stored;
            auto* action = dynamic_cast<TCustomAction*>(entry.Get());
            if (action == nullptr) {
                if (checkCast) {
                    list.clear();
                    return;
                }
                throw engine::InvalidCastException(
                    detail::ActionCastMessage(entry.Get(), engine::TypeOf<TCustomAction>()));
            }
            CustomCall(*action, args);
        }
        list.clear();
    }

  protected:
    BaseActionCaller() = default;

    virtual void CustomCall(const TCustomAction& action, const TArgs& args) = 0;

  private:
    static inline std::unique_ptr<TCaller> m_Instance;
};

// ActionCaller<> calls actions of no arguments, ActionCaller<T1..TK> those of K arguments.
template <class... T>
class ActionCaller : public BaseActionCaller<ActionCaller<T...>, CustomAction<T...>,
                                             CallingArguments::PackOfT<T...>> {
    static_assert(sizeof...(T) <= 6, "actions take at most six arguments");

  public:
    using Pack = CallingArguments::PackOfT<T...>;

    ActionCaller() = default;

  protected:
    // An action holding no delegate is matched but calls nothing.
    void CustomCall(const CustomAction<T...>& action, const Pack& args) override {
        const auto& callable = action.Action();
        if (!callable)
            return;
        args.Apply([&callable](const auto&... values) { callable(values...); });
    }
};

template <class TCustomAction>
class ActionGetter {
  public:
    ActionGetter() = delete;

    static engine::Rc<TCustomAction> GetAction(const ActionRegisterData& data, ActionStore& list,
                                               bool checkCast) {
        engine::Object* object = data.m_Action.Get();
        if (object == nullptr)
            return nullptr;
        auto* container = dynamic_cast<IMultipleEventHandler*>(object);
        if (container == nullptr) {
            if (checkCast)
                return nullptr;
            throw engine::InvalidCastException(detail::HandlerCastMessage(*object));
        }
        return GetAction(container, data.m_ActionIndex, list, checkCast);
    }

    // The action at the position, made by this publication, or null. With checkCast set an
    // action of another class gives null; without, it is an invalid cast (an absent entry stays
    // absent).
    static engine::Rc<TCustomAction> GetAction(IMultipleEventHandler* container,
                                               int32_t actionIndex, ActionStore& list,
                                               bool checkCast) {
        if (container != nullptr && actionIndex >= 0) {
            detail::CollectActions(container, list);
            if (const engine::Rc<BaseAction>* stored = detail::EntryAt(list, actionIndex)) {
                const engine::Rc<BaseAction> entry = *stored;
                auto* action = dynamic_cast<TCustomAction*>(entry.Get());
                if (!checkCast) {
                    list.clear();
                    if (entry && action == nullptr)
                        throw engine::InvalidCastException(detail::ActionCastMessage(
                            entry.Get(), engine::TypeOf<TCustomAction>()));
                    return engine::Rc<TCustomAction>(action);
                }
                if (action != nullptr) {
                    list.clear();
                    return engine::Rc<TCustomAction>(action);
                }
            }
        }
        list.clear();
        return nullptr;
    }
};

}  // namespace Kelm::Framework::GenericEventSystem::ActionCalling
