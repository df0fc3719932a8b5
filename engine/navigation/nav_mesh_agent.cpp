/*
 * Lets a caller steer one walker and query it, while the movement itself runs in NavigationAccess.
 * Enabling puts the agent in the registry and tries to place it in a surface's crowd; disabling
 * undoes both. In between, SetDestination, Warp and ResetPath change RunState and the crowd's move
 * target, and the path queries combine the two, since a crowd agent exists only while the agent is
 * placed. RunState::motion outlives a placement, so that Place can ask for the path again.
 */
#include "engine/navigation/nav_mesh_agent.h"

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

bool Finite(float v) {
    return std::isfinite(v);
}

}  // namespace

// ---- NavMeshAgent ----

NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : Behaviour(other),
      m_Speed(other.m_Speed),
      m_AngularSpeed(other.m_AngularSpeed),
      m_Acceleration(other.m_Acceleration),
      m_StoppingDistance(other.m_StoppingDistance),
      m_Radius(other.m_Radius),
      m_Height(other.m_Height) {}

NavMeshAgent::~NavMeshAgent() {
    if (m_Run->registered)
        OnDisable();
}

namespace {
// The finiteness test catches NaN, for which value < 0 is false; 0 passes. The setters check
// before they assign, so a throw leaves the old value in place.
void CheckAmount(float value, const char* name) {
    if (!Finite(value) || value < 0.0f)
        throw ArgumentOutOfRangeException(name,
                                          std::string(name) + " must be a finite number >= 0");
}
}  // namespace

void NavMeshAgent::SetSpeed(float speed) {
    CheckAmount(speed, "speed");
    m_Speed = speed;
}
void NavMeshAgent::SetAngularSpeed(float degreesPerSecond) {
    CheckAmount(degreesPerSecond, "angularSpeed");
    m_AngularSpeed = degreesPerSecond;
}
void NavMeshAgent::SetAcceleration(float acceleration) {
    CheckAmount(acceleration, "acceleration");
    m_Acceleration = acceleration;
}
void NavMeshAgent::SetStoppingDistance(float distance) {
    CheckAmount(distance, "stoppingDistance");
    m_StoppingDistance = distance;
}

void NavMeshAgent::OnEnable() {
    RunState& run = m_Run.Get();
    run.registered = true;
    NavigationAccess::Reg().agents.push_back(this);
    NavigationAccess::UpdateSystem();
    // The result can be ignored: the frame tries again for an agent without a surface. If motion
    // is still Moving from before a disable, Place also requests the old path.
    NavigationAccess::Place(this, GetTransform()->Position());
}

void NavMeshAgent::OnDisable() {
    RunState& run = m_Run.Get();
    if (!run.registered)
        return;
    // Motion and the requested point are left alone, which lets a later enable resume the walk;
    // only the velocity is lost.
    NavigationAccess::Unplace(this);
    run.velocity = glm::vec3(0.0f);
    run.registered = false;
    NavigationAccess::Erase(NavigationAccess::Reg().agents, this);
    NavigationAccess::UpdateSystem();
}

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    RunState& run = m_Run.Get();
    auto refuse = [&](const std::string& why) {
        if (!run.warnedDestination)
            Log::Warning("NavMeshAgent: SetDestination(" + ToText(target) + ") refused: " + why,
                         this);
        run.warnedDestination = true;
        return false;
    };
    if (!run.registered)
        return refuse("the agent is disabled");
    if (!run.surface) {
        NavigationAccess::Place(this, GetTransform()->Position());
        if (!run.surface)
            return refuse("the agent is not on a built navigation surface");
    }
    // RequestPath reads its target from run.requested and writes destination and motion only on
    // success, so restoring this one field undoes a refusal. Without that, a later rebuild would
    // look for a path to the refused point.
    const RunState saved = run;
    run.requested = target;
    if (!NavigationAccess::RequestPath(this)) {
        run.requested = saved.requested;
        return refuse("the point is not on the navigation surface");
    }
    run.warnedDestination = false;
    return true;
}

glm::vec3 NavMeshAgent::Destination() const {
    return m_Run->motion == Motion::None ? GetTransform()->Position() : m_Run->destination;
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    m_Run->stopped = stopped;
}

