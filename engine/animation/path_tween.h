#pragma once
// Path tweens: a transform's world position moves through waypoints at constant speed along the
// path, on a tween from 0 to 1 (tween.h) whose eased value is the share of the path's length
// covered. The path starts at the transform's position when the tween is made, then runs through
// the waypoints in order: point 0 is that start, point i the i-th waypoint. A linear path joins
// the points with straight lines; a smooth one with a curve through every point (a uniform
// Catmull-Rom, its ends continued straight). Eased values outside [0, 1] stay at the ends.
//
// Every TweenHandle command, setting and read works on a path tween as on any other (Elapsed and
// Duration count loops; Goto places it without playing). A waypoint-change callback runs with the
// index of the last point passed whenever that index changes as the tween is shown, starting
// with 0 at its first step. The tween targets the transform's object: it is dropped once the
// object is destroyed. Speed-based is not for path tweens; give the duration as length / speed.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/tween.h"
#include "engine/core/delegate.h"

namespace engine {

class Transform;

enum class PathType { Linear, CatmullRom };

namespace detail {
struct PathState;
}

class PathTween : public TweenHandle {
  public:
    PathTween() = default;

    // Null transform: an inactive handle and an error log.
    static PathTween Make(Transform* transform, std::vector<glm::vec3> waypoints, float duration,
                          PathType type = PathType::Linear);

    // The path's length; 0 for a path of one point.
    float PathLength() const;
    // The point at a share of the path's length (clamped to [0, 1]).
    glm::vec3 PathPoint(float fraction) const;
    // The path's points, the start first.
    const std::vector<glm::vec3>& Points() const;
    // The share of the path's length at which point i lies.
    float PointFraction(int index) const;
    // Places the tween where it reaches point `index` (clamped to the points), as Goto does; the
    // time is taken as that share of one loop, which is exact for a linear ease.
    void GotoWaypoint(int index, bool andPlay = false);
    PathTween& OnWaypointChange(const Delegate<void(int)>& callback);

  private:
    PathTween(const TweenHandle& tween, std::shared_ptr<detail::PathState> path)
        : TweenHandle(tween), m_Path(std::move(path)) {}
    std::shared_ptr<detail::PathState> m_Path;
};

}  // namespace engine
