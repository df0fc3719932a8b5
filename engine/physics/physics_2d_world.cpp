#include "engine/physics/physics_2d.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <box2d/box2d.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/core/text.h"
#include "engine/internal/world.h"

namespace engine {
namespace detail {

namespace {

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

bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(const glm::vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
bool InRange(const glm::vec2& v, float limit) {
    return Finite(v) && std::abs(v.x) <= limit && std::abs(v.y) <= limit;
}

b2Vec2 ToB2(const glm::vec2& v) {
    return b2Vec2(v.x, v.y);
}
glm::vec2 FromB2(const b2Vec2& v) {
    return glm::vec2(v.x, v.y);
}

Pose2D ReadPose(const Transform* transform) {
    const glm::vec3 position = transform->Position();
    const glm::vec3 right = transform->Rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
    return {{position.x, position.y}, std::atan2(right.y, right.x)};
}

bool PoseValid(const Pose2D& pose) {
    return InRange(pose.position, kMaxCoordinate) && Finite(pose.angle);
}

b2BodyType ToB2(RigidbodyType2D type) {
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

glm::mat4 LocalMatrix(const Transform* t) {
    return glm::scale(
        glm::translate(glm::mat4(1.0f), t->LocalPosition()) * glm::mat4_cast(t->LocalRotation()),
        t->LocalScale());
}

glm::vec2 AbsScale(const Transform* t) {
    const glm::vec3 s = t->LossyScale();
    return {std::abs(s.x), std::abs(s.y)};
}

}  // namespace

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

// ---- bodies ----

void Physics2DWorld::RemoveBody(Rigidbody2D& rb, bool keepVelocity) {
    auto& runtime = rb.m_Runtime.Get();
    if (!runtime || !runtime->body)
        return;
    b2Body* body = runtime->body;
    if (keepVelocity) {
        rb.m_Velocity = FromB2(body->GetLinearVelocity());
        rb.m_AngularVelocity = body->GetAngularVelocity() * kRadiansToDegrees;
        if (runtime->restoreVelocity)
            rb.m_Velocity = *runtime->restoreVelocity;
    }
    for (Collider2D* collider : colliders) {
        auto& cr = collider->m_Runtime.Get();
        if (cr && cr->fixture && cr->fixture->GetBody() == body)
            RemoveFixture(*collider);
    }
    world->DestroyBody(body);
    runtime->body = nullptr;
    runtime->restoreVelocity.reset();
}

void Physics2DWorld::SyncBody(Rigidbody2D& rb, float dt) {
    Body2DRuntime& rt = RuntimeOf(rb);
    SceneObject* object = rb.GetSceneObject();
    bool wanted = rb.IsAlive() && object != nullptr && object->ActiveInHierarchy();
    Pose2D pose;
    if (wanted) {
        pose = ReadPose(rb.GetTransform());
        if (!PoseValid(pose)) {
            if (!rt.poseReported)
                Log::Error(
                    "A 2D body's position is not finite or out of range; it is left out "
                    "of the 2D physics until its transform is valid again.",
                    &rb);
            rt.poseReported = true;
            wanted = false;
        } else {
            rt.poseReported = false;
        }
    }
    if (!wanted) {
        RemoveBody(rb, true);
        return;
    }

    // Authored fields may have been set directly: refuse invalid ones once, keep the last valid.
    if (rb.m_Mass > 0 && Finite(rb.m_Mass)) {
        rt.massReported = false;
        if (rb.m_Mass != rt.mass) {
            rt.mass = rb.m_Mass;
            rt.massDirty = true;
        }
    } else if (!rt.massReported) {
        rt.massReported = true;
        Log::Error("A 2D body's mass must be positive and finite, not " + ToText(rb.m_Mass) +
                       "; it keeps " + ToText(rt.mass) + ".",
                   &rb);
    }
    if (Finite(rb.m_GravityScale)) {
        rt.gravityReported = false;
        rt.gravityScale = rb.m_GravityScale;
    } else if (!rt.gravityReported) {
        rt.gravityReported = true;
        Log::Error(
            "A 2D body's gravity scale must be finite; it keeps " + ToText(rt.gravityScale) + ".",
            &rb);
    }

    if (!rt.body) {
        b2BodyDef def;
        def.type = ToB2(rb.m_BodyType);
        def.position = ToB2(pose.position);
        def.angle = pose.angle;
        def.linearVelocity = ToB2(*rb.m_Velocity);
        def.angularVelocity = *rb.m_AngularVelocity / kRadiansToDegrees;
        def.gravityScale = rt.gravityScale;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
        rt.body = world->CreateBody(&def);
        rt.type = rb.m_BodyType;
        rt.written = pose;
        rt.massDirty = true;
    } else {
        if (rb.m_BodyType != rt.type) {
            rt.body->SetType(ToB2(rb.m_BodyType));
            rt.type = rb.m_BodyType;
            rt.massDirty = true;
        }
        if (!(pose == rt.written)) {
            // Moved in code: teleport.
            rt.body->SetTransform(ToB2(pose.position), pose.angle);
            rt.body->SetAwake(true);
            rt.written = pose;
        }
        rt.body->SetGravityScale(rt.gravityScale);
    }

    b2Body* body = rt.body;
    const glm::vec2 force = rb.m_PendingForce;
    rb.m_PendingForce = glm::vec2(0.0f);
    if (force != glm::vec2(0.0f) && rt.type == RigidbodyType2D::Dynamic)
        body->ApplyForceToCenter(ToB2(force), true);
    if (std::optional<glm::vec2> target = *rb.m_MoveTarget) {
        rb.m_MoveTarget = std::nullopt;
        const glm::vec2 move = *target - FromB2(body->GetPosition());
        if (rt.type != RigidbodyType2D::Static && glm::length(move) <= b2_maxTranslation) {
            rt.restoreVelocity = FromB2(body->GetLinearVelocity());
            body->SetLinearVelocity(ToB2(move / dt));
        } else if (rt.type != RigidbodyType2D::Static) {
            // Box2D caps a step's travel; a longer move is a teleport.
            body->SetTransform(ToB2(*target), body->GetAngle());
        }
        body->SetAwake(true);
    }
    rt.velocityBeforeStep = FromB2(body->GetLinearVelocity());
}

void Physics2DWorld::ApplyMass(Rigidbody2D& rb) {
    Body2DRuntime& rt = RuntimeOf(rb);
    rt.massDirty = false;
    if (!rt.body || rt.type != RigidbodyType2D::Dynamic)
        return;
    // The colliders give the shape of the mass (centre, inertia); the authored mass its amount.
    rt.body->ResetMassData();
    b2MassData data;
    rt.body->GetMassData(&data);
    if (data.mass > 0) {
        data.I *= rt.mass / data.mass;
    } else {
        data.center = b2Vec2(0, 0);
        data.I = 0;
    }
    data.mass = rt.mass;
    rt.body->SetMassData(&data);
}

void Physics2DWorld::WriteBack(Rigidbody2D& rb) {
    auto& runtime = rb.m_Runtime.Get();
    if (!runtime || !runtime->body)
        return;
    Body2DRuntime& rt = *runtime;
    if (rt.restoreVelocity) {
        rt.body->SetLinearVelocity(ToB2(*rt.restoreVelocity));
        rt.restoreVelocity.reset();
    }
    if (rt.type == RigidbodyType2D::Static)
        return;
    Transform* transform = rb.GetTransform();
    const glm::vec2 position = FromB2(rt.body->GetPosition());
    const float angle = rt.body->GetAngle();
    transform->SetPosition(glm::vec3(position, transform->Position().z));
    transform->SetRotation(glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f)));
    rt.written = ReadPose(transform);
}

// ---- colliders ----

void Physics2DWorld::RemoveFixture(Collider2D& collider) {
    auto& runtime = collider.m_Runtime.Get();
    if (!runtime)
        return;
    if (runtime->fixture) {
        b2Body* body = runtime->fixture->GetBody();
        body->DestroyFixture(runtime->fixture);
        runtime->fixture = nullptr;
        if (auto* rb = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer))
            RuntimeOf(*rb).massDirty = true;
    }
    if (runtime->ownBody) {
        world->DestroyBody(runtime->ownBody);
        runtime->ownBody = nullptr;
    }
}

void Physics2DWorld::SyncCollider(Collider2D& collider) {
    auto& runtime = collider.m_Runtime.Get();
    if (!runtime)
        runtime = std::make_unique<Collider2DRuntime>();
    Collider2DRuntime& rt = *runtime;
    if (!collider.IsAlive() || !collider.IsActiveAndEnabled()) {
        RemoveFixture(collider);
        rt.refusal.clear();
        return;
    }

    Collider2DRuntime::ShapeData shape;
    Transform* transform = collider.GetTransform();
    const glm::vec2 scale = AbsScale(transform);
    std::string refusal;
    if (const auto* box = dynamic_cast<const BoxCollider2D*>(&collider)) {
        shape.halfSize = box->m_Size * scale * 0.5f;
        if (!(shape.halfSize.x > 0 && shape.halfSize.y > 0) || !InRange(shape.halfSize, kMaxExtent))
            refusal =
                "A box collider's size (after the transform's scale) must be positive and "
                "finite, not " +
                ToText(glm::vec2(box->m_Size * scale)) +
                "; the collider is left out of the 2D physics.";
        shape.halfSize = glm::max(shape.halfSize, glm::vec2(kMinHalfExtent));
    } else if (const auto* circle = dynamic_cast<const CircleCollider2D*>(&collider)) {
        shape.circle = true;
        shape.radius = circle->m_Radius * std::max(scale.x, scale.y);
        if (!(shape.radius > 0) || !(shape.radius <= kMaxExtent))
            refusal =
                "A circle collider's radius (after the transform's scale) must be positive "
                "and finite, not " +
                ToText(shape.radius) + "; the collider is left out of the 2D physics.";
    } else {
        RemoveFixture(collider);
        return;
    }
    shape.trigger = collider.m_IsTrigger;

    Rigidbody2D* rb = collider.AttachedRigidbody();
    Pose2D ownPose;
    if (rb != nullptr) {
        if (BodyOf(*rb) == nullptr) {
            // The body is left out (its pose is invalid); its colliders wait with it.
            RemoveFixture(collider);
            return;
        }
        shape.attached = rb;
        Transform* bodyTransform = rb->GetTransform();
        if (transform == bodyTransform) {
            shape.center = collider.m_Offset * scale;
        } else {
            // From the local poses between the two, so that the same layout gives the same shape
            // exactly, wherever the body is.
            glm::mat4 chain(1.0f);
            for (const Transform* t = transform; t != nullptr && t != bodyTransform;
                 t = t->Parent())
                chain = LocalMatrix(t) * chain;
            const glm::vec4 center = chain * glm::vec4(collider.m_Offset, 0.0f, 1.0f);
            const glm::vec4 right = chain * glm::vec4(1.0f, 0.0f, 0.0f, 0.0f);
            shape.center = glm::vec2(center) * AbsScale(bodyTransform);
            shape.angle = std::atan2(right.y, right.x);
        }
    } else {
        ownPose = ReadPose(transform);
        if (!PoseValid(ownPose) && refusal.empty())
            refusal =
                "A static 2D collider's position is not finite or out of range; it is left "
                "out of the 2D physics until its transform is valid again.";
        shape.center = collider.m_Offset * scale;
    }
    if (refusal.empty() && (!InRange(shape.center, kMaxCoordinate) || !Finite(shape.angle)))
        refusal =
            "A 2D collider's offset is not finite or out of range; the collider is left "
            "out of the 2D physics.";
    if (!refusal.empty()) {
        RemoveFixture(collider);
        if (refusal != rt.refusal)
            Log::Error(refusal, &collider);
        rt.refusal = refusal;
        return;
    }
    rt.refusal.clear();

    if (rb == nullptr) {
        if (rt.ownBody == nullptr && rt.fixture == nullptr) {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = ToB2(ownPose.position);
            def.angle = ownPose.angle;
            rt.ownBody = world->CreateBody(&def);
            rt.ownWritten = ownPose;
        } else if (rt.ownBody != nullptr && !(ownPose == rt.ownWritten)) {
            rt.ownBody->SetTransform(ToB2(ownPose.position), ownPose.angle);
            rt.ownWritten = ownPose;
        }
    }
    if (rt.fixture != nullptr && rt.built == shape)
        return;

    if (rt.fixture != nullptr) {
        b2Body* body = rt.fixture->GetBody();
        body->DestroyFixture(rt.fixture);
        rt.fixture = nullptr;
        if (auto* previous = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer))
            RuntimeOf(*previous).massDirty = true;
    }
    if (rb != nullptr && rt.ownBody != nullptr) {
        world->DestroyBody(rt.ownBody);
        rt.ownBody = nullptr;
    }
    if (rb == nullptr && rt.ownBody == nullptr) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = ToB2(ownPose.position);
        def.angle = ownPose.angle;
        rt.ownBody = world->CreateBody(&def);
        rt.ownWritten = ownPose;
    }
    b2Body* target = rb != nullptr ? BodyOf(*rb) : rt.ownBody;

    b2CircleShape circleShape;
    b2PolygonShape boxShape;
    b2FixtureDef def;
    if (shape.circle) {
        circleShape.m_radius = shape.radius;
        circleShape.m_p = ToB2(shape.center);
        def.shape = &circleShape;
    } else {
        boxShape.SetAsBox(shape.halfSize.x, shape.halfSize.y, ToB2(shape.center), shape.angle);
        def.shape = &boxShape;
    }
    def.density = 1.0f;
    def.friction = kFriction;
    def.isSensor = shape.trigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&collider);
    rt.fixture = target->CreateFixture(&def);
    rt.built = shape;
    if (rb != nullptr)
        RuntimeOf(*rb).massDirty = true;
}

