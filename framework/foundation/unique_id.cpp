/*
 * Makes fresh ids by wrapping newly generated GUID text, which NewStringID also hands out bare.
 */
#include "framework/foundation/unique_id.h"

#include "engine/guid.h"

namespace Kelm::Framework::PrimaryResourceSystem {

UniqueID UniqueID::NewID() {
    return UniqueID(NewStringID());
}

std::string UniqueID::NewStringID() {
    return engine::Guid::NewText();
}

}  // namespace Kelm::Framework::PrimaryResourceSystem
