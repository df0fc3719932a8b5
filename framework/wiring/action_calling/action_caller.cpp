/*
 * Builds the texts of the invalid-cast exceptions thrown by the callers and the getter, naming the
 * type found and the type wanted.
 */
#include "framework/wiring/action_calling/action_caller.h"

#include <typeinfo>

#include <fmt/format.h>

namespace Kelm::Framework::GenericEventSystem::ActionCalling::detail {

std::string ActionCastMessage(const BaseAction* entry, const engine::TypeInfo& target) {
    // Must come first: typeid on a dereferenced null pointer throws std::bad_typeid, so the
    // message below needs a real object.
    if (entry == nullptr)
        return fmt::format("The published action is null and cannot be taken as '{}'.",
                           target.full_name);
    return fmt::format("Unable to cast object of type '{}' to type '{}'.",
                       engine::TypeOf(typeid(*entry)).full_name, target.full_name);
}

std::string HandlerCastMessage(const engine::Object& object) {
    return GenericEventSystem::detail::InvalidCastMessage(object,
                                                          engine::TypeOf<IMultipleEventHandler>());
}

}  // namespace Kelm::Framework::GenericEventSystem::ActionCalling::detail
