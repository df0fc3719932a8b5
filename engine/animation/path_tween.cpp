/*
 * Moves a transform by running a 0-to-1 float tween whose step callback turns the eased value into
 * a distance along the path, and that distance into a position. Make gathers the points, measures
 * them once and starts the tween. The callback and the returned handle share one PathState, so
 * playback and the handle's queries read the same tables. Measure has to run before anything that
 * asks for a length, a position or a point index.
 */
#include "engine/animation/path_tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/maths.h"

namespace engine {

namespace detail {

// The path's geometry and the callback that watches the points passed. A smooth path is measured
// on kSamples straight pieces per segment, so that "a share of the length" is near constant speed.
struct PathState {
    static constexpr int kSamples = 16;

    FixedRef<Transform> transform;
    PathType type = PathType::Linear;
    std::vector<glm::vec3> points;
    // Distance along the path at each sample; sample k lies on segment k / kSamples (smooth) or
    // at point k (linear).
    std::vector<float> distances;
    // Distance along the path at each point, in step with `points` and never decreasing, so it can
    // be both indexed and binary searched.
    std::vector<float> pointDistances;
    // -1 equals no point index, so the first Step always counts as a change.
    int lastPoint = -1;
    Delegate<void(int)> onWaypointChange;

    int SamplesPerSegment() const { return type == PathType::Linear ? 1 : kSamples; }

    // Needs segment + 1 to be a valid point. In the smooth case t = 0 gives p1 and t = 1 gives p2,
    // so neighbouring segments join.
    glm::vec3 SegmentPoint(size_t segment, float t) const {
        const glm::vec3& p1 = points[segment];
        const glm::vec3& p2 = points[segment + 1];
        if (type == PathType::Linear)
            return p1 + (p2 - p1) * t;
        // The ends are continued straight, so the curve leaves and meets them in line.
        const glm::vec3 p0 = segment > 0 ? points[segment - 1] : p1 + (p1 - p2);
        const glm::vec3 p3 = segment + 2 < points.size() ? points[segment + 2] : p2 + (p2 - p1);
        const float t2 = t * t;
        const float t3 = t2 * t;
        return 0.5f *
               ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
    }

    // Sums the straight distances between samples. Linear points at x = 0, 3 and 7 give 0, 3, 7 in
    // both tables; a smooth path of three points has 33 samples but still three point distances.
    // Needs at least one point.
    void Measure() {
        distances.assign(1, 0.0f);
        pointDistances.assign(1, 0.0f);
        const int samples = SamplesPerSegment();
        glm::vec3 previous = points.front();
        for (size_t segment = 0; segment + 1 < points.size(); ++segment) {
            for (int k = 1; k <= samples; ++k) {
                const glm::vec3 at = SegmentPoint(segment, static_cast<float>(k) / samples);
                distances.push_back(distances.back() + Distance(previous, at));
                previous = at;
            }
            pointDistances.push_back(distances.back());
        }
    }

    float Length() const { return distances.back(); }

    glm::vec3 PointAtDistance(float distance) const {
        if (points.size() == 1 || !(Length() > 0))
            return points.front();
        distance = std::clamp(distance, 0.0f, Length());
        // The first sample beyond the distance ends the piece that holds it. At the full length
        // there is none, so the index is brought back to the last sample; the lower bound of 1
        // keeps sample - 1 valid.
        auto it = std::upper_bound(distances.begin(), distances.end(), distance);
        size_t sample = static_cast<size_t>(std::max<std::ptrdiff_t>(1, it - distances.begin()));
        sample = std::min(sample, distances.size() - 1);
        const float from = distances[sample - 1];
        const float span = distances[sample] - from;
        // The last piece has no length when the path ends in duplicate points; its start is used
        // instead of dividing by zero.
        const float inSample = span > 0 ? (distance - from) / span : 0.0f;
        const int samples = SamplesPerSegment();
        const size_t segment = (sample - 1) / static_cast<size_t>(samples);
        // Smooth example: sample 20 with inSample 0.5 is segment 19 / 16 = 1, and t = (3 + 0.5) /
        // 16, about 0.22.
        const float t =
            (static_cast<float>((sample - 1) % static_cast<size_t>(samples)) + inSample) /
            static_cast<float>(samples);
        return SegmentPoint(segment, t);
    }

