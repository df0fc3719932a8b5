#include "engine/render/mesh_renderer.h"
