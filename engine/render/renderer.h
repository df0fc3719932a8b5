#pragma once
// Materials and renderers. State only, no drawing: a material holds named float parameters that
// shaders would read; a renderer holds its materials and an authored local box for its world
// bounds.
//
// Materials are plain shared objects (Rc), not engine objects: a renderer makes its own
// instances on demand, and they go away with the last holder instead of piling up until the
// engine is reset.
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/rc.h"

namespace engine {

class Material : public RcObject {
  public:
    Material() = default;
    explicit Material(std::string name) : m_Name(std::move(name)) {}

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    // "Name (engine.Material)", like engine objects.
    std::string ToString() const;

    // A parameter that was never set reads 0.
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    bool HasFloat(const std::string& name) const;

  private:
    std::string m_Name;
    // Few parameters per material, so a flat list beats a map.
    std::vector<std::pair<std::string, float>> m_Floats;
};

// An axis-aligned box.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  // half the size

    glm::vec3 Size() const { return extents * 2.0f; }
    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
    bool Contains(const glm::vec3& point) const;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

class Renderer : public Component {
  public:
    // Authored: the box the drawn geometry takes in local space.
    Bounds m_LocalBounds;

    // The materials as authored, or the renderer's own instances once Materials() made them.
    const std::vector<Rc<Material>>& SharedMaterials() const { return m_Materials; }
    // Replaces the list; instances are made afresh on the next Materials().
    void SetSharedMaterials(std::vector<Rc<Material>> materials);
    // The renderer's own instances: on the first call each shared material is replaced by a copy
    // named "<name> (Instance)", so writing to them changes this renderer only. Absent entries
    // stay absent.
    const std::vector<Rc<Material>>& Materials();

    // The local box carried into world space: the box around its eight transformed corners.
    Bounds WorldBounds() const;

  protected:
    Renderer() = default;
    // A copy shares the original's current materials and makes its own instances when asked.
    Renderer(const Renderer& other)
        : Component(other), m_LocalBounds(other.m_LocalBounds), m_Materials(other.m_Materials) {}

  private:
    std::vector<Rc<Material>> m_Materials;
    bool m_OwnsInstances = false;
};

// Draws a fading line behind a moving object.
class TrailRenderer : public Renderer {};

}  // namespace engine