float NavMeshAgent::RemainingDistance() const {
    const RunState& run = m_Run.Get();
    if (run.motion == Motion::None)
        return 0.0f;
    // Arrival dropped the crowd's move target, so the length has to come from the value stored at
    // that moment.
    if (run.motion == Motion::Arrived)
        return run.arrivedRemaining;
    const dtCrowdAgent* ag = NavigationAccess::CrowdAgent(this);
    if (!ag || NavigationAccess::Pending(ag) || ag->targetState != DT_CROWDAGENT_TARGET_VALID)
        return std::numeric_limits<float>::infinity();
    const dtPathCorridor& corridor = ag->corridor;
    const int count = corridor.getPathCount();
    // Kept between calls: a frame's calls allocate nothing once it is large enough.
    static std::vector<float> points;
    // A corridor of n polygons gets room for n + 2 points of three floats, so 4 polygons need 18
    // floats. Agents share the buffer and overwrite it in turn.
    if (points.size() < static_cast<size_t>(count + 2) * 3)
        points.resize(static_cast<size_t>(count + 2) * 3);
    int npoints = 0;
    dtStatus status =
        NavigationAccess::Data(run.surface)
            ->query->findStraightPath(ag->npos, corridor.getTarget(), corridor.getPath(), count,
                                      points.data(), nullptr, nullptr, &npoints, count + 2);
    if (dtStatusFailed(status) || npoints == 0)
        return dtVdist(ag->npos, corridor.getTarget());
    // With the agent at (0, 0, 0) and corners (0, 0, 0), (3, 0, 0) and (3, 0, 4), the sum is 0 + 3
    // + 4 = 7.
    float total = dtVdist(ag->npos, &points[0]);
    for (int i = 1; i < npoints; ++i)
        total += dtVdist(&points[(i - 1) * 3], &points[i * 3]);
    return total;
}

bool NavMeshAgent::PathPending() const {
    const dtCrowdAgent* ag = NavigationAccess::CrowdAgent(this);
    return m_Run->motion == Motion::Moving && ag && NavigationAccess::Pending(ag);
}

bool NavMeshAgent::HasPath() const {
    const RunState& run = m_Run.Get();
    if (run.motion == Motion::Arrived)
        return true;
    const dtCrowdAgent* ag = NavigationAccess::CrowdAgent(this);
    return run.motion == Motion::Moving && ag && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

// Unplacing alone does not clear run.velocity, so an agent put back after a rebuild keeps its
// speed; without a surface the answer is zero.
glm::vec3 NavMeshAgent::Velocity() const {
    return m_Run->surface ? m_Run->velocity : glm::vec3(0.0f);
}

bool NavMeshAgent::IsOnNavMesh() const {
    return m_Run->surface != nullptr;
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
    RunState& run = m_Run.Get();
    if (!run.registered) {
        Log::Warning("NavMeshAgent: Warp(" + ToText(position) + ") refused: the agent is disabled",
                     this);
        return false;
    }
    NavMeshSurface* before = run.surface;
    const RunState saved = run;
    NavigationAccess::Unplace(this);
    run.motion = Motion::None;
    run.velocity = glm::vec3(0.0f);
    if (!NavigationAccess::Place(this, position)) {
        // Back where it was, with its path.
        run = saved;
        // Unplace freed the crowd slot, so the saved surface and index no longer hold. Placing the
        // agent again gets a new index and, if it was Moving, a new path request.
        run.surface = nullptr;
        run.crowdIndex = -1;
        if (before)
            NavigationAccess::Place(this, GetTransform()->Position(), before);
        Log::Warning("NavMeshAgent: Warp(" + ToText(position) +
                         ") refused: no navigation surface near the point",
                     this);
        return false;
    }
    return true;
}

void NavMeshAgent::ResetPath() {
    RunState& run = m_Run.Get();
    run.motion = Motion::None;
    if (dtCrowdAgent* ag = NavigationAccess::CrowdAgent(this)) {
        (void)ag;
        const float still[3] = {0.0f, 0.0f, 0.0f};
        // A zero velocity request replaces the move target, so the crowd slows the agent within
        // its acceleration instead of halting it at once.
        NavigationAccess::Data(run.surface)->crowd->requestMoveVelocity(run.crowdIndex, still);
    }
}

}  // namespace engine
