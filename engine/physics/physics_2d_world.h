#pragma once
// The 2D physics world behind Rigidbody2D, the 2D colliders and Physics2D: the Box2D world, the
// runtime state kept for each body and collider, and the pairs touching after the last step.
// Private to the engine's physics sources (it includes Box2D).
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <box2d/box2d.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/player_loop.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine::detail {

constexpr float kRadiansToDegrees = 180.0f / b2_pi;
// Beyond these, float precision leaves nothing meaningful to simulate (and squared extents
// overflow in the mass computation).
constexpr float kMaxCoordinate = 1e7f;
constexpr float kMaxExtent = 1e6f;
// Box2D needs a box with some area; thinner boxes are thickened to this half extent.
constexpr float kMinHalfExtent = b2_linearSlop;
constexpr float kFriction = 0.4f;
const glm::vec2 kDefaultGravity{0.0f, -9.81f};

struct Pose2D {
    glm::vec2 position{0.0f};
    float angle = 0.0f;  // radians
    bool operator==(const Pose2D&) const = default;
};

inline bool Finite(float v) {
    return std::isfinite(v);
}
inline bool Finite(const glm::vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool InRange(const glm::vec2& v, float limit) {
    return Finite(v) && std::abs(v.x) <= limit && std::abs(v.y) <= limit;
}

inline b2Vec2 ToB2(const glm::vec2& v) {
    return b2Vec2(v.x, v.y);
}
inline glm::vec2 FromB2(const b2Vec2& v) {
    return glm::vec2(v.x, v.y);
}

inline Pose2D ReadPose(const Transform* transform) {
    const glm::vec3 position = transform->Position();
    const glm::vec3 right = transform->Rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
    return {{position.x, position.y}, std::atan2(right.y, right.x)};
}

inline bool PoseValid(const Pose2D& pose) {
    return InRange(pose.position, kMaxCoordinate) && Finite(pose.angle);
}

inline b2BodyType ToB2(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

inline glm::mat4 LocalMatrix(const Transform* t) {
    return glm::scale(
        glm::translate(glm::mat4(1.0f), t->LocalPosition()) * glm::mat4_cast(t->LocalRotation()),
        t->LocalScale());
}

inline glm::vec2 AbsScale(const Transform* t) {
    const glm::vec3 s = t->LossyScale();
    return {std::abs(s.x), std::abs(s.y)};
}

struct Body2DRuntime {
    b2Body* body = nullptr;
    Pose2D written;  // the transform's pose as of the last write-back or teleport
    RigidbodyType2D type = RigidbodyType2D::Dynamic;
    float mass = 1.0f;  // the last valid values in force
    float gravityScale = 1.0f;
    bool massDirty = true;
    bool poseReported = false;
    bool massReported = false;
    bool gravityReported = false;
    glm::vec2 velocityBeforeStep{0.0f};
    std::optional<glm::vec2> restoreVelocity;  // after a MovePosition step
};

struct Collider2DRuntime {
    struct ShapeData {
        Rigidbody2D* attached = nullptr;  // null: on its own static body
        bool circle = false;
        bool trigger = false;
        glm::vec2 center{0.0f};  // in the body's frame
        float angle = 0.0f;      // in the body's frame, radians
        glm::vec2 halfSize{0.0f};
        float radius = 0.0f;
        bool operator==(const ShapeData&) const = default;
    };
    b2Fixture* fixture = nullptr;
    b2Body* ownBody = nullptr;  // the static body of a collider without a rigid body
    Pose2D ownWritten;
    ShapeData built;
    std::string refusal;  // the last reason logged for leaving it out; empty while simulated
};

class Physics2DWorld {
  public:
    static Physics2DWorld& Get() {
        // Never destroyed: components left at exit unregister after other statics are gone.
        static Physics2DWorld* instance = new Physics2DWorld();
        return *instance;
    }

    glm::vec2 gravity = kDefaultGravity;

    void Register(Rigidbody2D* body) {
        bodies.push_back(body);
        EnsureSystem();
    }
    void Register(Collider2D* collider) {
        colliders.push_back(collider);
        EnsureSystem();
    }
    void Unregister(Rigidbody2D* rb) {
        RemoveBody(*rb, false);
        std::erase(bodies, rb);
        TearDownWhenEmpty();
    }
    void Unregister(Collider2D* collider) {
        RemoveFixture(*collider);
        const int id = collider->GetInstanceID();
        std::erase_if(touching, [id](const auto& entry) {
            return entry.first.a == id || entry.first.b == id;
        });
        std::erase(colliders, collider);
        TearDownWhenEmpty();
    }

    Body2DRuntime& RuntimeOf(Rigidbody2D& rb) {
        auto& runtime = rb.m_Runtime.Get();
        if (!runtime)
            runtime = std::make_unique<Body2DRuntime>();
        return *runtime;
    }
    static b2Body* BodyOf(const Rigidbody2D& rb) {
        const auto& runtime = rb.m_Runtime.Get();
        return runtime ? runtime->body : nullptr;
    }
    // The authored mass when valid, else the last valid one.
    static float EffectiveMass(const Rigidbody2D& rb) {
        if (rb.m_Mass > 0 && Finite(rb.m_Mass))
            return rb.m_Mass;
        const auto& runtime = rb.m_Runtime.Get();
        return runtime ? runtime->mass : 1.0f;
    }

    // Every body and collider leaves the simulation; the next step rebuilds what is active.
    void TearDown() {
        for (Collider2D* collider : colliders)
            RemoveFixture(*collider);
        for (Rigidbody2D* rb : bodies)
            RemoveBody(*rb, true);
        touching.clear();
        world.reset();
    }
    void Reset() {
        TearDown();
        gravity = kDefaultGravity;
    }

    static void StepSystem() { Get().Step(); }

  private:
    struct PairKey {
        int a = 0;  // instance ids, a < b
        int b = 0;
        bool trigger = false;
        auto operator<=>(const PairKey&) const = default;
    };
    struct PairRecord {
        Collider2D* a = nullptr;
        Collider2D* b = nullptr;
        std::array<ContactPoint2D, 2> contacts{};  // normals from a toward b
        int contactCount = 0;
    };
    using PairMap = std::map<PairKey, PairRecord>;
    enum class Phase { Enter, Stay, Exit };

    Physics2DWorld() = default;

    void EnsureSystem() {
        if (systemAdded)
            return;
        systemAdded = true;
        PlayerLoop::AddSystem(PlayerLoopSlot::FixedStep, BindStatic<&Physics2DWorld::StepSystem>());
        static const bool registered =
            StaticState::Register("physics 2d", [] { Physics2DWorld::Get().Reset(); });
        (void)registered;
    }

    void TearDownWhenEmpty() {
        if (bodies.empty() && colliders.empty() && world) {
            touching.clear();
            world.reset();
        }
    }

    void Step();
    void SyncBody(Rigidbody2D& rb, float dt);
    void SyncCollider(Collider2D& collider);
    void ApplyMass(Rigidbody2D& rb);
    void WriteBack(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb, bool keepVelocity);
    void RemoveFixture(Collider2D& collider);
    PairMap CollectPairs();
    void AddPair(PairMap& pairs, b2Fixture* fa, b2Fixture* fb, b2Contact* contact);
    void Notify(const PairKey& key, const PairRecord& pair, Phase phase);
    void NotifySide(Collider2D* self, Collider2D* other, bool trigger, Phase phase,
                    const PairRecord& pair, bool selfIsA);
    glm::vec2 VelocityBefore(const Collider2D* collider) const;

    std::unique_ptr<b2World> world;
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> colliders;
    PairMap touching;
    bool systemAdded = false;
};

}  // namespace engine::detail
