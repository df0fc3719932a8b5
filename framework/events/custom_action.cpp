/*
 * Holds the single absent delegate that plain actions return by reference from InternalAction().
 */
#include "framework/events/custom_action.h"

namespace Kelm::Framework::GenericEventSystem {

const engine::AnyDelegate& IInternalActionReference::AbsentDelegate() {
    static const engine::AnyDelegate absent;
    return absent;
}

}  // namespace Kelm::Framework::GenericEventSystem
