#include "engine/rigidbody_2d.h"
