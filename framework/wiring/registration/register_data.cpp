/*
 * Builds the message of the exception thrown by CastTo, from the full type names of the object and
 * the requested interface.
 */
#include "framework/wiring/registration/register_data.h"

#include <fmt/format.h>

namespace Kelm::Framework::GenericEventSystem::detail {

std::string InvalidCastMessage(const engine::Object& object, const engine::TypeInfo& target) {
    return fmt::format("Unable to cast object of type '{}' to type '{}'.",
                       object.GetType().full_name, target.full_name);
}

}  // namespace Kelm::Framework::GenericEventSystem::detail
