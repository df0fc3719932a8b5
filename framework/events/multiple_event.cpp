// The publishing views and interfaces are defined in the header; this unit checks that it stands
// on its own.
#include "framework/events/multiple_event.h"
