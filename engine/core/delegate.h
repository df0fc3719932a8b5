#pragma once
// Delegates: callables bound to one method and, for an instance method, to the object it runs
// on. A delegate's identity is (method, bound object): two delegates made separately for the same
// method of the same object compare equal and hash alike, which lets code remove a listener with
// a freshly made delegate. Build removable listeners with Bind<&Class::Method>(object).
//
// A delegate bound to an engine object holds a weak handle to it; calling it after the object was
// destroyed throws MissingReferenceException instead of touching freed memory.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/object.h"
#include "engine/core/rc.h"
#include "engine/core/text.h"
#include "engine/core/type_info.h"

namespace engine {

// What identifies a method: one static record per method, compared by address.
struct MethodInfo {
    std::string_view name;  // bare method name, no class and no parameter list
};

namespace detail {

constexpr std::string_view ParseMethodName(std::string_view pretty) {
    size_t start = pretty.find("M = ");
    if (start == std::string_view::npos)
        return pretty;
    start += 4;
    size_t end = pretty.find_first_of(";]", start);
    std::string_view expr = pretty.substr(start, end - start);
    // Drop the template arguments of a method template (only a trailing group: those of a class
    // template, "Holder<int>::Put", belong to the class), then the qualification.
    int depth = 0;
    size_t cut = expr.size();
    for (size_t i = expr.size(); !expr.empty() && expr.back() == '>' && i-- > 0;) {
        if (expr[i] == '>') {
            ++depth;
        } else if (expr[i] == '<' && --depth == 0) {
            cut = i;
            break;
        }
    }
    expr = expr.substr(0, cut);
    size_t colon = expr.rfind("::");
    if (colon != std::string_view::npos)
        expr = expr.substr(colon + 2);
    while (!expr.empty() && (expr.front() == '&' || expr.front() == '('))
        expr.remove_prefix(1);
    while (!expr.empty() && expr.back() == ')')
        expr.remove_suffix(1);
    return expr;
}

template <auto M>
constexpr std::string_view MethodNameOf() {
    return ParseMethodName(__PRETTY_FUNCTION__);
}

template <auto M>
inline constexpr MethodInfo kMethodInfo{MethodNameOf<M>()};

template <class F>
inline constexpr MethodInfo kCallableInfo{"<lambda>"};

// The dynamic type of a delegate: its return and argument types.
struct SignatureInfo {
    size_t arity;
    TypeList (*argTypes)();
    std::string (*typeText)();
};

template <class R, class... A>
struct Signature {
    static TypeList ArgTypes() { return TypeList{&TypeOf<A>()...}; }
    static std::string TypeText() {
        if constexpr (std::is_void_v<R>)
            return GenericTypeName("Action", ArgTypes());
        else
            return GenericTypeName("Func", TypeList{&TypeOf<A>()..., &TypeOf<R>()});
    }
    static inline const SignatureInfo kInfo{sizeof...(A), &ArgTypes, &TypeText};
};

// Arguments travel by value for scalars and by const reference otherwise.
template <class T>
using Param = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

template <class T>
std::string PlainTargetText(const void* target) {
    return ToText(static_cast<const T*>(target));
}

template <class T>
const void* IdentityOf(T* target) {
    if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<const void*>(target);
    else
        return target;
}

template <class M>
struct MemberTraits;
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...)> {
    using Class = C;
    using Sig = R(std::decay_t<A>...);
};
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...) const> {
    using Class = const C;
    using Sig = R(std::decay_t<A>...);
};
template <class F>
struct FunctionTraits;
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
    using Sig = R(std::decay_t<A>...);
};

}  // namespace detail

// The untyped face of a delegate of any signature; may be absent.
class AnyDelegate {
  public:
    AnyDelegate() = default;
    AnyDelegate(std::nullptr_t) {}

    bool IsAbsent() const { return m_Method == nullptr; }
    explicit operator bool() const { return m_Method != nullptr; }

    std::string_view MethodName() const { return m_Method ? m_Method->name : std::string_view(); }
    // Whether the delegate is bound to an object (false for static methods).
    bool HasTarget() const { return m_Identity != nullptr; }
    // The bound engine object while it is alive, else null.
    const Object* TargetObject() const { return m_Owner.GetObject(); }
    // The text form of the bound object; "null" when there is none or it was destroyed.
    std::string TargetText() const;
    size_t Hash() const {
        return std::hash<const void*>()(m_Method) * 31 + std::hash<const void*>()(m_Identity);
    }

