/*
 * Gates events on conditions, which are objects read through a bool getter interface. Two of the
 * components publish a TryToDo action that ends in either OnSucceeded or OnFailed, one judging a
 * single condition and the other combining a list with an and or an or gate. The third passes a 2D
 * collision on only when no set condition answers false. They treat unset conditions and empty
 * lists differently, as noted at each place.
 */
#include "framework/wiring/extensions/conditional_actions.h"

#include <string>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/text.h"
#include "engine/core/type_info.h"
#include "framework/foundation/values/value_interfaces.h"
#include "framework/wiring/registration/register_data.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

namespace {
using BoolGetter = Values::IValueGetter<bool>;

// The condition's value; an object that is no bool value getter is an invalid cast.
bool Read(engine::Object& condition) {
    // A cross-cast from the engine object to an interface it may also implement, resolved at run
    // time.
    auto* getter = dynamic_cast<BoolGetter*>(&condition);
    if (getter == nullptr)
        throw engine::InvalidCastException(
            detail::InvalidCastMessage(condition, engine::TypeOf<BoolGetter>()));
    return getter->GetValue();
}
}  // namespace

// ---- ConditionalAction ----

void ConditionalAction::AddEvents(EventList list) {
    // The order of the adds sets the published positions, 0 for success and 1 for failure;
    // swapping them would redirect wiring that stores an index.
    list.Add(&OnSucceeded);
    list.Add(&OnFailed);
}

void ConditionalAction::AddActions(ActionList list) {
    list.Add(engine::Bind<&ConditionalAction::TryToDo>(this));
}

void ConditionalAction::TryToDo() {
    engine::Object* condition = m_Condition.Get();
    // An unset condition counts as success, and the null test must come first because Read takes a
    // reference.
    if (condition != nullptr && !Read(*condition))
        OnFailed.Invoke();
    else
        OnSucceeded.Invoke();
}

// ---- MultiConditionalAction ----

void MultiConditionalAction::AddEvents(EventList list) {
    list.Add(&OnSucceeded);
    list.Add(&OnFailed);
}

void MultiConditionalAction::AddActions(ActionList list) {
    list.Add(engine::Bind<&MultiConditionalAction::TryToDo>(this));
}

void MultiConditionalAction::TryToDo() {
    // No list at all succeeds, whereas a list that is present but empty fails below.
    if (!m_Conditions) {
        OnSucceeded.Invoke();
        return;
    }
    const std::vector<engine::Ref<engine::Object>>& conditions = *m_Conditions;
    // Decided before the loop, since an and gate starts at true and would otherwise succeed on an
    // empty list.
    if (conditions.empty()) {
        OnFailed.Invoke();
        return;
    }
    // Every condition is read, also once the result is known: reading may have effects.
    bool result = m_AndGate;
    for (size_t i = 0; i < conditions.size(); ++i) {
        engine::Object* condition = conditions[i].Get();
        // Unlike in ConditionalAction, a missing condition is an error: the exception leaves
        // before either event is invoked, though earlier conditions have already been read.
        if (condition == nullptr)
            throw engine::NullReferenceException(engine::ToText(this) + ": the condition at " +
                                                 std::to_string(i) + " is not set.");
        // Read into a local first, because && and || would skip the call once the result is
        // settled.
        const bool value = Read(*condition);
        // The start value is neutral for its gate. An or gate over false, true, false goes false,
        // false, true, true; an and gate over true, false, true goes true, true, false, false.
        result = m_AndGate ? (result && value) : (result || value);
    }
    if (result)
        OnSucceeded.Invoke();
    else
        OnFailed.Invoke();
}

// ---- EnterCollision2DEvent ----

void EnterCollision2DEvent::AddEvents(EventList list) {
    list.Add(&OnEnter);
}

void EnterCollision2DEvent::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (m_Conditions) {
        // Read again at each entry: a condition's answer may change the list.
        for (size_t i = 0; i < m_Conditions->size(); ++i) {
            engine::Object* condition = (*m_Conditions)[i].Get();
            // Unset entries are passed over, and the first false one drops the collision without
            // reading the rest.
            if (condition != nullptr && !Read(*condition))
                return;
        }
    }
    OnEnter.Invoke(collision);
}

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
