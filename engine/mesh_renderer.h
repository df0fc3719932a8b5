#pragma once
// A renderer of a mesh. State only for now: it is the component that renderer links and the
// rendering services refer to.
#include "engine/component.h"

namespace engine {

class MeshRenderer : public Component {};

}  // namespace engine