    const detail::SignatureInfo* Signature() const { return m_Signature; }
    size_t Arity() const { return m_Signature ? m_Signature->arity : 0; }
    TypeList ArgTypes() const { return m_Signature ? m_Signature->argTypes() : TypeList{}; }
    // The delegate's type with its argument types, "Action<int, float>"; empty when absent.
    std::string TypeText() const { return m_Signature ? m_Signature->typeText() : std::string(); }

    // Same method on the same object, or both absent.
    friend bool operator==(const AnyDelegate& a, const AnyDelegate& b) {
        return a.m_Method == b.m_Method && a.m_Identity == b.m_Identity;
    }

  protected:
    using ErasedStub = void (*)();
    ErasedStub m_Stub = nullptr;
    void* m_Target = nullptr;
    const void* m_Identity = nullptr;
    const MethodInfo* m_Method = nullptr;
    const detail::SignatureInfo* m_Signature = nullptr;
    std::string (*m_TargetText)(const void*) = nullptr;
    const TypeInfo* m_TargetType = nullptr;
    FixedRef<Object> m_Owner;         // engine object target, for liveness; never remapped
    std::shared_ptr<void> m_Closure;  // owned callable state (lambdas)

    [[noreturn]] void ThrowUnusable() const;
    void CheckCallable() const {
        if (m_Method == nullptr || (m_Owner.IsAssigned() && !m_Owner))
            ThrowUnusable();
    }
};

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> : public AnyDelegate {
    using Stub = R (*)(void*, detail::Param<A>...);

  public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    // A delegate of method M bound to target.
    template <auto M, class C>
    static Delegate Bind(C* target) {
        using Class = typename detail::MemberTraits<decltype(M)>::Class;
        Delegate d;
        if (target == nullptr)
            return d;
        Class* typed = target;
        d.m_Stub = reinterpret_cast<ErasedStub>(
            static_cast<Stub>([](void* t, detail::Param<A>... args) -> R {
                return (static_cast<Class*>(t)->*M)(args...);
            }));
        d.m_Target = const_cast<std::remove_const_t<Class>*>(typed);
        d.m_Identity = detail::IdentityOf(typed);
        d.m_Method = &detail::kMethodInfo<M>;
        d.m_Signature = &detail::Signature<R, A...>::kInfo;
        using Plain = std::remove_const_t<Class>;
        d.m_TargetText = &detail::PlainTargetText<Plain>;
        d.m_TargetType = &TypeOf<Plain>();
        // The liveness handle: also when the method belongs to an interface or another base that
        // is not itself an engine object, as long as the target is one.
        Object* owner = nullptr;
        if constexpr (std::is_base_of_v<Object, Plain>)
            owner = const_cast<Plain*>(typed);
        else if constexpr (std::is_polymorphic_v<Plain>)
            owner = dynamic_cast<Object*>(const_cast<Plain*>(typed));
        if (owner != nullptr) {
            d.m_Owner = Ref<Object>(owner);
            d.m_TargetType = &owner->GetType();
        }
        return d;
    }

    // Like Bind, and the delegate (with every copy of it) keeps the shared target alive; for
    // handlers whose only owner is the list they are subscribed to. Equal to Bind<M>(target).
    template <auto M, class C>
    static Delegate BindOwned(const Rc<C>& target) {
        Delegate d = Bind<M>(target.Get());
        if (target) {
            target->RcRetain();
            d.m_Closure = std::shared_ptr<void>(target.Get(), [](C* held) { held->RcRelease(); });
        }
        return d;
    }

    // A delegate of a free or static function: no bound object.
    template <auto F>
    static Delegate Static() {
        Delegate d;
        d.m_Stub = reinterpret_cast<ErasedStub>(
            static_cast<Stub>([](void*, detail::Param<A>... args) -> R { return F(args...); }));
        d.m_Method = &detail::kMethodInfo<F>;
        d.m_Signature = &detail::Signature<R, A...>::kInfo;
        return d;
    }

    // A delegate owning a copy of a callable; its identity is that copy, so it equals only
    // copies of itself.
    template <class F>
    static Delegate Callable(F&& f) {
        using Fn = std::decay_t<F>;
        Delegate d;
        auto closure = std::make_shared<Fn>(std::forward<F>(f));
        d.m_Target = closure.get();
        d.m_Identity = closure.get();
        d.m_Closure = std::move(closure);
        d.m_Stub = reinterpret_cast<ErasedStub>(
            static_cast<Stub>([](void* t, detail::Param<A>... args) -> R {
                return (*static_cast<Fn*>(t))(args...);
            }));
        d.m_Method = &detail::kCallableInfo<Fn>;
        d.m_Signature = &detail::Signature<R, A...>::kInfo;
        return d;
    }

    // The typed delegate behind an untyped one, or absent when the signature differs.
    static Delegate FromAny(const AnyDelegate& any) {
        Delegate d;
        if (IsOfType(any))
            static_cast<AnyDelegate&>(d) = any;
        return d;
    }
    static bool IsOfType(const AnyDelegate& any) {
        return any.Signature() == &detail::Signature<R, A...>::kInfo;
    }
    static const detail::SignatureInfo* StaticSignature() {
        return &detail::Signature<R, A...>::kInfo;
    }

    // Throws NullReferenceException when absent and MissingReferenceException when the bound
    // engine object was destroyed.
    R operator()(detail::Param<A>... args) const {
        CheckCallable();
        return reinterpret_cast<Stub>(m_Stub)(m_Target, args...);
    }

    // What a call of a present delegate reads, copied out for lists that keep many delegates and
    // call them often (event listeners): the list calls through its own compact records instead
    // of reaching into each delegate. A record stays valid while the delegate it was taken from
    // lives; a delegate never changes once made, only by assignment.
    class CallRecord {
      public:
        CallRecord() = default;
        // False for the record of an absent delegate.
        explicit operator bool() const { return m_Stub != &Nothing; }
        // Calls as the delegate would; source is that delegate, which raises the failure of a
        // call on a destroyed object. The record of an absent delegate calls nothing.
        R Call(const Delegate& source, detail::Param<A>... args) const {
            if (m_Owner->destroyed) [[unlikely]]
                return source(args...);
            return m_Stub(m_Target, args...);
        }
        // The same, with the delegate fetched by source() only for a destroyed object, so that
        // a plain call reads nothing but the record.
        template <class Source>
        R CallFrom(const Source& source, detail::Param<A>... args) const {
            if (m_Owner->destroyed) [[unlikely]]
                return source()(args...);
            return m_Stub(m_Target, args...);
        }

      private:
        friend class Delegate;
        // Stand-ins that spare a call the tests for an absent delegate and for one without an
        // engine object.
        static R Nothing(void*, detail::Param<A>...) {
            if constexpr (!std::is_void_v<R>)
                return R{};
        }
        static inline const detail::ObjectControl kNoOwner{};

        Stub m_Stub = &Nothing;
        void* m_Target = nullptr;
        const detail::ObjectControl* m_Owner = &kNoOwner;
    };
    CallRecord GetCallRecord() const {
        CallRecord record;
        if (m_Method != nullptr) {
            record.m_Stub = reinterpret_cast<Stub>(m_Stub);
            record.m_Target = m_Target;
            if (m_Owner.Control() != nullptr)
                record.m_Owner = m_Owner.Control();
        }
        return record;
    }
    R Invoke(detail::Param<A>... args) const { return (*this)(args...); }
};

