/*
 * Keeps a Box2D world in step with the scene's 2D bodies and colliders, then tells behaviours what
 * touches what. Step runs in a fixed order: SyncBody brings each body up to date, SyncCollider
 * hangs fixtures on those bodies, ApplyMass settles the masses the first two marked dirty, Box2D
 * advances, and WriteBack copies poses to the transforms. CollectPairs then gathers the touching
 * pairs, and comparing them with the pairs of the step before gives exits, enters and stays. The
 * state shared between these methods is the runtime record on each component and the map of
 * touching pairs. User pointers on Box2D bodies and fixtures lead back to the components, so the
 * fixtures must go before a component does.
 */
#include "engine/physics/physics_2d_world.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"

#include "engine/internal/world.h"

namespace engine::detail {

// ---- bodies ----

void Physics2DWorld::RemoveBody(Rigidbody2D& rb, bool keepVelocity) {
    // Takes the body out of Box2D but leaves its runtime record, so the last valid mass and the
    // flags for errors already reported survive until it is created again.
    auto& runtime = rb.m_Runtime.Get();
    if (!runtime || !runtime->body)
        return;
    b2Body* body = runtime->body;
    if (keepVelocity) {
        // The velocity goes back to the component because SyncBody reads it from there when it
        // creates the body again. Box2D counts in radians and the component in degrees, hence the
        // factor.
        rb.m_Velocity = FromB2(body->GetLinearVelocity());
        rb.m_AngularVelocity = body->GetAngularVelocity() * kRadiansToDegrees;
        // During a MovePosition the body's velocity is only the one that carries it to its target,
        // so the velocity saved before the move is the one to keep.
        if (runtime->restoreVelocity)
            rb.m_Velocity = *runtime->restoreVelocity;
    }
    // DestroyBody frees the body's fixtures along with it. Each collider has to let go of its
    // fixture first, or its runtime would keep a dangling pointer.
    for (Collider2D* collider : colliders) {
        auto& cr = collider->m_Runtime.Get();
        if (cr && cr->fixture && cr->fixture->GetBody() == body)
            RemoveFixture(*collider);
    }
    world->DestroyBody(body);
    runtime->body = nullptr;
    runtime->restoreVelocity.reset();
}

// Creates, updates or removes one body, then applies what was queued for this step. It must run
// before SyncCollider, which needs the Box2D body to exist, and before ApplyMass, which acts on
// the massDirty flag set here.
void Physics2DWorld::SyncBody(Rigidbody2D& rb, float dt) {
    Body2DRuntime& rt = RuntimeOf(rb);
    SceneObject* object = rb.GetSceneObject();
    bool wanted = rb.IsAlive() && object != nullptr && object->ActiveInHierarchy();
    Pose2D pose;
    if (wanted) {
        pose = ReadPose(rb.GetTransform());
        if (!PoseValid(pose)) {
            // Reported once per spell of bad poses. The flag clears as soon as the pose is valid,
            // so a later failure is logged again.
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
        // Compared with the last accepted mass so that ApplyMass runs only after a real change.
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
        // The component holds the velocity while there is no body, including the one RemoveBody
        // saved, so a body that was switched off resumes with it.
        def.linearVelocity = ToB2(*rb.m_Velocity);
        def.angularVelocity = *rb.m_AngularVelocity / kRadiansToDegrees;
        def.gravityScale = rt.gravityScale;
        // RemoveFixture and SyncCollider read this pointer to find the rigid body whose mass must
        // be worked out anew. The static bodies made for lone colliders leave it null.
        def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
        rt.body = world->CreateBody(&def);
        rt.type = rb.m_BodyType;
        rt.written = pose;
        rt.massDirty = true;
    } else {
        // SetType makes Box2D recompute the mass from the fixtures, which would replace the
        // authored mass, so ApplyMass has to run again.
        if (rb.m_BodyType != rt.type) {
            rt.body->SetType(ToB2(rb.m_BodyType));
            rt.type = rb.m_BodyType;
            rt.massDirty = true;
        }
        // `written` holds the pose as last read from the transform, so exact equality means nobody
        // has moved it since. Any difference comes from code, not from the simulation.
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
    // Cleared whatever the body type, so force queued on a kinematic or static body is dropped and
    // does not act later if the type changes.
    rb.m_PendingForce = glm::vec2(0.0f);
    if (force != glm::vec2(0.0f) && rt.type == RigidbodyType2D::Dynamic)
        body->ApplyForceToCenter(ToB2(force), true);
    if (std::optional<glm::vec2> target = *rb.m_MoveTarget) {
        rb.m_MoveTarget = std::nullopt;
        // Measured from the body after any teleport above, so a transform change and a move target
        // in the same step combine correctly.
        const glm::vec2 move = *target - FromB2(body->GetPosition());
        if (rt.type != RigidbodyType2D::Static && glm::length(move) <= b2_maxTranslation) {
            // The move is made as velocity so that the body sweeps to its target and meets what
            // lies between. With a dt of 0.02, a move of 1 unit gives a velocity of 50 for this
            // one step; WriteBack then puts the saved velocity back.
            rt.restoreVelocity = FromB2(body->GetLinearVelocity());
            body->SetLinearVelocity(ToB2(move / dt));
        } else if (rt.type != RigidbodyType2D::Static) {
            // Box2D caps a step's travel; a longer move is a teleport.
            body->SetTransform(ToB2(*target), body->GetAngle());
        }
        body->SetAwake(true);
    }
    // Taken after the move velocity is set and before the solver runs, so the relative velocity in
    // collision notices is the one before impact, moves included.
    rt.velocityBeforeStep = FromB2(body->GetLinearVelocity());
}

// Gives a dynamic body its authored mass while keeping the mass distribution of its colliders. It
// runs after SyncCollider, since adding or removing a fixture changes that distribution.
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
        // Inertia is proportional to mass when the shape stays the same. A 2 by 1 box at density 1
        // has mass 2; with an authored mass of 10 its inertia is multiplied by 5.
        data.I *= rt.mass / data.mass;
    } else {
        // Without any collider mass there is no shape to scale, so the mass sits at the body's
        // origin and no inertia is given.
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
    // Restored before the early return for static bodies, so that the one-step move velocity never
    // reaches the next step.
    if (rt.restoreVelocity) {
        rt.body->SetLinearVelocity(ToB2(*rt.restoreVelocity));
        rt.restoreVelocity.reset();
    }
    if (rt.type == RigidbodyType2D::Static)
        return;
    Transform* transform = rb.GetTransform();
    const glm::vec2 position = FromB2(rt.body->GetPosition());
    const float angle = rt.body->GetAngle();
    // The 2D simulation knows no depth, so the transform keeps its own z. The rotation is replaced
    // by one about z alone.
    transform->SetPosition(glm::vec3(position, transform->Position().z));
    transform->SetRotation(glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f)));
    // Read back from the transform instead of storing the body's own values. Box2D's angle is not
    // wrapped while ReadPose gives one from -pi to pi: 4.0 radians reads back as about -2.28, and
    // storing 4.0 would look like a teleport at the next step.
    rt.written = ReadPose(transform);
}

