#include "engine/navigation/navigation_access.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/scratch_list.h"
#include "engine/core/static_state.h"
#include "engine/core/text.h"
#include "engine/math/maths.h"

namespace engine {

using detail::CrowdDeleter;
using detail::NavMeshDeleter;
using detail::QueryDeleter;

namespace {

// Half extents of the box searched around a position or destination for the nearest walkable
// point: an agent's feet may stand a little above or below the voxelised surface.
constexpr float kSearchHalfExtents[3] = {1.0f, 2.0f, 1.0f};
// Arrival needs the path's end within this distance even when the stopping distance is smaller:
// the crowd's steering slows down near the end and would otherwise creep toward it forever.
constexpr float kArrivalTolerance = 0.01f;
// Braking aims this far inside the arrival distance, so that the agent crosses it still moving.
constexpr float kBrakeMargin = 0.05f;
constexpr float kBrakeShare = 0.5f;
constexpr float kMinCrowdScale = 0.05f;
// An object moved by more than this since the agent last wrote it was moved by other code.
constexpr float kMovedExternally = 1e-3f;
// Below this horizontal speed the agent does not turn.
constexpr float kTurnMinSpeed = 0.05f;
constexpr float kCrowdMaxAgentRadius = 2.0f;
// Beyond the sum of two radii agents do not touch; a little more keeps touching ones found.
constexpr float kTouchMargin = 0.05f;
constexpr int kInitialCrowdCapacity = 32;
constexpr int kQueryMaxNodes = 2048;
constexpr unsigned short kWalkFlag = 1;
// Refuse sources spread over more cells than this: the tiles covering them could need gigabytes.
constexpr long long kMaxGridCells = 1LL << 26;

bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(const glm::vec3& v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}
float NonNegative(float v) {
    return Finite(v) && v > 0.0f ? v : 0.0f;
}
// A speed or acceleration the crowd can steer with (see WarnBadMotion); others hold it still.
float UsableMotion(float v) {
    return v > 0.0f && v <= 1e4f ? v : 0.0f;
}

}  // namespace

NavigationAccess::Registry& NavigationAccess::Reg() {
    static Registry registry;
    return registry;
}

void NavigationAccess::UpdateSystem() {
    Registry& reg = Reg();
    bool wanted = !reg.surfaces.empty() || !reg.agents.empty();
    if (wanted && !reg.systemAdded)
        PlayerLoop::AddSystem(PlayerLoopSlot::AfterLateUpdate, System());
    else if (!wanted && reg.systemAdded)
        PlayerLoop::RemoveSystem(PlayerLoopSlot::AfterLateUpdate, System());
    reg.systemAdded = wanted;
}

void NavigationAccess::Reset() {
    Registry& reg = Reg();
    for (NavMeshAgent* agent : reg.agents) {
        RunState& run = agent->m_Run.Get();
        run.surface = nullptr;
        run.crowdIndex = -1;
        run.registered = false;
    }
    for (NavMeshSurface* surface : reg.surfaces)
        surface->m_Data.Get().reset();
    reg.agents.clear();
    reg.surfaces.clear();
    UpdateSystem();
}

detail::NavSurfaceData* NavigationAccess::Data(const NavMeshSurface* surface) {
    return surface ? surface->m_Data.Get().get() : nullptr;
}

bool NavigationAccess::Usable(const NavMeshSurface* surface) {
    const detail::NavSurfaceData* data = Data(surface);
    return data && data->mesh && data->polygonCount > 0;
}

bool NavigationAccess::Nearest(const NavMeshSurface* surface, const glm::vec3& point,
                               const float* halfExtents, dtPolyRef* ref, glm::vec3* nearest) {
    if (!Usable(surface) || !Finite(point))
        return false;
    detail::NavSurfaceData* data = Data(surface);
    float found[3];
    dtPolyRef poly = 0;
    dtStatus status =
        data->query->findNearestPoly(&point.x, halfExtents, &data->filter, &poly, found);
    if (dtStatusFailed(status) || poly == 0)
        return false;
    *ref = poly;
    *nearest = glm::vec3(found[0], found[1], found[2]);
    return true;
}

void NavigationAccess::RenewCrowd(NavMeshSurface* surface, int capacity,
                                  std::vector<NavMeshAgent*>& takenOff) {
    detail::NavSurfaceData* data = Data(surface);
    for (NavMeshAgent* agent : Reg().agents)
        if (agent->m_Run->surface == surface) {
            takenOff.push_back(agent);
            agent->m_Run->surface = nullptr;
            agent->m_Run->crowdIndex = -1;
        }
    data->crowd.reset();
    data->crowdCapacity = 0;
    if (data->polygonCount == 0)
        return;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
    if (!crowd || !crowd->init(capacity, kCrowdMaxAgentRadius, data->mesh.get())) {
        Log::Error("NavMeshSurface: the crowd of agents could not be made", surface);
        return;
    }
    data->crowd = std::move(crowd);
    data->crowdCapacity = capacity;
}

dtCrowdAgentParams NavigationAccess::Params(const NavMeshAgent* agent, float maxSpeed) {
    dtCrowdAgentParams params{};
    params.radius = std::min(NonNegative(agent->m_Radius), kCrowdMaxAgentRadius);
    params.height = NonNegative(agent->m_Height);
    params.maxAcceleration = UsableMotion(agent->m_Acceleration);
    params.maxSpeed = maxSpeed;
    float reach = std::max(params.radius, 0.1f);
    params.collisionQueryRange = reach * 12.0f;
    params.pathOptimizationRange = reach * 30.0f;
    // No separation: its push from every agent within the query range outweighs the
    // steering, which slows down near the end, so agents would crawl short of their goal.
    // Avoidance and the crowd's collision handling keep agents apart.
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                         DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE;
    params.obstacleAvoidanceType = 0;
    params.separationWeight = 2.0f;
    params.queryFilterType = 0;
    return params;
}

float NavigationAccess::ArrivalDistance(const NavMeshAgent* agent) {
    return std::max(NonNegative(agent->m_StoppingDistance), kArrivalTolerance);
}

dtCrowdAgent* NavigationAccess::CrowdAgent(const NavMeshAgent* agent) {
    const RunState& run = agent->m_Run.Get();
    detail::NavSurfaceData* data = Data(run.surface);
    if (!data || !data->crowd || run.crowdIndex < 0)
        return nullptr;
    return data->crowd->getEditableAgent(run.crowdIndex);
}

bool NavigationAccess::Pending(const dtCrowdAgent* ag) {
    return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavigationAccess::CornerDistanceToEnd(const dtCrowdAgent* ag, float* distance) {
    if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
        return false;
    float total = dtVdist(ag->npos, &ag->cornerVerts[0]);
    for (int i = 1; i < ag->ncorners; ++i)
        total += dtVdist(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
    *distance = total;
    return true;
}

bool NavigationAccess::RequestPath(NavMeshAgent* agent) {
    RunState& run = agent->m_Run.Get();
    dtPolyRef ref = 0;
    glm::vec3 nearest;
    if (!Nearest(run.surface, run.requested, kSearchHalfExtents, &ref, &nearest))
        return false;
    detail::NavSurfaceData* data = Data(run.surface);
    if (!data->crowd->requestMoveTarget(run.crowdIndex, ref, &nearest.x))
        return false;
    run.destination = nearest;
    run.motion = Motion::Moving;
    return true;
}

bool NavigationAccess::Place(NavMeshAgent* agent, const glm::vec3& position, NavMeshSurface* only) {
    RunState& run = agent->m_Run.Get();
    for (NavMeshSurface* surface : Reg().surfaces) {
        if (only && surface != only)
            continue;
        dtPolyRef ref = 0;
        glm::vec3 nearest;
        if (!Nearest(surface, position, kSearchHalfExtents, &ref, &nearest))
            continue;
        detail::NavSurfaceData* data = Data(surface);
        if (!data->crowd)
            continue;
        dtCrowdAgentParams params = Params(agent, UsableMotion(agent->m_Speed));
        int index = data->crowd->addAgent(&nearest.x, &params);
        if (index < 0) {
            // Full: a crowd of twice the size, with everyone put back.
            std::vector<NavMeshAgent*> takenOff;
            RenewCrowd(surface, data->crowdCapacity * 2, takenOff);
            for (NavMeshAgent* other : takenOff)
                Place(other, other->GetTransform()->Position(), surface);
            if (!data->crowd)
                continue;
            index = data->crowd->addAgent(&nearest.x, &params);
            if (index < 0)
                continue;
        }
        run.surface = surface;
        run.crowdIndex = index;
        run.warnedUnplaced = false;
        dtCrowdAgent* ag = data->crowd->getEditableAgent(index);
        dtVcopy(ag->vel, &run.velocity.x);
        Transform* transform = agent->GetTransform();
        transform->SetPosition(nearest);
        run.written = transform->Position();
        if (run.motion == Motion::Moving && !RequestPath(agent)) {
            run.motion = Motion::None;
            Log::Warning("NavMeshAgent: the destination " + ToText(run.requested) +
                             " is not on the navigation surface any more; the path is dropped",
                         agent);
        }
        return true;
    }
    return false;
}

void NavigationAccess::Unplace(NavMeshAgent* agent) {
    RunState& run = agent->m_Run.Get();
    detail::NavSurfaceData* data = Data(run.surface);
    if (data && data->crowd && run.crowdIndex >= 0)
        data->crowd->removeAgent(run.crowdIndex);
    run.surface = nullptr;
    run.crowdIndex = -1;
}

void NavigationAccess::UnplaceAllOn(const NavMeshSurface* surface) {
    for (NavMeshAgent* agent : Reg().agents)
        if (agent->m_Run->surface == surface)
            Unplace(agent);
}

void NavigationAccess::WarnBadMotion(NavMeshAgent* agent) {
    // Authored fields skip the setters' checks. Past these the crowd's steering overflows and
    // the agent never moves; it is said once, and the agent stays still as it would.
    constexpr float kFastest = 1e4f;  // metres per second, and per second squared
    auto bad = [](float value) { return !(value >= 0.0f && value <= kFastest); };
    NavMeshAgent::RunState& run = agent->m_Run.Get();
    if (run.warnedMotion || (!bad(agent->m_Speed) && !bad(agent->m_Acceleration)))
        return;
    run.warnedMotion = true;
    Log::Error("NavMeshAgent on '" + agent->Name() + "' has speed " + ToText(agent->m_Speed) +
                   " and acceleration " + ToText(agent->m_Acceleration) +
                   "; each must be from 0 to " + ToText(kFastest) + ", so it does not move.",
               agent);
}

void NavigationAccess::WarnUnplaced(NavMeshAgent* agent) {
    RunState& run = agent->m_Run.Get();
    if (run.warnedUnplaced)
        return;
    run.warnedUnplaced = true;
    Log::Warning("NavMeshAgent: no built navigation surface near " +
                     ToText(agent->GetTransform()->Position()) +
                     "; the agent waits until one is built under it",
                 agent);
}

void NavigationAccess::PlaceAllUnplaced() {
    std::vector<NavMeshAgent*> agents = Reg().agents;
    for (NavMeshAgent* agent : agents)
        if (!agent->m_Run->surface)
            Place(agent, agent->GetTransform()->Position());
}

void NavigationAccess::Frame() {
    const float dt = Time::DeltaTime();
    ScratchList<NavMeshAgent*>::Loan agentsLoan;
    std::vector<NavMeshAgent*>& agents = *agentsLoan;
    agents = Reg().agents;
    // The widest agent: an agent that does not steer needs to know only of those it can touch.
    float widest = 0.0f;
    for (NavMeshAgent* agent : agents)
        widest = std::max(widest, std::min(NonNegative(agent->m_Radius), kCrowdMaxAgentRadius));

    for (NavMeshAgent* agent : agents) {
        RunState& run = agent->m_Run.Get();
        Transform* transform = agent->GetTransform();
        if (run.surface && Distance(transform->Position(), run.written) > kMovedExternally) {
            // Moved by other code: the agent continues from there.
            Unplace(agent);
            run.velocity = glm::vec3(0.0f);
        }
        if (!run.surface && !Place(agent, transform->Position())) {
            WarnUnplaced(agent);
            continue;
        }
        dtCrowdAgent* ag = CrowdAgent(agent);
        WarnBadMotion(agent);
        float maxSpeed = run.stopped ? 0.0f : UsableMotion(agent->m_Speed);
        float toEnd = 0.0f;
        if (run.motion == Motion::Moving && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
            CornerDistanceToEnd(ag, &toEnd)) {
            // Brake so as to come to rest at the arrival distance. The plan uses half the
            // acceleration: the velocity follows the desired one a frame late, and at the
            // full rate it could not catch up.
            float brakeTo = std::max(ArrivalDistance(agent) - kBrakeMargin, 0.0f);
            float room = std::max(toEnd - brakeTo, 0.0f);
            float deceleration = kBrakeShare * UsableMotion(agent->m_Acceleration);
            maxSpeed = std::min(maxSpeed, std::sqrt(2.0f * deceleration * room));
        }
        dtCrowdAgentParams params = Params(agent, maxSpeed);
        if (maxSpeed > 0.0f && toEnd > 0.0f && params.radius > 0.0f) {
            // The crowd scales the speed down by the distance to the end over two radii, an
            // approach that never ends; our braking replaces it, so undo that scale.
            float crowdScale = Clamp(toEnd / (2.0f * params.radius), kMinCrowdScale, 1.0f);
            params.maxSpeed = maxSpeed / crowdScale;
        }
        // Avoidance samples velocities up to the agent's desired speed, most of the crowd's
        // cost, and in a fight most agents stand. An agent without a move target (arrived, or
        // never sent) has nowhere to steer to: it samples nothing and keeps still, while the
        // crowd's collision handling still pushes overlapping agents apart. A stopped or fully
        // braked agent (no speed) would only sample the zero velocity: the same without it.
        if (run.motion != Motion::Moving || params.maxSpeed <= 0.0f) {
            params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
            // Without avoidance the neighbours serve only to push overlapping agents apart: the
            // search covers those within reach of touching, the nearest of them as before, at a
            // fraction of the cost in a dense crowd (and the walls around, used only to steer,
            // are gathered over the same short range).
            params.collisionQueryRange =
                std::min(params.collisionQueryRange, params.radius + widest + kTouchMargin);
        } else if (ag->params.collisionQueryRange < params.collisionQueryRange) {
            // Steering again: the walls around are gathered anew over the whole range.
            ag->boundary.reset();
        }
        Data(run.surface)->crowd->updateAgentParameters(run.crowdIndex, &params);
    }

    if (dt > 0.0f)
        for (NavMeshSurface* surface : Reg().surfaces)
            if (detail::NavSurfaceData* data = Data(surface); data && data->crowd)
                data->crowd->update(dt, nullptr);

    for (NavMeshAgent* agent : agents) {
        RunState& run = agent->m_Run.Get();
        dtCrowdAgent* ag = CrowdAgent(agent);
        if (!ag)
            continue;
        float toEnd = 0.0f;
        if (run.motion == Motion::Moving && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
            CornerDistanceToEnd(ag, &toEnd) && toEnd <= ArrivalDistance(agent)) {
            Data(run.surface)->crowd->resetMoveTarget(run.crowdIndex);
            dtVset(ag->vel, 0, 0, 0);
            dtVset(ag->nvel, 0, 0, 0);
            dtVset(ag->dvel, 0, 0, 0);
            run.motion = Motion::Arrived;
            run.arrivedRemaining = toEnd;
        }
        run.velocity = glm::vec3(ag->vel[0], ag->vel[1], ag->vel[2]);
        Transform* transform = agent->GetTransform();
        transform->SetPosition(glm::vec3(ag->npos[0], ag->npos[1], ag->npos[2]));
        run.written = transform->Position();
        glm::vec3 flat(run.velocity.x, 0.0f, run.velocity.z);
        if (!run.stopped && dt > 0.0f && Magnitude(flat) > kTurnMinSpeed)
            transform->SetRotation(RotateTowards(transform->Rotation(), LookRotation(flat),
                                                 NonNegative(agent->m_AngularSpeed) * dt));
    }
}

void NavigationAccess::AddBox(const NavMeshSource* source, std::vector<float>& verts,
                              std::vector<int>& tris) {
    const glm::mat4 world = source->GetTransform()->LocalToWorldMatrix();
    const glm::vec3 half = source->m_Size * 0.5f;
    const int base = static_cast<int>(verts.size() / 3);
    glm::vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        glm::vec3 local =
            source->m_Center + glm::vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                         (i & 4) ? half.z : -half.z);
        corners[i] = glm::vec3(world * glm::vec4(local, 1.0f));
        verts.insert(verts.end(), {corners[i].x, corners[i].y, corners[i].z});
    }
    const glm::vec3 center = glm::vec3(world * glm::vec4(source->m_Center, 1.0f));
    // Faces as corner quads; each triangle is wound so that its normal points out of the box
    // in world space (whatever the transform's mirroring): Recast finds the walkable tops by
    // (v1 - v0) x (v2 - v0) pointing up.
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& face : kFaces) {
        glm::vec3 faceCenter(0.0f);
        for (int c : face)
            faceCenter += corners[c] * 0.25f;
        const glm::vec3 outward = faceCenter - center;
        for (int t = 0; t < 2; ++t) {
            int a = face[0], b = face[1 + t], c = face[2 + t];
            glm::vec3 normal = glm::cross(corners[b] - corners[a], corners[c] - corners[a]);
            if (glm::dot(normal, outward) < 0.0f)
                std::swap(b, c);
            tris.insert(tris.end(), {base + a, base + b, base + c});
        }
    }
}