    // The last point at or before the distance: with point distances 0, 3 and 7, distance 5 gives
    // 1. Of points at the same distance, the later one wins.
    int PointIndexAt(float distance) const {
        auto it = std::upper_bound(pointDistances.begin(), pointDistances.end(), distance);
        return std::max(0, static_cast<int>(it - pointDistances.begin()) - 1);
    }

    void Step(float value) {
        const float fraction = std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f);
        const float distance = fraction * Length();
        if (Transform* target = transform.Get())
            target->SetPosition(PointAtDistance(distance));
        const int index =
            fraction >= 1.0f ? static_cast<int>(points.size()) - 1 : PointIndexAt(distance);
        if (index != lastPoint) {
            // Stored before the call, so a callback that leads to another Step is compared with
            // the new index. A step that crosses several points reports only the last.
            lastPoint = index;
            if (onWaypointChange)
                onWaypointChange(index);
        }
    }
};

}  // namespace detail

PathTween PathTween::Make(Transform* transform, std::vector<glm::vec3> waypoints, float duration,
                          PathType type) {
    if (transform == nullptr) {
        Log::Error("A path tween needs a transform to move.");
        return PathTween();
    }
    auto path = std::make_shared<detail::PathState>();
    path->transform = FixedRef<Transform>(transform);
    path->type = type;
    path->points.reserve(waypoints.size() + 1);
    // The start is fixed here and not at the first step, so a transform moved in between returns
    // to this position when the tween begins.
    path->points.push_back(transform->Position());
    path->points.insert(path->points.end(), waypoints.begin(), waypoints.end());
    path->Measure();
    // The lambda holds its own reference to the path, so the path outlives the returned handle
    // while the tween still needs it.
    TweenHandle tween =
        Tween::To(0, 1, duration,
                  Delegate<void(float)>::Callable([path](float value) { path->Step(value); }))
            .SetTarget(transform->GetSceneObject());
    return PathTween(tween, std::move(path));
}

float PathTween::PathLength() const {
    return m_Path ? m_Path->Length() : 0.0f;
}

glm::vec3 PathTween::PathPoint(float fraction) const {
    if (!m_Path)
        return glm::vec3(0.0f);
    const float f = std::clamp(std::isfinite(fraction) ? fraction : 0.0f, 0.0f, 1.0f);
    return m_Path->PointAtDistance(f * m_Path->Length());
}

const std::vector<glm::vec3>& PathTween::Points() const {
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::vector<glm::vec3> kNone;
    return m_Path ? m_Path->points : kNone;
}

float PathTween::PointFraction(int index) const {
    if (!m_Path || !(m_Path->Length() > 0))
        return 0.0f;
    const int last = static_cast<int>(m_Path->points.size()) - 1;
    return m_Path->pointDistances[static_cast<size_t>(std::clamp(index, 0, last))] /
           m_Path->Length();
}

void PathTween::GotoWaypoint(int index, bool andPlay) {
    if (!IsActive())
        return;
    // With point distances 0, 3 and 7 and a loop of 2 seconds, point 1 is placed at 3 / 7 x 2,
    // about 0.86 seconds.
    Goto(PointFraction(index) * Duration(false), andPlay);
}

PathTween& PathTween::OnWaypointChange(const Delegate<void(int)>& callback) {
    // Replaces any earlier callback. The last index is kept, so a callback set midway first hears
    // of the next change, not of the current point.
    if (m_Path && IsActive())
        m_Path->onWaypointChange = callback;
    return *this;
}

}  // namespace engine
