#pragma once
// The publishing contract: an object appends its events and its actions to lists, always the
// same ones in the same order, because authored wiring stores positions in these lists. A
// publisher also offers a destruction notice so that registrations made on it can undo
// themselves when it goes away.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/rc.h"
#include "framework/events/base_event.h"
#include "framework/events/custom_action.h"

namespace Kelm::Framework::GenericEventSystem {

class IMultipleEventHandler;

// A view over event and name lists that the caller owns; copies write to the same lists.
class EventList {
  public:
    // names may be absent; when present it receives one name per event.
    explicit EventList(std::vector<BaseEvent*>& list,
                       std::vector<std::optional<std::string>>* names = nullptr)
        : m_List(&list), m_Names(names) {}

    // Absent events and duplicates are appended like any other entry.
    void Add(BaseEvent* event, std::optional<std::string> name = std::nullopt) {
        m_List->push_back(event);
        if (m_Names != nullptr)
            m_Names->push_back(std::move(name));
    }

  private:
    std::vector<BaseEvent*>* m_List;
    std::vector<std::optional<std::string>>* m_Names;
};

// A view over an action list that the caller owns; copies write to the same list.
class ActionList {
  public:
    explicit ActionList(std::vector<engine::Rc<BaseAction>>& list) : m_List(&list) {}

    // Appends the action object itself.
    void Add(engine::Rc<BaseAction> action) { m_List->push_back(std::move(action)); }
    // Appends a new CustomAction<T...> holding the delegate (0 to 6 arguments).
    template <class... T>
    void Add(const engine::Delegate<void(T...)>& action) {
        m_List->push_back(engine::MakeRc<CustomAction<T...>>(action));
    }

  private:
    std::vector<engine::Rc<BaseAction>>* m_List;
};

// An object that publishes events.
class IMultipleEvent {
  public:
    virtual ~IMultipleEvent() = default;
    virtual void AddEvents(EventList list) = 0;
};

// An object that publishes actions and a destruction notice.
class IMultipleEventHandler {
  public:
    using DestroyHandler = engine::Delegate<void(IMultipleEventHandler*)>;

    virtual ~IMultipleEventHandler() = default;
    virtual void AddActions(ActionList list) = 0;
    virtual void AddOnDestroy(const DestroyHandler& handler) = 0;
    virtual void RemoveOnDestroy(const DestroyHandler& handler) = 0;
};

}  // namespace Kelm::Framework::GenericEventSystem