// ---- the step and its notices ----

void Physics2DWorld::Step() {
    if (bodies.empty() && colliders.empty()) {
        TearDownWhenEmpty();
        return;
    }
    if (!world)
        world = std::make_unique<b2World>(ToB2(gravity));
    world->SetGravity(ToB2(gravity));
    const float dt = Time::FixedDeltaTime();

    // No engine callback runs while the world is brought up to date, so the lists hold still.
    for (Rigidbody2D* rb : bodies)
        SyncBody(*rb, dt);
    for (Collider2D* collider : colliders)
        SyncCollider(*collider);
    for (Rigidbody2D* rb : bodies)
        if (rb->m_Runtime.Get() && rb->m_Runtime.Get()->massDirty)
            ApplyMass(*rb);

    world->Step(dt, 8, 3);

    for (Rigidbody2D* rb : bodies)
        WriteBack(*rb);

    PairMap current = CollectPairs();
    PairMap previous = std::move(touching);
    touching = current;

    // Exits, then enters, then stays; notices may change anything, so work from these copies.
    std::vector<std::pair<PairKey, PairRecord>> exits, enters, stays;
    for (const auto& [key, pair] : previous)
        if (!current.contains(key) && IsAlive(pair.a) && IsAlive(pair.b))
            exits.emplace_back(key, pair);
    for (const auto& [key, pair] : current)
        (previous.contains(key) ? stays : enters).emplace_back(key, pair);
    for (const auto& [key, pair] : exits)
        Notify(key, pair, Phase::Exit);
    for (const auto& [key, pair] : enters)
        Notify(key, pair, Phase::Enter);
    for (const auto& [key, pair] : stays)
        Notify(key, pair, Phase::Stay);
}

