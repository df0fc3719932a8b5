#pragma once
// An agent that walks on a navigation surface; engine/navigation/navigation.h tells when surfaces
// are built and when agents move.
#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/transient.h"

namespace engine {

class NavMeshSurface;

// A walker on a navigation surface. It moves its object's transform each frame toward its
// destination, along the path's corners, steered by the crowd of its surface (it avoids the other
// agents; overlapping agents are pushed apart).
//
// Speed and braking: the velocity changes by at most m_Acceleration per second toward the
// desired one, whose length is m_Speed, lowered near the end of the path so that the agent brakes
// at half its acceleration and comes to rest at the stopping distance. Within m_StoppingDistance
// (at least 0.01 m) of the path's end, measured along the path, the agent has arrived: the move
// target is dropped and the velocity is zero; the destination and the path stay
// (RemainingDistance stays what it was at arrival). A stopped agent brakes at m_Acceleration and
// keeps its path.
//
// Turning: while the agent moves and is not stopped, its rotation turns about +y toward its
// horizontal velocity by at most m_AngularSpeed degrees per second; at rest (or stopped) it keeps
// its rotation, so its owner may turn it.
//
// Placement: on enable (and after a rebuild) the agent is placed on the first live, built
// surface with walkable ground within a small box around its position; without one it waits,
// with one warning, until a build places it. A disabled agent leaves the crowd and keeps its
// destination, speed, stopping distance and stopped flag; enabled again it is placed where its
// object is and walks on.
class NavMeshAgent : public Behaviour {
  public:
    float m_Speed = 3.5f;           // metres per second
    float m_AngularSpeed = 120.0f;  // degrees per second
    float m_Acceleration = 8.0f;    // metres per second squared
    float m_StoppingDistance = 0.0f;
    float m_Radius = 0.5f;  // for avoiding other agents
    float m_Height = 2.0f;

    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent& other);
    ~NavMeshAgent() override;

    // The setters throw ArgumentOutOfRangeException for negative or non-finite values.
    float Speed() const { return m_Speed; }
    void SetSpeed(float speed);
    float AngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float degreesPerSecond);
    float Acceleration() const { return m_Acceleration; }
    void SetAcceleration(float acceleration);
    float StoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float distance);

    // Sends the agent toward the walkable point nearest to `target` (searched within a small box
    // around it). False, with a warning (once until a destination is taken again), when the agent
    // is disabled, not on a surface, or the point is off the surface; the current destination
    // then stays.
    bool SetDestination(const glm::vec3& target);
    // The point the agent walks to (on the surface); its position when it has none.
    glm::vec3 Destination() const;
    bool IsStopped() const { return m_Run->stopped; }
    void SetIsStopped(bool stopped);
    // The length of the path left to walk: 0 without a path, infinity while it is being planned
    // or while the agent is off the crowd (disabled, not placed) with a path.
    float RemainingDistance() const;
    bool PathPending() const;
    bool HasPath() const;
    glm::vec3 Velocity() const;
    // Placed on the surface (enabled and on a built surface).
    bool IsOnNavMesh() const;
    // Moves the agent to the walkable point nearest to `position` and drops its path. False, with
    // a warning, when the agent is disabled or no surface is near the point.
    bool Warp(const glm::vec3& position);
    // Drops the path: the agent brakes and stays.
    void ResetPath();

    // Run-time state; plain data, public only to the navigation system.
    enum class Motion { None, Moving, Arrived };
    struct RunState {
        NavMeshSurface* surface = nullptr;  // placed on it, or null
        int crowdIndex = -1;
        Motion motion = Motion::None;
        glm::vec3 requested{0.0f};    // the destination as asked
        glm::vec3 destination{0.0f};  // its nearest walkable point
        glm::vec3 velocity{0.0f};
        glm::vec3 written{0.0f};  // the position last written to the transform
        float arrivedRemaining = 0.0f;
        bool stopped = false;
        bool registered = false;
        bool warnedUnplaced = false;
        bool warnedDestination = false;
    };

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend struct NavigationAccess;
    Transient<RunState> m_Run;
};

}  // namespace engine
