#pragma once
// Indexed action calling: call, or get, the action published at a stored position with zero to
// six arguments of exactly the action's types. Components use it to call a stored action at a
// moment of their own (creation, enable, a state's start).
//
// Argument types are deduced from the values as by-value parameters, so the call's types are the
// values' own: a literal is a char pointer; pass a std::string to reach an action taking a string.
// A single bool value without explicit type arguments is read as checkCast; write Call<bool>(...)
// to pass it as an argument.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/rc.h"
#include "framework/events/custom_action.h"
#include "framework/events/multiple_event.h"
#include "framework/wiring/action_calling/action_caller.h"
#include "framework/wiring/action_calling/args.h"
#include "framework/wiring/registration/register_data.h"

namespace Kelm::Framework::GenericEventSystem::ActionCalling {

class ActionCallUtility {
  public:
    ActionCallUtility() = delete;

    static void Call(IMultipleEventHandler* container, int32_t actionIndex, bool checkCast = true) {
        CallWith<>(container, actionIndex, checkCast);
    }
    template <class T1>
    static void Call(IMultipleEventHandler* container, int32_t actionIndex, T1 arg1,
                     bool checkCast = true) {
        CallWith<T1>(container, actionIndex, checkCast, arg1);
    }
    template <class T1, class T2>
    static void Call(IMultipleEventHandler* container, int32_t actionIndex, T1 arg1, T2 arg2,
                     bool checkCast = true) {
        CallWith<T1, T2>(container, actionIndex, checkCast, arg1, arg2);
    }
    template <class T1, class T2, class T3>
    static void Call(IMultipleEventHandler* container, int32_t actionIndex, T1 arg1, T2 arg2,
                     T3 arg3, bool checkCast = true) {
        CallWith<T1, T2, T3>(container, actionIndex, checkCast, arg1, arg2, arg3);
    }
    template <class T1, class T2, class T3, class T4>
    static void Call(IMultipleEventHandler* container, int32_t actionIndex, T1 arg1, T2 arg2,
                     T3 arg3, T4 arg4, bool checkCast = true) {
        CallWith<T1, T2, T3, T4>(container, actionIndex, checkCast, arg1, arg2, arg3, arg4);
    }
    template <class T1, class T2, class T3, class T4, class T5>
    static void Call(IMultipleEventHandler* container, int32_t actionIndex, T1 arg1, T2 arg2,
                     T3 arg3, T4 arg4, T5 arg5, bool checkCast = true) {
        CallWith<T1, T2, T3, T4, T5>(container, actionIndex, checkCast, arg1, arg2, arg3, arg4,
                                     arg5);
    }
    template <class T1, class T2, class T3, class T4, class T5, class T6>
    static void Call(IMultipleEventHandler* container, int32_t actionIndex, T1 arg1, T2 arg2,
                     T3 arg3, T4 arg4, T5 arg5, T6 arg6, bool checkCast = true) {
        CallWith<T1, T2, T3, T4, T5, T6>(container, actionIndex, checkCast, arg1, arg2, arg3, arg4,
                                         arg5, arg6);
    }

    static void Call(const ActionRegisterData& data, bool checkCast = true) {
        CallWith<>(data, checkCast);
    }
    template <class T1>
    static void Call(const ActionRegisterData& data, T1 arg1, bool checkCast = true) {
        CallWith<T1>(data, checkCast, arg1);
    }
    template <class T1, class T2>
    static void Call(const ActionRegisterData& data, T1 arg1, T2 arg2, bool checkCast = true) {
        CallWith<T1, T2>(data, checkCast, arg1, arg2);
    }
    template <class T1, class T2, class T3>
    static void Call(const ActionRegisterData& data, T1 arg1, T2 arg2, T3 arg3,
                     bool checkCast = true) {
        CallWith<T1, T2, T3>(data, checkCast, arg1, arg2, arg3);
    }
    template <class T1, class T2, class T3, class T4>
    static void Call(const ActionRegisterData& data, T1 arg1, T2 arg2, T3 arg3, T4 arg4,
                     bool checkCast = true) {
        CallWith<T1, T2, T3, T4>(data, checkCast, arg1, arg2, arg3, arg4);
    }
    template <class T1, class T2, class T3, class T4, class T5>
    static void Call(const ActionRegisterData& data, T1 arg1, T2 arg2, T3 arg3, T4 arg4, T5 arg5,
                     bool checkCast = true) {
        CallWith<T1, T2, T3, T4, T5>(data, checkCast, arg1, arg2, arg3, arg4, arg5);
    }
    template <class T1, class T2, class T3, class T4, class T5, class T6>
    static void Call(const ActionRegisterData& data, T1 arg1, T2 arg2, T3 arg3, T4 arg4, T5 arg5,
                     T6 arg6, bool checkCast = true) {
        CallWith<T1, T2, T3, T4, T5, T6>(data, checkCast, arg1, arg2, arg3, arg4, arg5, arg6);
    }

    // The action of the argument types T... published at the stored position (CustomAction<>
    // for none), or null.
    template <class... T>
    static engine::Rc<CustomAction<T...>> GetAction(const ActionRegisterData& data,
                                                    bool checkCast = true) {
        return ActionGetter<CustomAction<T...>>::GetAction(data, InitizeActionList(), checkCast);
    }
    template <class... T>
    static engine::Rc<CustomAction<T...>> GetAction(IMultipleEventHandler* container,
                                                    int32_t actionIndex, bool checkCast = true) {
        return ActionGetter<CustomAction<T...>>::GetAction(container, actionIndex,
                                                           InitizeActionList(), checkCast);
    }

  private:
    // The scratch list shared by every call and get, made on first use.
    static ActionStore& InitizeActionList();
    static void Reset();

    template <class... T, class... V>
    static void CallWith(IMultipleEventHandler* container, int32_t actionIndex, bool checkCast,
                         const V&... values) {
        ActionCaller<T...>::Instance().Call(container, actionIndex,
                                            CallingArguments::PackOfT<T...>(values...),
                                            InitizeActionList(), checkCast);
    }
    template <class... T, class... V>
    static void CallWith(const ActionRegisterData& data, bool checkCast, const V&... values) {
        ActionCaller<T...>::Instance().Call(data, CallingArguments::PackOfT<T...>(values...),
                                            InitizeActionList(), checkCast);
    }

    static std::unique_ptr<ActionStore> m_AvailableActions;
    static const bool m_ResetRegistered;
};

}  // namespace Kelm::Framework::GenericEventSystem::ActionCalling
