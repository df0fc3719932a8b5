#pragma once
// The navigation service behind NavMeshSurface and NavMeshAgent: the registry of live surfaces
// and agents, the frame that moves the agents through each surface's crowd, and the build of a
// surface's mesh from its sources. Private to the engine's navigation sources (it includes
// Detour).
#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/delegate.h"
#include "engine/navigation/navigation.h"

namespace engine {

namespace detail {

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};

// One tile of a surface as it was built: exactly the input it was built from, and Detour's data
// for it. The data stays as Detour made it: adding a tile to a mesh writes the mesh's links into
// it, so every mesh gets a copy of its own.
struct NavTile {
    std::vector<float> input;          // the build settings, then the triangles' vertices in order
    std::vector<unsigned char> areas;  // the triangles' walkable areas
    std::vector<unsigned char> data;   // empty when nothing in the tile is walkable
    int polygonCount = 0;
};
// Tiles by grid coordinates (x, z). Shared, so that a build reuses tiles of the previous one while
// that one stays whole until the new mesh has replaced it.
using NavTileCache = std::map<std::pair<int, int>, std::shared_ptr<const NavTile>>;

struct NavSurfaceData {
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    int crowdCapacity = 0;
    int polygonCount = 0;
    dtQueryFilter filter;
    // The tiles of the build that made this mesh, for the next build to reuse; no others, so the
    // cache follows the geometry instead of piling up.
    NavTileCache tiles;
    int tilesBuilt = 0;  // of those, how many that build made anew
};

}  // namespace detail

struct NavigationAccess {
    using RunState = NavMeshAgent::RunState;
    using Motion = NavMeshAgent::Motion;

    // ---- registry of live surfaces and agents ----
    struct Registry {
        std::vector<NavMeshSurface*> surfaces;  // live, in the order they became live
        std::vector<NavMeshAgent*> agents;
        bool systemAdded = false;
    };
    static Registry& Reg();
    static Delegate<void()> System() { return BindStatic<&NavigationAccess::Frame>(); }
    static void UpdateSystem();
    template <class T>
    static void Erase(std::vector<T*>& list, T* item) {
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }

    // Tears everything down: the engine's reset, so test cases start without navigation state.
    static void Reset();

    // ---- surfaces ----
    static detail::NavSurfaceData* Data(const NavMeshSurface* surface);
    static bool Usable(const NavMeshSurface* surface);
    static bool Nearest(const NavMeshSurface* surface, const glm::vec3& point,
                        const float* halfExtents, dtPolyRef* ref, glm::vec3* nearest);

    // Replaces the crowd (after a rebuild, or to grow it). Detour drops every agent when its crowd
    // is made anew, so the agents placed on the surface are taken off first and put back after.
    static void RenewCrowd(NavMeshSurface* surface, int capacity,
                           std::vector<NavMeshAgent*>& takenOff);

    // ---- agents ----
    static dtCrowdAgentParams Params(const NavMeshAgent* agent, float maxSpeed);
    static float ArrivalDistance(const NavMeshAgent* agent);
    static dtCrowdAgent* CrowdAgent(const NavMeshAgent* agent);
    static bool Pending(const dtCrowdAgent* ag);
    // The path length to the end through the crowd's corners, when the end is among them.
    static bool CornerDistanceToEnd(const dtCrowdAgent* ag, float* distance);

    // Sends a placed agent toward its requested destination on its surface; false (and no path)
    // when that point is not on the surface.
    static bool RequestPath(NavMeshAgent* agent);

    // Puts an agent into the crowd of the first live surface with walkable ground near
    // `position` (or of `only`), keeping its destination and velocity.
    static bool Place(NavMeshAgent* agent, const glm::vec3& position,
                      NavMeshSurface* only = nullptr);

    static void Unplace(NavMeshAgent* agent);
    static void UnplaceAllOn(const NavMeshSurface* surface);
    static void WarnBadMotion(NavMeshAgent* agent);
    static void WarnUnplaced(NavMeshAgent* agent);
    static void PlaceAllUnplaced();

    // ---- the frame ----
    static void Frame();

    // ---- the build ----
    static void AddBox(const NavMeshSource* source, std::vector<float>& verts,
                       std::vector<int>& tris);

    static bool Build(NavMeshSurface* surface);

    // Builds the mesh tile by tile on a grid fixed in the world, reusing every tile of the
    // surface's previous build whose input is unchanged.
    static bool BuildMesh(NavMeshSurface* surface, const std::vector<float>& verts,
                          const std::vector<int>& tris, detail::NavSurfaceData& out);
};

}  // namespace engine
