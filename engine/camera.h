#pragma once
// A camera. State only for now: it is the component that camera links and the camera services
// refer to.
#include "engine/behaviour.h"

namespace engine {

class Camera : public Behaviour {};

}  // namespace engine