Physics2DWorld::PairMap Physics2DWorld::CollectPairs() {
    PairMap pairs;
    for (b2Contact* contact = world->GetContactList(); contact; contact = contact->GetNext())
        if (contact->IsTouching() && contact->IsEnabled())
            AddPair(pairs, contact->GetFixtureA(), contact->GetFixtureB(), contact);

    // Box2D pairs nothing without a dynamic body; a trigger still has to see kinematic bodies
    // (and a kinematic trigger static colliders), so those overlaps are tested here.
    struct Query : b2QueryCallback {
        b2Fixture* trigger = nullptr;
        std::vector<b2Fixture*> found;
        bool ReportFixture(b2Fixture* fixture) override {
            found.push_back(fixture);
            return true;
        }
    };
    for (Collider2D* collider : colliders) {
        const auto& rt = collider->m_Runtime.Get();
        if (!rt || !rt->fixture || !rt->fixture->IsSensor())
            continue;
        b2Fixture* self = rt->fixture;
        b2Body* selfBody = self->GetBody();
        if (selfBody->GetType() == b2_dynamicBody)
            continue;
        Query query;
        world->QueryAABB(&query, self->GetAABB(0));
        for (b2Fixture* other : query.found) {
            b2Body* otherBody = other->GetBody();
            if (otherBody == selfBody || otherBody->GetType() == b2_dynamicBody ||
                (selfBody->GetType() == b2_staticBody && otherBody->GetType() == b2_staticBody))
                continue;
            if (b2TestOverlap(self->GetShape(), 0, other->GetShape(), 0, selfBody->GetTransform(),
                              otherBody->GetTransform()))
                AddPair(pairs, self, other, nullptr);
        }
    }
    return pairs;
}