// A delegate of method M on target, its signature taken from the method.
template <auto M, class C>
auto Bind(C* target) {
    return Delegate<typename detail::MemberTraits<decltype(M)>::Sig>::template Bind<M>(target);
}
template <auto M, class C>
auto BindOwned(const Rc<C>& target) {
    return Delegate<typename detail::MemberTraits<decltype(M)>::Sig>::template BindOwned<M>(target);
}
template <auto F>
auto BindStatic() {
    return Delegate<typename detail::FunctionTraits<decltype(F)>::Sig>::template Static<F>();
}

// Several delegates combined into one that calls them in order. A call works on the list as it
// was when the call started.
template <class Sig>
class MulticastDelegate;

template <class... A>
class MulticastDelegate<void(A...)> {
  public:
    using Element = Delegate<void(A...)>;

    bool IsAbsent() const { return m_List.empty(); }
    explicit operator bool() const { return !m_List.empty(); }
    size_t Count() const { return m_List.size(); }
    const std::vector<Element>& List() const { return m_List; }

    // Appends d (an absent delegate adds nothing).
    void Combine(const Element& d) {
        if (d)
            m_List.push_back(d);
    }
    // Removes the last element equal to d; nothing when none is.
    void Remove(const Element& d) {
        for (size_t i = m_List.size(); i-- > 0;) {
            if (m_List[i] == d) {
                m_List.erase(m_List.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    void Clear() { m_List.clear(); }

    void operator()(detail::Param<A>... args) const {
        if (m_List.empty())
            return;
        if (m_List.size() == 1) {
            Element only = m_List.front();
            only(args...);
            return;
        }
        std::vector<Element> snapshot = m_List;
        for (const Element& d : snapshot)
            d(args...);
    }

    friend bool operator==(const MulticastDelegate& a, const MulticastDelegate& b) {
        return a.m_List == b.m_List;
    }

  private:
    std::vector<Element> m_List;
};

}  // namespace engine

template <>
struct std::hash<engine::AnyDelegate> {
    size_t operator()(const engine::AnyDelegate& d) const { return d.Hash(); }
};
