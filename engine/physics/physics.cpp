/*
 * Puts a static interface over the one physics world: settings are kept there, and overlap queries
 * run there before their hits are copied out to the caller. Layer pairs live in a symmetric bit
 * matrix, and a change to it is followed by a refresh of the world's proxies. The non-allocating
 * queries reuse static buffers, so they must not run on two threads at once.
 */
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/physics/physics_world.h"

namespace engine {

using detail::PhysicsWorld;

// ---- Physics ----

glm::vec3 Physics::Gravity() {
    return PhysicsWorld::Get().gravity;
}
void Physics::SetGravity(const glm::vec3& gravity) {
    if (!detail::Finite(gravity)) {
        Log::Error(
            fmt::format("Physics.SetGravity refused a non-finite value {}.", ToText(gravity)));
        return;
    }
    PhysicsWorld::Get().SetGravity(gravity);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error(
            fmt::format("Physics.IgnoreLayerCollision: layers {} and {} must be 0 to 31.", a, b));
        return;
    }
    PhysicsWorld& world = PhysicsWorld::Get();
    uint32_t* m = world.ignoreMatrix;
    // Row a holds one bit per layer. For layers 3 and 5 this reads bit 5 of row 3; the writes
    // below also keep bit 3 of row 5 in step, so either order of arguments gives the same answer.
    bool was = (m[a] >> b) & 1u;
    // Nothing to change, so the refresh of every proxy is skipped.
    if (was == ignore)
        return;
    if (ignore) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
    // Pairs are filtered when they are made: make them again under the new matrix.
    world.RefreshAllProxies();
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    // Out-of-range layers would index or shift outside the matrix; they read as not ignored,
    // without a log entry.
    if (a < 0 || a > 31 || b < 0 || b > 31)
        return false;
    return (PhysicsWorld::Get().ignoreMatrix[a] >> b) & 1u;
}

bool Physics::QueriesHitTriggers() {
    return PhysicsWorld::Get().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool hit) {
    PhysicsWorld::Get().queriesHitTriggers = hit;
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    PhysicsWorld::Get().Query(center, radius, layerMask, triggers, out);
    return out;
}

int Physics::OverlapSphereNonAlloc(const glm::vec3& center, float radius,
                                   std::span<Collider*> results, int layerMask,
                                   QueryTriggerInteraction triggers) {
    static std::vector<Collider*> scratch;  // kept between calls: no allocation once warm
    PhysicsWorld::Get().Query(center, radius, layerMask, triggers, scratch);
    // With 5 hits and room for 3, the first 3 are copied and 3 is returned; with 2 hits, the slots
    // after them keep their old contents.
    size_t count = std::min(results.size(), scratch.size());
    std::copy_n(scratch.begin(), count, results.begin());
    scratch.clear();
    return static_cast<int>(count);
}

std::pair<int, int> Physics::OverlapSphereNonAlloc(const glm::vec3& center, float radius,
                                                   std::span<Collider*> resultsA, QueryFilter a,
                                                   std::span<Collider*> resultsB, QueryFilter b) {
    static std::vector<Collider*> scratch;  // kept between calls: no allocation once warm
    PhysicsWorld& world = PhysicsWorld::Get();
    if (!world.Gather(center, radius)) {
        world.Gather(center, radius);  // the second query's report
        return {0, 0};
    }
    auto write = [](std::span<Collider*> results) {
        size_t count = std::min(results.size(), scratch.size());
        std::copy_n(scratch.begin(), count, results.begin());
        return static_cast<int>(count);
    };
    // Both filters draw on the hits of the single Gather, so ClearHits has to wait until the
    // second is done.
    world.Filter(a.layerMask, a.triggers, scratch);
    const int countA = write(resultsA);
    world.Filter(b.layerMask, b.triggers, scratch);
    const int countB = write(resultsB);
    scratch.clear();
    world.ClearHits();
    return {countA, countB};
}

void Physics::SyncTransforms() {
    PhysicsWorld::Get().Sync();
}

}  // namespace engine