void Physics2DWorld::AddPair(PairMap& pairs, b2Fixture* fa, b2Fixture* fb, b2Contact* contact) {
    auto* a = reinterpret_cast<Collider2D*>(fa->GetUserData().pointer);
    auto* b = reinterpret_cast<Collider2D*>(fb->GetUserData().pointer);
    if (a == nullptr || b == nullptr || a == b)
        return;
    bool swapped = false;
    if (a->GetInstanceID() > b->GetInstanceID()) {
        std::swap(a, b);
        swapped = true;
    }
    PairKey key{a->GetInstanceID(), b->GetInstanceID(), fa->IsSensor() || fb->IsSensor()};
    PairRecord record{a, b, {}, 0};
    if (!key.trigger && contact != nullptr) {
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        // Box2D's normal points from fixture A to fixture B.
        const glm::vec2 normal = FromB2(manifold.normal) * (swapped ? -1.0f : 1.0f);
        const int count = std::min(contact->GetManifold()->pointCount, 2);
        for (int i = 0; i < count; ++i)
            record.contacts[static_cast<size_t>(i)] = {FromB2(manifold.points[i]), normal,
                                                       manifold.separations[i]};
        record.contactCount = count;
    }
    pairs.emplace(key, record);
}

glm::vec2 Physics2DWorld::VelocityBefore(const Collider2D* collider) const {
    Rigidbody2D* rb = collider->AttachedRigidbody();
    if (rb == nullptr || !rb->m_Runtime.Get() || !rb->m_Runtime.Get()->body)
        return glm::vec2(0.0f);
    return rb->m_Runtime.Get()->velocityBeforeStep;
}