// ---- colliders ----

void Physics2DWorld::RemoveFixture(Collider2D& collider) {
    auto& runtime = collider.m_Runtime.Get();
    if (!runtime)
        return;
    if (runtime->fixture) {
        // The body has to be fetched before the fixture is destroyed, since it is reached through
        // the fixture.
        b2Body* body = runtime->fixture->GetBody();
        body->DestroyFixture(runtime->fixture);
        runtime->fixture = nullptr;
        if (auto* rb = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer))
            RuntimeOf(*rb).massDirty = true;
    }
    // A collider without a rigid body owns its static body, so that goes too. A body that belongs
    // to a Rigidbody2D is left to RemoveBody.
    if (runtime->ownBody) {
        world->DestroyBody(runtime->ownBody);
        runtime->ownBody = nullptr;
    }
}

// Works in three stages: derive the wanted shape from the component, refuse it if it is unusable,
// and rebuild the fixture only when the wanted shape differs from the built one. Bodies must have
// been synced already.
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
        // Written as a negated comparison so that NaN fails as well, since every comparison with
        // NaN is false.
        if (!(shape.halfSize.x > 0 && shape.halfSize.y > 0) || !InRange(shape.halfSize, kMaxExtent))
            refusal =
                "A box collider's size (after the transform's scale) must be positive and "
                "finite, not " +
                ToText(glm::vec2(box->m_Size * scale)) +
                "; the collider is left out of the 2D physics.";
        // Comes after the check, so a size of zero is refused while a very thin box is thickened
        // to the smallest half extent.
        shape.halfSize = glm::max(shape.halfSize, glm::vec2(kMinHalfExtent));
    } else if (const auto* circle = dynamic_cast<const CircleCollider2D*>(&collider)) {
        shape.circle = true;
        // A circle cannot be stretched, so the larger axis decides: radius 0.5 at scale (2, 3)
        // becomes 1.5.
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
            // Box2D bodies carry no scale, so the scale is worked into the offset here and into
            // the size above.
            shape.center = collider.m_Offset * scale;
        } else {
            // From the local poses between the two, so that the same layout gives the same shape
            // exactly, wherever the body is.
            glm::mat4 chain(1.0f);
            for (const Transform* t = transform; t != nullptr && t != bodyTransform;
                 t = t->Parent())
                chain = LocalMatrix(t) * chain;
            // A w of 1 makes the offset a point, which translations move; the w of 0 below makes a
            // direction, which they leave alone. The chain stops short of the body's own matrix,
            // so the body's scale is applied separately.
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
        // The text contains the offending numbers, so the same fault is logged once, while a
        // different bad value is logged again.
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
            // A static collider that moves needs only its body moved. Its shape is relative to
            // that body, so the fixture can stay.
            rt.ownBody->SetTransform(ToB2(ownPose.position), ownPose.angle);
            rt.ownWritten = ownPose;
        }
    }
    // The comparison includes the attached rigid body, so moving to another body forces a rebuild.
    // If the same rigid body got a new Box2D body, RemoveBody has already cleared the fixture.
    if (rt.fixture != nullptr && rt.built == shape)
        return;

    if (rt.fixture != nullptr) {
        b2Body* body = rt.fixture->GetBody();
        body->DestroyFixture(rt.fixture);
        rt.fixture = nullptr;
        if (auto* previous = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer))
            RuntimeOf(*previous).massDirty = true;
    }
    // The collider now belongs to a rigid body, so the static body it used on its own is no longer
    // needed. The fixture on it was destroyed just above.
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

    // These shapes can live on the stack because CreateFixture makes its own copy.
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
    // Any equal density would do: it sets only how mass is spread between colliders, and ApplyMass
    // scales the total to the authored mass.
    def.density = 1.0f;
    def.friction = kFriction;
    def.isSensor = shape.trigger;
    // AddPair turns a fixture back into its collider through this pointer.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&collider);
    rt.fixture = target->CreateFixture(&def);
    rt.built = shape;
    if (rb != nullptr)
        RuntimeOf(*rb).massDirty = true;
}