bool NavigationAccess::Build(NavMeshSurface* surface) {
    const float radius = surface->m_AgentRadius, height = surface->m_AgentHeight;
    const float step = surface->m_MaxStep, slope = surface->m_MaxSlope;
    if (!(Finite(radius) && radius >= 0.05f) || !(Finite(height) && height > 0.0f) ||
        !(Finite(step) && step >= 0.0f) || !(Finite(slope) && slope >= 0.0f && slope < 90.0f)) {
        Log::Error("NavMeshSurface: settings out of range (agent radius " + ToText(radius) +
                       " needs >= 0.05, height " + ToText(height) + " > 0, step " + ToText(step) +
                       " >= 0, slope " + ToText(slope) + " in [0, 90)); the surface is not built",
                   surface);
        return false;
    }
    // The build works in cells of a sixth of the radius high, and counts an agent's height and
    // step in at most 255 of them; a larger count overflowed the conversion to int and then built
    // an empty surface.
    const float cellHeight = radius / 6.0f;
    const float tallest = 255.0f * cellHeight;
    if (radius > 1000.0f || std::ceil(height / cellHeight) > 255.0f ||
        std::floor(step / cellHeight) > 255.0f) {
        Log::Error("NavMeshSurface: settings beyond what the build can represent (agent radius " +
                       ToText(radius) + " needs <= 1000; at that radius height " + ToText(height) +
                       " and step " + ToText(step) + " need <= " + ToText(tallest) +
                       "); the surface is not built",
                   surface);
        return false;
    }

    std::vector<float> verts;
    std::vector<int> tris;
    for (const NavMeshSource* source : FindObjectsOfType<NavMeshSource>()) {
        const glm::vec3 size = source->m_Size;
        const glm::vec3 scale = source->GetTransform()->LossyScale();
        const glm::vec3 worldSize = size * scale;
        if (!Finite(size) || !Finite(source->m_Center) || size.x <= 0.0f || size.y <= 0.0f ||
            size.z <= 0.0f || !Finite(worldSize) || worldSize.x == 0.0f || worldSize.y == 0.0f ||
            worldSize.z == 0.0f) {
            Log::Warning("NavMeshSource: a box of size " + ToText(size) + " scaled by " +
                             ToText(scale) +
                             " is not a solid box (every size must be positive); skipped",
                         source);
            continue;
        }
        AddBox(source, verts, tris);
    }

    auto data = std::make_unique<detail::NavSurfaceData>();
    data->filter.setIncludeFlags(kWalkFlag);
    if (!tris.empty() && !BuildMesh(surface, verts, tris, *data))
        return false;
    if (data->polygonCount == 0)
        Log::Warning("NavMeshSurface: the scene has no walkable ground; the surface is empty",
                     surface);

    // The old crowd points into the old mesh: take the agents off before dropping either.
    std::vector<NavMeshAgent*> takenOff;
    int capacity = kInitialCrowdCapacity;
    if (detail::NavSurfaceData* old = Data(surface)) {
        // As large as before, so that putting the agents back does not grow it again.
        capacity = std::max(capacity, old->crowdCapacity);
        RenewCrowd(surface, capacity, takenOff);
    }
    surface->m_Data.Get() = std::move(data);
    std::vector<NavMeshAgent*> none;
    RenewCrowd(surface, capacity, none);
    if (std::find(Reg().surfaces.begin(), Reg().surfaces.end(), surface) == Reg().surfaces.end())
        return true;
    for (NavMeshAgent* agent : takenOff)
        Place(agent, agent->GetTransform()->Position(), surface);
    PlaceAllUnplaced();
    return true;
}