void Physics2DWorld::Notify(const PairKey& key, const PairRecord& pair, Phase phase) {
    NotifySide(pair.a, pair.b, key.trigger, phase, pair, true);
    NotifySide(pair.b, pair.a, key.trigger, phase, pair, false);
}

void Physics2DWorld::NotifySide(Collider2D* self, Collider2D* other, bool trigger, Phase phase,
                                const PairRecord& pair, bool selfIsA) {
    // Notices of this step may have destroyed either (the destroy is deferred, so pointers are
    // still valid; a released collider would have dropped its pairs).
    if (!IsAlive(self) || !IsAlive(other))
        return;
    SceneObject* object = self->GetSceneObject();
    Rigidbody2D* selfBody = self->AttachedRigidbody();
    std::vector<Ref<Behaviour>> recipients;
    for (Behaviour* b : object->GetComponents<Behaviour>())
        recipients.emplace_back(b);
    if (selfBody != nullptr && selfBody->GetSceneObject() != object)
        for (Behaviour* b : selfBody->GetSceneObject()->GetComponents<Behaviour>())
            recipients.emplace_back(b);

    Collision2D collision;
    if (!trigger) {
        Rigidbody2D* otherBody = other->AttachedRigidbody();
        collision.m_Collider = other;
        collision.m_Rigidbody = otherBody;
        collision.m_OtherCollider = self;
        collision.m_OtherRigidbody = selfBody;
        collision.m_RelativeVelocity = VelocityBefore(other) - VelocityBefore(self);
        if (phase != Phase::Exit) {
            collision.m_ContactCount = pair.contactCount;
            for (int i = 0; i < pair.contactCount; ++i) {
                ContactPoint2D point = pair.contacts[static_cast<size_t>(i)];
                // Toward the side receiving the notice: from b to a for a's side.
                if (selfIsA)
                    point.normal = -point.normal;
                collision.m_Contacts[static_cast<size_t>(i)] = point;
            }
        }
    }

    for (const Ref<Behaviour>& ref : recipients) {
        Behaviour* b = ref.Get();
        if (b == nullptr || !b->IsActiveAndEnabled() || World::IsPendingDestroy(b))
            continue;
        World::Guarded(b, [&] {
            if (trigger) {
                if (phase == Phase::Enter)
                    b->OnTriggerEnter2D(other);
                else if (phase == Phase::Stay)
                    b->OnTriggerStay2D(other);
                else
                    b->OnTriggerExit2D(other);
            } else {
                if (phase == Phase::Enter)
                    b->OnCollisionEnter2D(collision);
                else if (phase == Phase::Stay)
                    b->OnCollisionStay2D(collision);
                else
                    b->OnCollisionExit2D(collision);
            }
        });
    }
}

}  // namespace detail

