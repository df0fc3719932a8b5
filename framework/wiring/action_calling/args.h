/*
 * Holds the arguments of one call by value in a pack and later spreads them, in their original
 * order, over a callable passed to Apply. PackOfT picks the pack type from the argument list, so
 * calling code can treat zero to six arguments alike. Apply is const and leaves the stored values
 * in place, so a pack can be applied more than once.
 */
#pragma once
// Argument packs: one indexed call's argument values, carried from the calling utility to the
// caller that unpacks them onto the action's delegate.
#include <utility>

namespace Kelm::Framework::GenericEventSystem::CallingArguments {

struct NoArgs {
    template <class F>
    void Apply(F&& f) const {
        // Passes nothing, so a variadic callable expands to a call with an empty argument list.
        f();
    }
};

// Declared but not defined: only lengths with a specialization below are usable, and seven types,
// for example, give an incomplete type and a compile error.
template <class... T>
struct Args;

template <class T>
struct Args<T> {
    // Explicit, so a bare value does not silently turn into a pack.
    explicit Args(T arg) : m_Arg(std::move(arg)) {}
    T m_Arg;
    template <class F>
    void Apply(F&& f) const {
        f(m_Arg);
    }
};

template <class T1, class T2>
struct Args<T1, T2> {
    // Parameters are taken by value and moved into the members, so a caller's lvalue is copied
    // once and then moved.
    Args(T1 arg1, T2 arg2) : m_Arg1(std::move(arg1)), m_Arg2(std::move(arg2)) {}
    T1 m_Arg1;
    T2 m_Arg2;
    template <class F>
    void Apply(F&& f) const {
        // Inside a const member the values are const lvalues (unless a T is a reference):
        // Args<int, float>(3, 0.5f) calls f(3, 0.5f), and f cannot move from them.
        f(m_Arg1, m_Arg2);
    }
};

template <class T1, class T2, class T3>
struct Args<T1, T2, T3> {
    Args(T1 arg1, T2 arg2, T3 arg3)
        : m_Arg1(std::move(arg1)), m_Arg2(std::move(arg2)), m_Arg3(std::move(arg3)) {}
    T1 m_Arg1;
    T2 m_Arg2;
    T3 m_Arg3;
    template <class F>
    void Apply(F&& f) const {
        f(m_Arg1, m_Arg2, m_Arg3);
    }
};

template <class T1, class T2, class T3, class T4>
struct Args<T1, T2, T3, T4> {
    Args(T1 arg1, T2 arg2, T3 arg3, T4 arg4)
        : m_Arg1(std::move(arg1)),
          m_Arg2(std::move(arg2)),
          m_Arg3(std::move(arg3)),
          m_Arg4(std::move(arg4)) {}
    T1 m_Arg1;
    T2 m_Arg2;
    T3 m_Arg3;
    T4 m_Arg4;
    template <class F>
    void Apply(F&& f) const {
        f(m_Arg1, m_Arg2, m_Arg3, m_Arg4);
    }
};

template <class T1, class T2, class T3, class T4, class T5>
struct Args<T1, T2, T3, T4, T5> {
    Args(T1 arg1, T2 arg2, T3 arg3, T4 arg4, T5 arg5)
        : m_Arg1(std::move(arg1)),
          m_Arg2(std::move(arg2)),
          m_Arg3(std::move(arg3)),
          m_Arg4(std::move(arg4)),
          m_Arg5(std::move(arg5)) {}
    T1 m_Arg1;
    T2 m_Arg2;
    T3 m_Arg3;
    T4 m_Arg4;
    T5 m_Arg5;
    template <class F>
    void Apply(F&& f) const {
        f(m_Arg1, m_Arg2, m_Arg3, m_Arg4, m_Arg5);
    }
};

template <class T1, class T2, class T3, class T4, class T5, class T6>
struct Args<T1, T2, T3, T4, T5, T6> {
    Args(T1 arg1, T2 arg2, T3 arg3, T4 arg4, T5 arg5, T6 arg6)
        : m_Arg1(std::move(arg1)),
          m_Arg2(std::move(arg2)),
          m_Arg3(std::move(arg3)),
          m_Arg4(std::move(arg4)),
          m_Arg5(std::move(arg5)),
          m_Arg6(std::move(arg6)) {}
    T1 m_Arg1;
    T2 m_Arg2;
    T3 m_Arg3;
    T4 m_Arg4;
    T5 m_Arg5;
    T6 m_Arg6;
    template <class F>
    void Apply(F&& f) const {
        f(m_Arg1, m_Arg2, m_Arg3, m_Arg4, m_Arg5, m_Arg6);
    }
};

// The pack of an argument list: NoArgs for none, Args<T...> otherwise.
template <class... T>
struct PackOf {
    using type = Args<T...>;
};
// Needed because no specialization of Args covers an empty list.
template <>
struct PackOf<> {
    using type = NoArgs;
};
// PackOfT<int, float> is Args<int, float>, while PackOfT<> is NoArgs.
template <class... T>
using PackOfT = typename PackOf<T...>::type;

}  // namespace Kelm::Framework::GenericEventSystem::CallingArguments