namespace {

// Tiles are this many cells a side (cell = radius / 3), on a grid fixed in the world so that the
// same box at the same place always falls into the same tiles, whatever else is built.
constexpr int kTileCells = 96;
// Cells beyond the erosion radius that a tile's heightfield reaches into its neighbours, so that
// erosion, ledges and regions at a tile's edge see what lies beyond it and tiles join seamlessly.
constexpr int kTileBorderBeyondRadius = 3;
// Tile coordinates stay within this: Detour counts tiles in ints, and far beyond it floats no
// longer tell cells apart anyway.
constexpr float kMaxTileCoordinate = 1 << 20;
// A polygon reference is 32 bits: tile and polygon numbers, and a salt of at least 10 bits.
constexpr unsigned kPolyRefIndexBits = 22;
// The settings head every tile's input, so that a tile built for other settings never matches.
constexpr size_t kSettingsFloats = 4;

struct Pieces {
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    Pieces() = default;
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;
    ~Pieces() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// The grid: tile (x, z) covers [origin + x * width, origin + (x + 1) * width) on each axis. Its
// tiles are centred on the world origin, where content is usually centred too: a strip along an
// axis through it lies in one row of tiles rather than being split down its middle.
struct TileGrid {
    float width = 0.0f;
    float origin = 0.0f;
    int Index(float coordinate) const {
        return static_cast<int>(std::floor((coordinate - origin) / width));
    }
    float Min(int index) const { return origin + static_cast<float>(index) * width; }
};

// Builds one tile from its input; the name of the stage that failed, or nullptr. A tile where
// nothing is walkable gets no data.
const char* BuildTile(const rcConfig& shared, const TileGrid& grid, const NavMeshSurface& surface,
                      int tileX, int tileZ, detail::NavTile& tile) {
    rcConfig cfg = shared;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = grid.Min(tileX) - border;
    cfg.bmax[0] = grid.Min(tileX + 1) + border;
    cfg.bmin[2] = grid.Min(tileZ) - border;
    cfg.bmax[2] = grid.Min(tileZ + 1) + border;
    // The height range comes from the tile's own triangles (its output must follow from its
    // input alone), its floor on the world's grid of cell heights.
    const float* verts = tile.input.data() + kSettingsFloats;
    const int ntris = static_cast<int>(tile.areas.size());
    float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
    for (int i = 0; i < ntris * 3; ++i) {
        low = std::min(low, verts[i * 3 + 1]);
        high = std::max(high, verts[i * 3 + 1]);
    }
    cfg.bmin[1] = std::floor((low - cfg.cs) / cfg.ch) * cfg.ch;
    cfg.bmax[1] = high + cfg.cs;

    rcContext ctx(false);
    Pieces p;
    if (!p.hf || !p.chf || !p.cset || !p.pmesh || !p.dmesh)
        return "allocation";
    if (!rcCreateHeightfield(&ctx, *p.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                             cfg.ch))
        return "the heightfield";
    if (!rcRasterizeTriangles(&ctx, verts, tile.areas.data(), ntris, *p.hf, cfg.walkableClimb))
        return "rasterising";
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *p.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *p.hf);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf, *p.chf))
        return "the compact heightfield";
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *p.chf))
        return "erosion";
    // Monotone partitioning: no distance field, and a fraction of the watershed's cost on every
    // rebuild; the floors are boxes, where its long regions are as good as any.
    if (!rcBuildRegionsMonotone(&ctx, *p.chf, cfg.borderSize, cfg.minRegionArea,
                                cfg.mergeRegionArea))
        return "regions";
    if (!rcBuildContours(&ctx, *p.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.cset))
        return "contours";
    if (!rcBuildPolyMesh(&ctx, *p.cset, cfg.maxVertsPerPoly, *p.pmesh))
        return "the polygon mesh";
    if (p.pmesh->npolys == 0)
        return nullptr;  // nothing walkable
    if (!rcBuildPolyMeshDetail(&ctx, *p.pmesh, *p.chf, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *p.dmesh))
        return "the detail mesh";
    for (int i = 0; i < p.pmesh->npolys; ++i)
        p.pmesh->flags[i] = p.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = p.pmesh->verts;
    params.vertCount = p.pmesh->nverts;
    params.polys = p.pmesh->polys;
    params.polyAreas = p.pmesh->areas;
    params.polyFlags = p.pmesh->flags;
    params.polyCount = p.pmesh->npolys;
    params.nvp = p.pmesh->nvp;
    params.detailMeshes = p.dmesh->meshes;
    params.detailVerts = p.dmesh->verts;
    params.detailVertsCount = p.dmesh->nverts;
    params.detailTris = p.dmesh->tris;
    params.detailTriCount = p.dmesh->ntris;
    params.walkableHeight = surface.m_AgentHeight;
    params.walkableRadius = surface.m_AgentRadius;
    params.walkableClimb = surface.m_MaxStep;
    params.tileX = tileX;
    params.tileY = tileZ;
    params.tileLayer = 0;
    dtVcopy(params.bmin, p.pmesh->bmin);
    dtVcopy(params.bmax, p.pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* navData = nullptr;
    int navDataSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navDataSize))
        return "the navigation data (too many vertices for one surface?)";
    tile.data.assign(navData, navData + navDataSize);
    dtFree(navData);
    tile.polygonCount = p.pmesh->npolys;
    return nullptr;
}