using detail::Physics2DWorld;

// ---- Physics2D ----

glm::vec2 Physics2D::Gravity() {
    return Physics2DWorld::Get().gravity;
}

void Physics2D::SetGravity(const glm::vec2& gravity) {
    if (!detail::Finite(gravity)) {
        Log::Error("The 2D gravity must be finite; it stays " +
                   ToText(Physics2DWorld::Get().gravity) + ".");
        return;
    }
    Physics2DWorld::Get().gravity = gravity;
}

// ---- Rigidbody2D ----

Rigidbody2D::Rigidbody2D() {
    Physics2DWorld::Get().Register(this);
}

Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Component(other),
      m_BodyType(other.m_BodyType),
      m_Mass(other.m_Mass),
      m_GravityScale(other.m_GravityScale) {
    Physics2DWorld::Get().Register(this);
}

Rigidbody2D::~Rigidbody2D() {
    Physics2DWorld::Get().Unregister(this);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    m_BodyType = type;
}

void Rigidbody2D::SetMass(float mass) {
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::Error("A 2D body's mass must be positive and finite, not " + ToText(mass) + ".", this);
        return;
    }
    m_Mass = mass;
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) {
        Log::Error("A 2D body's gravity scale must be finite, not " + ToText(scale) + ".", this);
        return;
    }
    m_GravityScale = scale;
}

