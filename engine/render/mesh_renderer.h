#pragma once
// A renderer of a mesh: the component that renderer links and the rendering services refer to.
#include "engine/render/renderer.h"

namespace engine {

class MeshRenderer : public Renderer {};

}  // namespace engine
