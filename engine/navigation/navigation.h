#pragma once
// Navigation: a walkable surface built at run time from box-shaped sources in the loaded scenes,
// and agents that walk on it.
//
// What is walkable: the faces of every NavMeshSource box (active in the hierarchy, in a loaded
// scene or the set kept across loads) whose slope is at most the surface's m_MaxSlope, with room
// for an agent of m_AgentHeight above them, eroded by m_AgentRadius from edges and walls. Boxes
// are solid: their sides block, their tops can be stepped onto when at most m_MaxStep higher.
//
// When it is built: only by NavMeshSurface::BuildNavMesh(), which replaces the surface's mesh
// at once. The mesh is made of square tiles on a grid fixed in the world; a build makes anew only
// the tiles whose input (the triangles reaching into them, the settings) changed since the
// previous build and reuses the others. Agents placed on the surface stay on it: each keeps its
// position, destination, speed, stopping distance and stopped flag, and a walking agent asks for a
// new path on the new mesh.
//
// The frame: agents move in one loop system in PlayerLoopSlot::AfterLateUpdate (after
// LateUpdate, with the tweens, before deferred destroys), by the scaled frame time. A destination
// set in Update or a routine is planned in the same frame. An agent whose object was moved by
// other code since the last frame is first placed where that code put it.
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/transient.h"
#include "engine/navigation/nav_mesh_agent.h"

namespace engine {

namespace detail {
struct NavSurfaceData;
}

// A solid box whose faces the surface builder rasterises: center and size in the object's local
// space, the object's world transform applied. Every size component must be positive and finite;
// a box that is not is skipped with a warning when a surface is built.
class NavMeshSource : public Component {
  public:
    glm::vec3 m_Center{0.0f};
    glm::vec3 m_Size{1.0f};
};

class NavMeshSurface : public Behaviour {
  public:
    // The agent the surface is built for: its radius and height in metres, the highest step it
    // climbs and the steepest slope (degrees) it walks.
    float m_AgentRadius = 0.5f;
    float m_AgentHeight = 2.0f;
    float m_MaxStep = 0.4f;
    float m_MaxSlope = 45.0f;

    NavMeshSurface();
    NavMeshSurface(const NavMeshSurface& other);
    ~NavMeshSurface() override;

    // Builds the surface anew from the sources now in the loaded scenes. Returns false, with an
    // error in the log, for settings out of range or a failed build; the previous mesh then
    // stays. A build without walkable faces succeeds with an empty surface (and a warning);
    // agents on it keep their state and are placed again by a later build.
    bool BuildNavMesh();
    // Built at least once, with at least one walkable polygon.
    bool HasNavMesh() const;
    // The walkable point nearest to `point` within `halfExtents` of it (a box), if any.
    bool SamplePosition(const glm::vec3& point, const glm::vec3& halfExtents,
                        glm::vec3* result) const;
    // The tile cache, for diagnostics: the tiles kept from the last build for the next one to
    // reuse (those the geometry touched then), and how many of them that build made anew.
    int CachedTileCount() const;
    int TilesBuiltByLastBuild() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class NavMeshAgent;
    friend struct NavigationAccess;
    Transient<std::unique_ptr<detail::NavSurfaceData>> m_Data;
};

}  // namespace engine
