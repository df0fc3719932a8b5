// The value interfaces are defined in the header; this unit checks that it stands on its own.
#include "framework/foundation/values/value_interfaces.h"
