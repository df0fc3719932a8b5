// The holders are defined in the header; this unit checks that it stands on its own.
#include "framework/foundation/values/runtime_distinguishable.h"
