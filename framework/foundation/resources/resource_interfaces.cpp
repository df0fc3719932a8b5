// The interfaces are defined in the header; this unit checks that it stands on its own.
#include "framework/foundation/resources/resource_interfaces.h"
