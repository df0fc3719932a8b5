#pragma once
// A 2D rigid body. State only for now: it is the component that body links and the 2D physics
// services refer to.
#include "engine/component.h"

namespace engine {

class Rigidbody2D : public Component {};

}  // namespace engine
