#pragma once
// A camera: its projection settings and the conversions between world points and viewport
// points. State only, no drawing. Its position and orientation are its transform's.
//
// Viewport points run from (0, 0) at the bottom left to (1, 1) at the top right; their z is the
// distance in front of the camera along its forward direction.
#include <glm/glm.hpp>

#include "engine/core/behaviour.h"

namespace engine {

class Camera : public Behaviour {
  public:
    // Authored. Scene objects carry no tags, so the main camera is marked on the camera itself.
    bool m_IsMainCamera = false;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;  // half the view height in world units
    float m_FieldOfView = 60.0f;      // vertical, degrees
    float m_Aspect = 16.0f / 9.0f;    // width over height
    float m_NearClipPlane = 0.3f;
    float m_FarClipPlane = 1000.0f;

    // The first camera marked main that is enabled on an object active in the hierarchy, in
    // creation order; null when there is none.
    static Camera* Main();

    bool Orthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic) { m_Orthographic = orthographic; }
    float OrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size) { m_OrthographicSize = size; }
    float FieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees) { m_FieldOfView = degrees; }
    float Aspect() const { return m_Aspect; }
    void SetAspect(float aspect) { m_Aspect = aspect; }

    // A point on the camera's own plane (z 0) of a perspective camera has no viewport place; it
    // is taken as lying a hair in front, so the result stays finite.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;

  private:
    // Half the view's width and height at one unit of distance (perspective) or in total
    // (orthographic).
    glm::vec2 HalfExtents() const;
};

}  // namespace engine
