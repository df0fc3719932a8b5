#pragma once
// The untyped face of every event. Authored wiring subscribes published actions to published
// events through it without knowing either side's argument types: the action calls the add or
// remove operation of its own argument count, and the event decides whether and how it can
// listen. Operations for more arguments than an event has keep the failing versions here.
#include <string>
#include <string_view>

#include "engine/core/type_info.h"

namespace Kelm::Framework::GenericEventSystem {

class BaseAction;

class BaseEvent {
  public:
    BaseEvent() = default;
    virtual ~BaseEvent() = default;

    // The event's argument types, in order.
    virtual engine::TypeList ArgTypes() const = 0;
    virtual void AddListener(const BaseAction& action) = 0;
    virtual void RemoveListener(const BaseAction& action) = 0;
    virtual void RemoveAllListeners() = 0;

    // Called only by actions, each one calling the operation of its own argument count. The
    // versions here throw ActionNotSupportedException.
    virtual void Add0ArgsListener(const BaseAction& action);
    virtual void Add1ArgsListener(const BaseAction& action);
    virtual void Add2ArgsListener(const BaseAction& action);
    virtual void Add3ArgsListener(const BaseAction& action);
    virtual void Add4ArgsListener(const BaseAction& action);
    virtual void Add5ArgsListener(const BaseAction& action);
    virtual void Add6ArgsListener(const BaseAction& action);
    virtual void Add7ArgsListener(const BaseAction& action);
    virtual void Add8ArgsListener(const BaseAction& action);
    virtual void Add9ArgsListener(const BaseAction& action);
    virtual void Add10ArgsListener(const BaseAction& action);
    virtual void Add11ArgsListener(const BaseAction& action);
    virtual void Add12ArgsListener(const BaseAction& action);
    virtual void Add13ArgsListener(const BaseAction& action);
    virtual void Add14ArgsListener(const BaseAction& action);
    virtual void Add15ArgsListener(const BaseAction& action);
    virtual void Add16ArgsListener(const BaseAction& action);

    virtual void Remove0ArgsListener(const BaseAction& action);
    virtual void Remove1ArgsListener(const BaseAction& action);
    virtual void Remove2ArgsListener(const BaseAction& action);
    virtual void Remove3ArgsListener(const BaseAction& action);
    virtual void Remove4ArgsListener(const BaseAction& action);
    virtual void Remove5ArgsListener(const BaseAction& action);
    virtual void Remove6ArgsListener(const BaseAction& action);
    virtual void Remove7ArgsListener(const BaseAction& action);
    virtual void Remove8ArgsListener(const BaseAction& action);
    virtual void Remove9ArgsListener(const BaseAction& action);
    virtual void Remove10ArgsListener(const BaseAction& action);
    virtual void Remove11ArgsListener(const BaseAction& action);
    virtual void Remove12ArgsListener(const BaseAction& action);
    virtual void Remove13ArgsListener(const BaseAction& action);
    virtual void Remove14ArgsListener(const BaseAction& action);
    virtual void Remove15ArgsListener(const BaseAction& action);
    virtual void Remove16ArgsListener(const BaseAction& action);

  protected:
    BaseEvent(const BaseEvent&) = default;
    BaseEvent& operator=(const BaseEvent&) = default;

    static constexpr std::string_view RegisterNotSpportedMessage =
        "CustomEvent of type {0} does not support registering action: {1}";
    static constexpr std::string_view UnRegisterNotSpportedMessage =
        "CustomEvent of type {0} does not support unregistering action: {1}";

    std::string GetActionUnsupportedAddMessage(const BaseAction& action) const;
    std::string GetActionUnsupportedRemoveMessage(const BaseAction& action) const;

    [[noreturn]] void ThrowUnsupportedAdd(const BaseAction& action) const;
    [[noreturn]] void ThrowUnsupportedRemove(const BaseAction& action) const;
};

}  // namespace Kelm::Framework::GenericEventSystem
