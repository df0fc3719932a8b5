#include "engine/mesh_renderer.h"
