#pragma once
// Value getters and setters of one to six values: components read and write a value through
// them without knowing whether it comes from a resource, a level, a condition or a state.
#include "engine/core/delegate.h"

namespace Kelm::Framework::Values {

// k = 2..6: the values come back through out-parameters; k = 1 returns the value.
template <class... T>
class IValueGetter {
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 6, "value getters hold one to six values");

  public:
    virtual ~IValueGetter() = default;
    virtual void GetValue(T&... values) const = 0;
};

template <class T>
class IValueGetter<T> {
  public:
    virtual ~IValueGetter() = default;
    virtual T GetValue() const = 0;
};

template <class... T>
class IValueSetter {
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 6, "value setters hold one to six values");

  public:
    virtual ~IValueSetter() = default;
    virtual void SetValue(engine::detail::Param<T>... values) = 0;
};

// Both faces of the same values. The bases are virtual so that a class may also name a getter
// or setter of the same types on its own without getting two of them.
template <class... T>
class IValue : public virtual IValueGetter<T...>, public virtual IValueSetter<T...> {};

}  // namespace Kelm::Framework::Values
