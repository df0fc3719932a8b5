/*
 * Makes new keys from freshly generated GUID text, which NewStringID returns as it is and NewID
 * wraps in a UniqueID.
 */
#include "framework/foundation/resources/unique_id.h"

#include "engine/data/guid.h"

namespace Kelm::Framework::PrimaryResourceSystem {

UniqueID UniqueID::NewID() {
    return UniqueID(NewStringID());
}

std::string UniqueID::NewStringID() {
    return engine::Guid::NewText();
}

}  // namespace Kelm::Framework::PrimaryResourceSystem
