#pragma once
// A marker object that separates groups of objects in the editor's hierarchy; it does nothing.
#include "engine/core/behaviour.h"

namespace Kelm::Framework::Utilities {

class HierarchySeparator : public engine::Behaviour {};

}  // namespace Kelm::Framework::Utilities
