/*
 * Stores material parameters, tests boxes and gives a renderer private copies of its materials
 * when asked. SetSharedMaterials and Materials() work together through m_OwnsInstances, which
 * records whether the list already holds those copies.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/transform.h"

namespace engine {

std::string Material::ToString() const {
    return m_Name + " (engine.Material)";
}

void Material::SetFloat(const std::string& name, float value) {
    // Overwriting in place keeps each name in the list once, so the lookups can stop at the first
    // match.
    for (auto& entry : m_Floats) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    m_Floats.emplace_back(name, value);
}

float Material::GetFloat(const std::string& name) const {
    for (const auto& entry : m_Floats)
        if (entry.first == name)
            return entry.second;
    return 0.0f;
}

bool Material::HasFloat(const std::string& name) const {
    return std::any_of(m_Floats.begin(), m_Floats.end(),
                       [&](const auto& entry) { return entry.first == name; });
}

// Points on a face count as inside; a NaN coordinate fails its comparisons and counts as outside.
bool Bounds::Contains(const glm::vec3& point) const {
    glm::vec3 low = Min();
    glm::vec3 high = Max();
    return point.x >= low.x && point.x <= high.x && point.y >= low.y && point.y <= high.y &&
           point.z >= low.z && point.z <= high.z;
}

void Renderer::SetSharedMaterials(std::vector<Rc<Material>> materials) {
    m_Materials = std::move(materials);
    m_OwnsInstances = false;
}

const std::vector<Rc<Material>>& Renderer::Materials() {
    if (!m_OwnsInstances) {
        for (Rc<Material>& material : m_Materials) {
            if (!material)
                continue;
            auto instance = MakeRc<Material>(*material);
            instance->SetName(material->Name() + " (Instance)");
            // The loop variable is a reference, so this replaces the entry in m_Materials while
            // other holders keep the original. A material listed twice becomes two separate
            // instances.
            material = std::move(instance);
        }
        m_OwnsInstances = true;
    }
    return m_Materials;
}

Bounds Renderer::WorldBounds() const {
    const Transform* transform = GetTransform();
    if (!transform)
        return m_LocalBounds;
    glm::mat4 toWorld = transform->LocalToWorldMatrix();
    glm::vec3 low(0.0f);
    glm::vec3 high(0.0f);
    for (int corner = 0; corner < 8; ++corner) {
        // The three low bits of the index pick the signs: corner 5, binary 101, is (+, -, +). All
        // eight corners are needed because a rotation can make any of them the outermost.
        glm::vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f,
                       (corner & 4) ? 1.0f : -1.0f);
        glm::vec3 local = m_LocalBounds.center + sign * m_LocalBounds.extents;
        glm::vec3 world = glm::vec3(toWorld * glm::vec4(local, 1.0f));
        // The first corner seeds both limits; starting from zero would stretch the box to include
        // the world origin.
        low = corner == 0 ? world : glm::min(low, world);
        high = corner == 0 ? world : glm::max(high, world);
    }
    return Bounds{(low + high) * 0.5f, (high - low) * 0.5f};
}

}  // namespace engine
