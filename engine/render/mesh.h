#pragma once
// Mesh data: vertex positions and triangle lists (sub-meshes) that refer to them. State only; no
// drawing.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/data_asset.h"

namespace engine {

class Mesh : public DataAsset {
  public:
    std::vector<glm::vec3> m_Vertices;
    // Each sub-mesh lists vertex indices, three per triangle.
    std::vector<std::vector<int>> m_SubMeshes;

    int SubMeshCount() const { return static_cast<int>(m_SubMeshes.size()); }
};

}  // namespace engine
