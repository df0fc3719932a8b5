/*
 * Raises the error for a converter built over an absent delegate; one untemplated function serves
 * every converter instantiation.
 */
#include "framework/events/action_converter.h"

#include <string>

#include "engine/core/exceptions.h"

namespace Kelm::Framework::GenericEventSystem::detail {

void ThrowNullInternalAction(const engine::TypeInfo& converterType) {
    throw engine::ArgumentNullException("The internal action of " + converterType.full_name +
                                        " can not be null");
}

}  // namespace Kelm::Framework::GenericEventSystem::detail