// ---- the step and its notices ----

void Physics2DWorld::Step() {
    // With nothing registered there is nothing to simulate, and no Box2D world is created just to
    // stand idle.
    if (bodies.empty() && colliders.empty()) {
        TearDownWhenEmpty();
        return;
    }
    if (!world)
        world = std::make_unique<b2World>(ToB2(gravity));
    // Set at each step because gravity is a plain public field that may change at any time.
    world->SetGravity(ToB2(gravity));
    const float dt = Time::FixedDeltaTime();

    // No engine callback runs while the world is brought up to date, so the lists hold still.
    for (Rigidbody2D* rb : bodies)
        SyncBody(*rb, dt);
    // Colliders come after all the bodies, since each looks up the Box2D body it attaches to, and
    // before the mass pass, since they may mark masses dirty.
    for (Collider2D* collider : colliders)
        SyncCollider(*collider);
    for (Rigidbody2D* rb : bodies)
        if (rb->m_Runtime.Get() && rb->m_Runtime.Get()->massDirty)
            ApplyMass(*rb);

    // Eight velocity iterations and three position iterations.
    world->Step(dt, 8, 3);

    // Transforms are written before any notice goes out, so handlers see the poses this step
    // produced.
    for (Rigidbody2D* rb : bodies)
        WriteBack(*rb);

    PairMap current = CollectPairs();
    // The member is replaced before any handler runs. If a handler unregisters a collider, its
    // pairs are erased from the map that the next step will compare with.
    PairMap previous = std::move(touching);
    touching = current;

    // Exits, then enters, then stays; notices may change anything, so work from these copies.
    std::vector<std::pair<PairKey, PairRecord>> exits, enters, stays;
    for (const auto& [key, pair] : previous)
        if (!current.contains(key) && IsAlive(pair.a) && IsAlive(pair.b))
            exits.emplace_back(key, pair);
    // The trigger flag is part of the key, so a collider switched between solid and trigger while
    // touching gives an exit of one sort and an enter of the other.
    for (const auto& [key, pair] : current)
        (previous.contains(key) ? stays : enters).emplace_back(key, pair);
    for (const auto& [key, pair] : exits)
        Notify(key, pair, Phase::Exit);
    for (const auto& [key, pair] : enters)
        Notify(key, pair, Phase::Enter);
    for (const auto& [key, pair] : stays)
        Notify(key, pair, Phase::Stay);
}

// Joins two sources: the contacts Box2D keeps itself, and overlap tests for triggers on bodies it
// does not pair. The result is keyed by instance ids, so a pair found twice is stored once.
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
        // A dynamic trigger already has its contacts in the list read above.
        if (selfBody->GetType() == b2_dynamicBody)
            continue;
        Query query;
        // The query compares bounding boxes only, so what it finds is merely a candidate until
        // b2TestOverlap confirms it. Child index 0 suffices because circles and polygons have a
        // single child.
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
    // Ordering by instance id gives a pair the same key whichever way round it was found.
    // `swapped` remembers the exchange for the normal below.
    if (a->GetInstanceID() > b->GetInstanceID()) {
        std::swap(a, b);
        swapped = true;
    }
    PairKey key{a->GetInstanceID(), b->GetInstanceID(), fa->IsSensor() || fb->IsSensor()};
    PairRecord record{a, b, {}, 0};
    if (!key.trigger && contact != nullptr) {
        // Trigger pairs carry no contact points, and pairs from the overlap tests have no contact
        // to read them from.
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
    // emplace keeps an existing entry. Two kinematic triggers that overlap each find the other,
    // and the second find changes nothing.
    pairs.emplace(key, record);
}

// Colliders without a simulated rigid body count as standing still.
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
    // Recipients are collected before the first call because a handler may add or remove
    // components, which would upset a walk over the live list.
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
        // The other's velocity as seen from the receiver: with the other at -3 and the receiver at
        // 2 along x, it is -5. The opposite side is told 5.
        collision.m_RelativeVelocity = VelocityBefore(other) - VelocityBefore(self);
        // An exit comes with no contact points, since the pair no longer touches.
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
        // Checked again before each call, because an earlier recipient may have disabled or
        // destroyed this one.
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

}  // namespace engine::detail
