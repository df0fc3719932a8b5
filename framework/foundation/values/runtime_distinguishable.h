#pragma once
// The authored value holder that every resource keeps its value in. The editor sets the initial
// value; at run time the value is read and written there too, so it starts at the authored value
// each time the owning asset is loaded and run-time changes last until the asset is unloaded.
#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/delegate.h"

namespace Kelm::Framework::Values {

template <class T>
class RuntimeDistinguishable {
  public:
    using ValueType = T;

    // Identifiers of the two fields for the editor's annotations.
    static constexpr int InitialValueId = 0;
    static constexpr int CurrentValueId = 1;

    RuntimeDistinguishable() = default;
    explicit RuntimeDistinguishable(T initialValue) : m_InitialValue(std::move(initialValue)) {}
    virtual ~RuntimeDistinguishable() = default;
    RuntimeDistinguishable(const RuntimeDistinguishable&) = default;
    RuntimeDistinguishable& operator=(const RuntimeDistinguishable&) = default;

    virtual T Value() const { return m_InitialValue; }
    virtual void SetValue(engine::detail::Param<T> value) { m_InitialValue = value; }
    virtual void Initialize() {}

    // Authored.
    T m_InitialValue{};
    // Shown by the editor only; neither read nor written at run time.
    T m_CurrentValue{};

  protected:
    virtual bool DeepCopyOnInitialize() const { return false; }
};

// The engine has no colour or rectangle type of its own yet: a colour is (r, g, b, a) and a
// rectangle (x, y, width, height), both as four floats.
using ColorValue = glm::vec4;
using RectValue = glm::vec4;

class DistinguishableBool : public RuntimeDistinguishable<bool> {
  public:
    using RuntimeDistinguishable::RuntimeDistinguishable;
};
class DistinguishableInt : public RuntimeDistinguishable<int> {
  public:
    using RuntimeDistinguishable::RuntimeDistinguishable;
};
class DistinguishableFloat : public RuntimeDistinguishable<float> {
  public:
    using RuntimeDistinguishable::RuntimeDistinguishable;
};
class DistinguishableColor : public RuntimeDistinguishable<ColorValue> {
  public:
    using RuntimeDistinguishable::RuntimeDistinguishable;
};
class DistinguishableRect : public RuntimeDistinguishable<RectValue> {
  public:
    using RuntimeDistinguishable::RuntimeDistinguishable;
};
class DistinguishableVector2 : public RuntimeDistinguishable<glm::vec2> {
  public:
    using RuntimeDistinguishable::RuntimeDistinguishable;
};
class DistinguishableVector3 : public RuntimeDistinguishable<glm::vec3> {
  public:
    using RuntimeDistinguishable::RuntimeDistinguishable;
};
class DistinguishableQuaternion : public RuntimeDistinguishable<glm::quat> {
  public:
    using RuntimeDistinguishable::RuntimeDistinguishable;
};

}  // namespace Kelm::Framework::Values