glm::vec2 Rigidbody2D::Velocity() const {
    const auto& runtime = m_Runtime.Get();
    if (runtime && runtime->body)
        return runtime->restoreVelocity ? *runtime->restoreVelocity
                                        : detail::FromB2(runtime->body->GetLinearVelocity());
    return m_Velocity;
}

void Rigidbody2D::SetVelocity(const glm::vec2& velocity) {
    if (!detail::Finite(velocity)) {
        Log::Error("A 2D body's velocity must be finite; it is left as it was.", this);
        return;
    }
    m_Velocity = velocity;
    const auto& runtime = m_Runtime.Get();
    if (runtime && runtime->body)
        runtime->body->SetLinearVelocity(detail::ToB2(velocity));
}

float Rigidbody2D::AngularVelocity() const {
    const auto& runtime = m_Runtime.Get();
    if (runtime && runtime->body)
        return runtime->body->GetAngularVelocity() * detail::kRadiansToDegrees;
    return m_AngularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) {
        Log::Error("A 2D body's angular velocity must be finite; it is left as it was.", this);
        return;
    }
    m_AngularVelocity = degreesPerSecond;
    const auto& runtime = m_Runtime.Get();
    if (runtime && runtime->body)
        runtime->body->SetAngularVelocity(degreesPerSecond / detail::kRadiansToDegrees);
}

glm::vec2 Rigidbody2D::Position() const {
    const auto& runtime = m_Runtime.Get();
    if (runtime && runtime->body)
        return detail::FromB2(runtime->body->GetPosition());
    const Transform* transform = GetTransform();
    return transform ? glm::vec2(transform->Position()) : glm::vec2(0.0f);
}

float Rigidbody2D::Rotation() const {
    const auto& runtime = m_Runtime.Get();
    if (runtime && runtime->body)
        return runtime->body->GetAngle() * detail::kRadiansToDegrees;
    const Transform* transform = GetTransform();
    return transform ? detail::ReadPose(transform).angle * detail::kRadiansToDegrees : 0.0f;
}

void Rigidbody2D::AddForce(const glm::vec2& force, ForceMode2D mode) {
    if (!detail::Finite(force)) {
        Log::Error("A force on a 2D body must be finite; it is ignored.", this);
        return;
    }
    if (mode == ForceMode2D::Force) {
        m_PendingForce = *m_PendingForce + force;
        return;
    }
    if (m_BodyType != RigidbodyType2D::Dynamic)
        return;
    SetVelocity(Velocity() + force / Physics2DWorld::EffectiveMass(*this));
}

void Rigidbody2D::MovePosition(const glm::vec2& position) {
    if (!detail::InRange(position, detail::kMaxCoordinate)) {
        Log::Error("A 2D body's target position must be finite and in range; it is ignored.", this);
        return;
    }
    m_MoveTarget = position;
}

// ---- colliders ----

Collider2D::Collider2D() {
    Physics2DWorld::Get().Register(this);
}

Collider2D::Collider2D(const Collider2D& other)
    : Behaviour(other), m_IsTrigger(other.m_IsTrigger), m_Offset(other.m_Offset) {
    Physics2DWorld::Get().Register(this);
}

Collider2D::~Collider2D() {
    Physics2DWorld::Get().Unregister(this);
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
    return GetComponentInParent<Rigidbody2D>(true);
}

// ---- Collision2D ----

Transform* Collision2D::GetTransform() const {
    if (Rigidbody2D* body = Rigidbody())
        return body->GetTransform();
    if (Collider2D* collider = Collider())
        return collider->GetTransform();
    return nullptr;
}

SceneObject* Collision2D::GetSceneObject() const {
    Transform* transform = GetTransform();
    return transform ? transform->GetSceneObject() : nullptr;
}

const ContactPoint2D& Collision2D::GetContact(int index) const {
    if (index < 0 || index >= m_ContactCount)
        throw IndexOutOfRangeException();
    return m_Contacts[static_cast<size_t>(index)];
}

}  // namespace engine
