/*
 * Registers a surface while it is enabled and forwards its building and lookups to
 * NavigationAccess, which fills m_Data. Enabling offers the surface to waiting agents; disabling
 * takes its agents off before it leaves the registry. The built mesh survives a disable, so
 * enabling again needs no new build.
 */
#include "engine/navigation/navigation.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/navigation/navigation_access.h"

namespace engine {

namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// ---- NavMeshSurface ----

NavMeshSurface::NavMeshSurface() = default;
// Only the settings are copied; the copy needs a BuildNavMesh of its own before agents can stand
// on it.
NavMeshSurface::NavMeshSurface(const NavMeshSurface& other)
    : Behaviour(other),
      m_AgentRadius(other.m_AgentRadius),
      m_AgentHeight(other.m_AgentHeight),
      m_MaxStep(other.m_MaxStep),
      m_MaxSlope(other.m_MaxSlope) {}

NavMeshSurface::~NavMeshSurface() {
    auto& reg = NavigationAccess::Reg();
    if (std::find(reg.surfaces.begin(), reg.surfaces.end(), this) != reg.surfaces.end())
        OnDisable();
}

bool NavMeshSurface::BuildNavMesh() {
    return NavigationAccess::Build(this);
}

bool NavMeshSurface::HasNavMesh() const {
    return NavigationAccess::Usable(this);
}

bool NavMeshSurface::SamplePosition(const glm::vec3& point, const glm::vec3& halfExtents,
                                    glm::vec3* result) const {
    dtPolyRef ref = 0;
    glm::vec3 nearest;
    // Nearest checks the point but not the extents, so they are checked here. A miss leaves
    // *result untouched.
    if (!Finite(halfExtents) ||
        !NavigationAccess::Nearest(this, point, &halfExtents.x, &ref, &nearest))
        return false;
    if (result)
        *result = nearest;
    return true;
}

int NavMeshSurface::CachedTileCount() const {
    const detail::NavSurfaceData* data = NavigationAccess::Data(this);
    return data ? static_cast<int>(data->tiles.size()) : 0;
}

int NavMeshSurface::TilesBuiltByLastBuild() const {
    const detail::NavSurfaceData* data = NavigationAccess::Data(this);
    return data ? data->tilesBuilt : 0;
}

void NavMeshSurface::OnEnable() {
    auto& reg = NavigationAccess::Reg();
    reg.surfaces.push_back(this);
    NavigationAccess::UpdateSystem();
    NavigationAccess::PlaceAllUnplaced();
}

void NavMeshSurface::OnDisable() {
    auto& reg = NavigationAccess::Reg();
    if (std::find(reg.surfaces.begin(), reg.surfaces.end(), this) == reg.surfaces.end())
        return;
    // Agents hold a raw pointer to their surface, which would dangle once it is destroyed; their
    // motion and destination stay for a later placement.
    NavigationAccess::UnplaceAllOn(this);
    NavigationAccess::Erase(reg.surfaces, this);
    NavigationAccess::UpdateSystem();
}

}  // namespace engine