// Exact: the same bits, so a tile is reused only for the very input it was built from.
bool SameInput(const detail::NavTile& a, const detail::NavTile& b) {
    return a.input.size() == b.input.size() && a.areas == b.areas &&
           std::memcmp(a.input.data(), b.input.data(), a.input.size() * sizeof(float)) == 0;
}

}  // namespace

bool NavigationAccess::BuildMesh(NavMeshSurface* surface, const std::vector<float>& verts,
                                 const std::vector<int>& tris, detail::NavSurfaceData& out) {
    const int nverts = static_cast<int>(verts.size() / 3);
    const int ntris = static_cast<int>(tris.size() / 3);
    auto fail = [&](const char* stage) {
        Log::Error(std::string("NavMeshSurface: the build failed at ") + stage +
                       "; the previous surface stays",
                   surface);
        return false;
    };

    rcConfig cfg{};
    cfg.cs = surface->m_AgentRadius / 3.0f;
    cfg.ch = cfg.cs * 0.5f;
    cfg.walkableSlopeAngle = surface->m_MaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(surface->m_AgentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(surface->m_MaxStep / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(surface->m_AgentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    cfg.tileSize = kTileCells;
    cfg.borderSize = cfg.walkableRadius + kTileBorderBeyondRadius;
    cfg.width = cfg.tileSize + 2 * cfg.borderSize;
    cfg.height = cfg.width;
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    for (int i = 0; i < 3; ++i) {
        cfg.bmin[i] -= cfg.cs;
        cfg.bmax[i] += cfg.cs;
    }
    const double cellsX = std::ceil((cfg.bmax[0] - cfg.bmin[0]) / cfg.cs);
    const double cellsZ = std::ceil((cfg.bmax[2] - cfg.bmin[2]) / cfg.cs);
    if (!(cellsX * cellsZ <= static_cast<double>(kMaxGridCells))) {
        Log::Error("NavMeshSurface: the walkable sources span " +
                       ToText(cfg.bmax[0] - cfg.bmin[0]) + " x " +
                       ToText(cfg.bmax[2] - cfg.bmin[2]) +
                       " m, too large for one surface at this agent radius; the previous "
                       "surface stays",
                   surface);
        return false;
    }
    TileGrid grid;
    grid.width = static_cast<float>(cfg.tileSize) * cfg.cs;
    grid.origin = -0.5f * grid.width;
    const float farthest = kMaxTileCoordinate * grid.width;
    for (int i : {0, 2})
        if (!(std::abs(cfg.bmin[i]) < farthest && std::abs(cfg.bmax[i]) < farthest)) {
            Log::Error("NavMeshSurface: the walkable sources reach beyond " + ToText(farthest) +
                           " m from the world origin, too far for one surface at this agent "
                           "radius; the previous surface stays",
                       surface);
            return false;
        }

    rcContext ctx(false);
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris,
                            areas.data());

    // Every tile a triangle may reach into, with the tile's border and a cell to spare (a tile
    // that gets a triangle it would not have needed still builds the same). Only tiles where a
    // walkable triangle reaches into the tile itself are built: walkable polygons come from
    // walkable triangles in their cells, so the others would be empty.
    struct Touch {
        int z, x, triangle;
        bool inside;
        bool operator<(const Touch& other) const {
            return std::tie(z, x, triangle) < std::tie(other.z, other.x, other.triangle);
        }
    };
    std::vector<Touch> touches;
    const float reach = static_cast<float>(cfg.borderSize + 1) * cfg.cs;
    for (int t = 0; t < ntris; ++t) {
        float tmin[3], tmax[3];
        const float* a = &verts[static_cast<size_t>(tris[t * 3]) * 3];
        dtVcopy(tmin, a);
        dtVcopy(tmax, a);
        for (int k = 1; k < 3; ++k) {
            const float* v = &verts[static_cast<size_t>(tris[t * 3 + k]) * 3];
            dtVmin(tmin, v);
            dtVmax(tmax, v);
        }
        const bool walkable = areas[static_cast<size_t>(t)] != RC_NULL_AREA;
        const int insideX0 = grid.Index(tmin[0] - cfg.cs), insideX1 = grid.Index(tmax[0] + cfg.cs);
        const int insideZ0 = grid.Index(tmin[2] - cfg.cs), insideZ1 = grid.Index(tmax[2] + cfg.cs);
        const int x1 = grid.Index(tmax[0] + reach), z1 = grid.Index(tmax[2] + reach);
        for (int z = grid.Index(tmin[2] - reach); z <= z1; ++z)
            for (int x = grid.Index(tmin[0] - reach); x <= x1; ++x)
                touches.push_back(
                    {z, x, t,
                     walkable && x >= insideX0 && x <= insideX1 && z >= insideZ0 && z <= insideZ1});
    }
    std::sort(touches.begin(), touches.end());

    const float settings[kSettingsFloats] = {surface->m_AgentRadius, surface->m_AgentHeight,
                                             surface->m_MaxStep, surface->m_MaxSlope};
    const detail::NavSurfaceData* previous = Data(surface);
    detail::NavTileCache tiles;
    int built = 0, meshTiles = 0, mostPolygons = 0, polygons = 0;
    detail::NavTile input;
    for (size_t first = 0, next = 0; first < touches.size(); first = next) {
        const int x = touches[first].x, z = touches[first].z;
        bool inside = false;
        for (next = first; next < touches.size() && touches[next].x == x && touches[next].z == z;
             ++next)
            inside = inside || touches[next].inside;
        if (!inside)
            continue;
        input.input.assign(settings, settings + kSettingsFloats);
        input.areas.clear();
        for (size_t i = first; i < next; ++i) {
            const int t = touches[i].triangle;
            for (int k = 0; k < 3; ++k) {
                const float* v = &verts[static_cast<size_t>(tris[t * 3 + k]) * 3];
                input.input.insert(input.input.end(), v, v + 3);
            }
            input.areas.push_back(areas[static_cast<size_t>(t)]);
        }
        std::shared_ptr<const detail::NavTile> tile;
        if (previous)
            if (auto it = previous->tiles.find({x, z});
                it != previous->tiles.end() && SameInput(*it->second, input))
                tile = it->second;
        if (!tile) {
            if (const char* stage = BuildTile(cfg, grid, *surface, x, z, input))
                return fail(stage);
            tile = std::make_shared<const detail::NavTile>(std::move(input));
            input = {};
            ++built;
        }
        if (tile->polygonCount > 0) {
            ++meshTiles;
            mostPolygons = std::max(mostPolygons, tile->polygonCount);
            polygons += tile->polygonCount;
        }
        tiles.emplace(std::make_pair(x, z), std::move(tile));
    }
    if (polygons == 0) {
        out.tiles = std::move(tiles);
        out.tilesBuilt = built;
        return true;  // nothing walkable
    }

    const unsigned tileBits = dtIlog2(dtNextPow2(static_cast<unsigned>(meshTiles)));
    const unsigned polyBits = dtIlog2(dtNextPow2(static_cast<unsigned>(mostPolygons)));
    if (tileBits + polyBits > kPolyRefIndexBits) {
        Log::Error("NavMeshSurface: the walkable sources make " + ToText(meshTiles) +
                       " tiles of up to " + ToText(mostPolygons) +
                       " polygons, more than one surface can number; the previous surface stays",
                   surface);
        return false;
    }
    dtNavMeshParams params{};
    params.orig[0] = grid.origin;
    params.orig[1] = 0.0f;
    params.orig[2] = grid.origin;
    params.tileWidth = grid.width;
    params.tileHeight = grid.width;
    params.maxTiles = meshTiles;
    params.maxPolys = mostPolygons;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh(dtAllocNavMesh());
    if (!mesh)
        return fail("allocation");
    if (dtStatusFailed(mesh->init(&params)))
        return fail("the navigation mesh");
    for (const auto& [coordinates, tile] : tiles) {
        if (tile->data.empty())
            continue;
        const int size = static_cast<int>(tile->data.size());
        auto* copy = static_cast<unsigned char*>(dtAlloc(tile->data.size(), DT_ALLOC_PERM));
        if (!copy)
            return fail("allocation");
        std::memcpy(copy, tile->data.data(), tile->data.size());
        if (dtStatusFailed(mesh->addTile(copy, size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(copy);
            return fail("the navigation mesh");
        }
    }
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), kQueryMaxNodes)))
        return fail("the query");
    out.mesh = std::move(mesh);
    out.query = std::move(query);
    out.polygonCount = polygons;
    out.tiles = std::move(tiles);
    out.tilesBuilt = built;
    return true;
}

namespace {
// Registered with the first use of navigation, which always comes through here.
const bool kNavigationResetRegistered =
    StaticState::Register("engine.navigation", &NavigationAccess::Reset);
}  // namespace

}  // namespace engine
