/*
 * Mirrors the scene's 3D rigid bodies and colliders into a Bullet world, steps it, sends collision
 * and trigger notices, and answers sphere queries. Sync decides what takes part: a body's solid
 * colliders become one compound shape on it, while triggers and colliders without a body get
 * collision objects of their own. Bodies are handled first, colliders next and compounds last,
 * each pass using the results of the one before. Step runs a whole sync, advances Bullet, writes
 * poses back and passes the touching pairs to Dispatch, which compares them with those of the
 * previous step. Queries use the cheaper SyncTouched when only transforms moved and otherwise fall
 * back to Sync. The records keep the last pose seen, so that a move made in code can be told from
 * one the simulation made.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scratch_list.h"
#include "engine/core/static_state.h"
#include "engine/core/text.h"
#include "engine/core/transform.h"
#include "engine/internal/world.h"

namespace engine::detail {

// Dispatch reaches the six Behaviour handlers through these forwarders, so the calls are all made
// from this one type.
struct Physics3DDispatch {
    static void TriggerEnter(Behaviour* b, Collider* other) { b->OnTriggerEnter(other); }
    static void TriggerStay(Behaviour* b, Collider* other) { b->OnTriggerStay(other); }
    static void TriggerExit(Behaviour* b, Collider* other) { b->OnTriggerExit(other); }
    static void CollisionEnter(Behaviour* b, const Collision& c) { b->OnCollisionEnter(c); }
    static void CollisionStay(Behaviour* b, const Collision& c) { b->OnCollisionStay(c); }
    static void CollisionExit(Behaviour* b, const Collision& c) { b->OnCollisionExit(c); }
};

namespace {

// What the pair filter needs to know about a collision object. `body` is null for a collider
// without a rigid body, and `ours` stays false for an object that carries neither of the two known
// user indices.
struct ObjectInfo {
    const BodyRec* body = nullptr;
    bool dynamic = false;
    bool trigger = false;
    int layer = 0;
    bool ours = false;
};

// The user index says what the user pointer points to, so it has to be tested before the cast.
ObjectInfo InfoOf(const btCollisionObject* object) {
    ObjectInfo info;
    if (object->getUserIndex() == kBodyObject) {
        auto* body = static_cast<const BodyRec*>(object->getUserPointer());
        // Never a trigger: triggers get collision objects of their own and are not part of a
        // body's compound.
        info = {body, !body->kinematic, false, body->layer, true};
    } else if (object->getUserIndex() == kColliderObject) {
        auto* rec = static_cast<const ColliderRec*>(object->getUserPointer());
        // A trigger counts as dynamic when its body is, even though its own collision object is
        // flagged kinematic. The filter depends on this to let it meet static solids.
        info = {rec->body, rec->body && !rec->body->kinematic, rec->trigger, rec->layer, true};
    }
    return info;
}

}  // namespace

// Decides whether two broadphase proxies may form a pair at all. The tests run from the general to
// the particular, and the first that applies settles it.
bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    ObjectInfo a = InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    ObjectInfo b = InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a.ours || !b.ours)
        return true;
    if (a.body && a.body == b.body)
        return false;  // a body's own trigger
    // Neither side has a body, so neither is moved by the simulation. This leaves out a static
    // trigger overlapping a static collider as well.
    if (!a.body && !b.body)
        return false;
    if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic)
        return false;  // kinematic or static solids only meet dynamic ones
    // A set bit means the two layers ignore each other: for layers 3 and 8, bit 8 of matrix[3] is
    // read. Only a's row is consulted, and either object may come first, so both rows must agree.
    return (matrix[a.layer] & (1u << b.layer)) == 0;
}

namespace {
// What the solver handles: beyond these a body freezes (its bounds overflow) or its velocities
// reach infinity within a step.
constexpr float kLargestExtent = 1e5f;  // half a side, in metres, after scaling
// Checks only the upper bound and finiteness. Negative or zero sizes pass, so callers test for
// those themselves.
bool Representable(const glm::vec3& halfExtents) {
    return Finite(halfExtents) && halfExtents.x <= kLargestExtent &&
           halfExtents.y <= kLargestExtent && halfExtents.z <= kLargestExtent;
}
}  // namespace

// Decides whether a body takes part and refreshes the pose in its record. `moved` says whether the
// pose was read again, which is what Sync uses to skip bodies that stayed put.
bool PhysicsWorld::WantBody(BodyRec& rec) {
    Rigidbody* rb = rec.rigidbody;
    SceneObject* object = rb->GetSceneObject();
    rec.moved = false;
    if (!rb->IsAlive() || !object)
        return false;
    if (!rec.activity.Active(*object))
        return false;
    Transform* t = object->GetTransform();
    // A stamp of 0 means the pose has never been read. Otherwise it is read only if the transform
    // changed after the stamp, which spares still bodies the cost of working out a world pose.
    if (rec.poseAt == 0 || t->PoseChangedAt() > rec.poseAt) {
        rec.poseAt = g_SceneChanges;
        rec.pose = t->Position();
        rec.poseRot = t->Rotation();
        rec.moved = true;
    }
    std::string problem;
    // Written as a negated range test so that a NaN mass is refused too.
    if (!(rb->m_Mass >= Rigidbody::kSmallestMass && rb->m_Mass <= Rigidbody::kLargestMass))
        problem = fmt::format(
            "Rigidbody on '{}' has mass {}; it takes no part in physics until "
            "the mass is from {} to {}.",
            rb->Name(), ToText(rb->m_Mass), ToText(Rigidbody::kSmallestMass),
            ToText(Rigidbody::kLargestMass));
    else if (!Finite(rec.pose) || !Finite(rec.poseRot))
        problem = fmt::format(
            "Rigidbody on '{}' has a non-finite pose; it takes no part in "
            "physics until the pose is finite.",
            rb->Name());
    Report(rec.problem, problem, rb);
    return problem.empty();
}

namespace {
// A chain of dynamic casts is slow to repeat and a component's type cannot change, so WantCollider
// asks once and keeps the answer.
ShapeKind KindOf(Collider* c) {
    if (dynamic_cast<BoxCollider*>(c))
        return ShapeKind::Box;
    if (dynamic_cast<SphereCollider*>(c))
        return ShapeKind::Sphere;
    if (dynamic_cast<CapsuleCollider*>(c))
        return ShapeKind::Capsule;
    return ShapeKind::None;
}
}  // namespace

// Decides whether a collider takes part, and hands back the record of the body it belongs to, or
// null if it has none. On success the shape and the last pose in the record are up to date. It
// relies on the body pass of Sync having run, as it checks that the body exists.
bool PhysicsWorld::WantCollider(ColliderRec& rec, BodyRec*& body) {
    Collider* c = rec.collider;
    SceneObject* object = c->GetSceneObject();
    body = nullptr;
    rec.moved = false;
    if (!c->IsAlive() || !c->m_Enabled || !object)
        return false;
    if (!rec.activity.Active(*object))
        return false;
    Transform* t = object->GetTransform();
    // The pose, scale and body are read again only when its transform or a parent changed (or
    // the centre, or, for the body, any component list); else the last reading stands.
    const bool poseChanged = rec.poseAt == 0 || t->PoseChangedAt() > rec.poseAt;
    // Adding or removing a Rigidbody changes component lists without moving anything, so the owner
    // is looked up again on that counter as well as on a pose change.
    if (poseChanged || rec.bodyAt != g_ComponentChanges) {
        rec.attached = c->AttachedRigidbody();
        rec.attachedRec = rec.attached ? BodyOf(rec.attached) : nullptr;
        rec.bodyAt = g_ComponentChanges;
    }
    // A collider whose body is left out is left out with it. Treating it as having no body would
    // turn it into a static obstacle.
    if (rec.attached) {
        body = rec.attachedRec;
        if (!body || !body->body)
            return false;  // its body is out (bad mass or pose)
    }
    // The centre is compared by value because it may be written directly, without any transform
    // changing.
    if (poseChanged || c->m_Center != rec.center) {
        rec.poseAt = g_SceneChanges;
        rec.center = c->m_Center;
        rec.scale = glm::abs(t->LossyScale());
        rec.pose = t->TransformPoint(c->m_Center);
        rec.poseRot = t->Rotation();
    }
    if (!rec.kindKnown) {
        rec.kind = KindOf(c);
        rec.kindKnown = true;
    }
    const glm::vec3 scale = rec.scale;
    ShapeKey key;
    std::string problem;
    switch (rec.kind) {
        case ShapeKind::Box: {
            auto* box = static_cast<BoxCollider*>(c);
            key.kind = ShapeKind::Box;
            key.a = box->m_Size * scale * 0.5f;
            // The sign is tested on the authored size, since the scale has already been made
            // positive. The negated form also refuses NaN.
            if (!(box->m_Size.x > 0 && box->m_Size.y > 0 && box->m_Size.z > 0) ||
                !Representable(key.a))
                problem = fmt::format(
                    "BoxCollider on '{}' has size {} at scale {}; every side must be positive and "
                    "at most {} m.",
                    c->Name(), ToText(box->m_Size), ToText(scale), ToText(2 * kLargestExtent));
            break;
        }
        case ShapeKind::Sphere: {
            auto* sphere = static_cast<SphereCollider*>(c);
            key.kind = ShapeKind::Sphere;
            // A sphere stays a sphere, so the largest axis decides: radius 0.5 at scale (1, 2, 3)
            // becomes 1.5.
            key.a.x = sphere->m_Radius * std::max({scale.x, scale.y, scale.z});
            if (!(sphere->m_Radius > 0) || !Representable(glm::vec3(key.a.x)))
                problem = fmt::format(
                    "SphereCollider on '{}' has radius {} at scale {}; it must be positive and at "
                    "most {} m.",
                    c->Name(), ToText(sphere->m_Radius), ToText(scale), ToText(kLargestExtent));
            break;
        }
        case ShapeKind::Capsule: {
            auto* capsule = static_cast<CapsuleCollider*>(c);
            key.kind = ShapeKind::Capsule;
            int d = capsule->m_Direction;
            if (d < 0 || d > 2) {
                problem =
                    fmt::format("CapsuleCollider on '{}' has direction {}; it must be 0, 1 or 2.",
                                c->Name(), d);
            } else {
                key.direction = d;
                // The radius follows the larger scale of the two axes across the capsule. For
                // direction 1 these are axes 2 and 0.
                float across = std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
                key.a.x = capsule->m_Radius * across;
                // Half the distance between the centres of the two end caps. Height 2 with radius
                // 0.5 at scale 1 gives 1.0 - 0.5 = 0.5. When the height is less than the diameter
                // the result is held at 0, which leaves a sphere.
                key.a.y = std::max(0.0f, capsule->m_Height * scale[d] * 0.5f - key.a.x);
                if (!(capsule->m_Radius > 0) || !(capsule->m_Height >= 0) ||
                    !Representable(glm::vec3(key.a.x, key.a.y, 0)))
                    problem = fmt::format(
                        "CapsuleCollider on '{}' has radius {} and height {} at scale {}; the "
                        "radius must be positive, the height not negative, and both at most {} m.",
                        c->Name(), ToText(capsule->m_Radius), ToText(capsule->m_Height),
                        ToText(scale), ToText(kLargestExtent));
            }
            break;
        }
        case ShapeKind::None:
            problem = fmt::format("{} on '{}' has no shape the physics knows.", c->GetType().name,
                                  c->Name());
            break;
    }
    // Comes last and only if nothing else is wrong, so a fault in the shape is the one reported.
    if (problem.empty() && (!Finite(rec.pose) || !Finite(rec.poseRot)))
        problem = fmt::format(
            "{} on '{}' has a non-finite pose; it takes no part in physics "
            "until the pose is finite.",
            c->GetType().name, c->Name());
    Report(rec.problem, problem, c);
    if (!problem.empty())
        return false;
    // The key holds the final dimensions, so a shape is rebuilt only when its real size or kind
    // changes. A new shape counts as a move, so its collision object or its place in the compound
    // is refreshed.
    if (!(key == rec.key) || !rec.shape) {
        BuildShape(rec, key);
        rec.moved = true;
    }
    // Compared by value, since the pose may have been read again and come out the same.
    if (rec.pose != rec.lastPos || rec.poseRot != rec.lastRot)
        rec.moved = true;
    rec.lastPos = rec.pose;  // the world pose of the shape, used below
    rec.lastRot = rec.poseRot;
    return true;
}

// Replaces a collider's shape and, if it has a collision object of its own, hands it the new one.
// A body's compound is not touched here: Sync notices the changed shape pointer and rebuilds it.
void PhysicsWorld::BuildShape(ColliderRec& rec, const ShapeKey& key) {
    // The old shape may still be in use by a compound or a collision object, so it is kept until
    // Sync has replaced those. While it lives its address cannot be reused, so the pointer
    // comparison in Sync cannot mistake a new shape for the old one.
    if (rec.shape)
        m_Graveyard.push_back(std::move(rec.shape));
    rec.key = key;
    switch (key.kind) {
        case ShapeKind::Box:
            rec.shape = std::make_unique<btBoxShape>(ToBt(key.a));
            break;
        case ShapeKind::Sphere:
            rec.shape = std::make_unique<btSphereShape>(key.a.x);
            break;
        case ShapeKind::Capsule:
            // Bullet's capsules take the full length between the cap centres, hence twice the
            // stored half. The plain class lies along y, which is direction 1.
            if (key.direction == 0)
                rec.shape = std::make_unique<btCapsuleShapeX>(key.a.x, key.a.y * 2.0f);
            else if (key.direction == 2)
                rec.shape = std::make_unique<btCapsuleShapeZ>(key.a.x, key.a.y * 2.0f);
            else
                rec.shape = std::make_unique<btCapsuleShape>(key.a.x, key.a.y * 2.0f);
            break;
        // Not reached through WantCollider, which refuses this kind before it asks for a shape.
        // Any other caller has to do the same, because the line after the switch needs a shape.
        case ShapeKind::None:
            break;
    }
    // A tenth of the first dimension, held between 0.001 and 0.04. A value of 0.2 gives 0.02,
    // while 1 would give 0.1 and is cut to 0.04. Small shapes thus keep a margin in proportion to
    // their size.
    rec.shape->setMargin(std::min(0.04f, std::max(0.001f, key.a.x * 0.1f)));
    if (rec.object) {
        // Read before the removal, so that an object that was out of the world is not put in by a
        // mere change of shape.
        bool wasIn = rec.objectInWorld;
        RemoveColliderObject(rec);
        rec.object->setCollisionShape(rec.shape.get());
        if (wasIn)
            AddColliderObject(rec);
    }
}

// Builds the body's collision shape from the solids the collider pass gathered. The body leaves
// the world while its shape and inertia change and joins it again afterwards.
void PhysicsWorld::RebuildCompound(BodyRec& rec) {
    RemoveBody(rec);
    // The body still points to this compound until setCollisionShape below, so it is set aside
    // instead of destroyed here.
    if (rec.compound)
        m_Graveyard.push_back(std::move(rec.compound));
    rec.solids = rec.nextSolids;
    rec.built.clear();
    btCollisionShape* shape = nullptr;
    // A Bullet body needs a shape even when it has no solid colliders, so a small sphere stands
    // in. Gather passes over such bodies.
    if (rec.solids.empty()) {
        if (!rec.placeholder)
            rec.placeholder = std::make_unique<btSphereShape>(0.05f);
        shape = rec.placeholder.get();
    } else {
        auto compound =
            std::make_unique<btCompoundShape>(false, static_cast<int>(rec.solids.size()));
        // Children go in one by one, so child i of the compound is solids[i].
        for (ColliderRec* child : rec.solids) {
            btTransform local(ToBt(child->relRot), ToBt(child->relPos));
            compound->addChildShape(local, child->shape.get());
            // A record of exactly what went in. Sync and SyncTouched compare the wanted layout
            // with it to decide whether the compound still holds.
            rec.built.emplace_back(child, child->shape.get(), child->relPos, child->relRot);
        }
        rec.compound = std::move(compound);
        shape = rec.compound.get();
    }
    rec.body->setCollisionShape(shape);
    ApplyBodyState(rec);  // mass and inertia follow the new shape
    AddBody(rec);
    // Has to come after the body is added, because Bullet gives a body the world's gravity at that
    // moment. It also needs the mass set, since Bullet stores gravity as a force.
    rec.body->setGravity(rec.gravity && !rec.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
}

// Puts a body where its record's pose says: a kinematic body always, a dynamic one when code moved
// its transform since the body last wrote it (then it wakes).
void PhysicsWorld::PlaceBody(BodyRec& rec) {
    const btTransform pose(ToBt(rec.poseRot), ToBt(rec.pose));
    if (rec.kinematic) {
        // Only the world transform is set. Bullet works out a kinematic body's velocity from the
        // gap between it and the interpolation transform, and so can push what the body runs into.
        rec.body->setWorldTransform(pose);
    } else if (rec.pose != rec.lastPos || rec.poseRot != rec.lastRot) {
        rec.body->setWorldTransform(pose);
        // A teleport sets both transforms, so that the jump is not taken for motion.
        rec.body->setInterpolationWorldTransform(pose);
        rec.body->activate(true);
    }
    rec.lastPos = rec.pose;
    rec.lastRot = rec.poseRot;
    // Marked even if the pose was not read again, as for a body just created anew, so that its
    // solids and bounding box are refreshed in the passes that follow.
    rec.moved = true;
}

// Brings the whole Bullet world in line with the scene. The order matters: colliders need to know
// which bodies exist, and compounds can be compared only after every collider has joined its
// body's list.
void PhysicsWorld::Sync(bool forStep) {
    // The counters are noted together, before the work starts. SyncTouched later compares them to
    // see whether anything but a transform has changed since.
    m_SyncedAt = g_SceneChanges;
    m_TouchesAtSync = g_Touched.touches;
    m_ActivityAtSync = g_ActivityChanges;
    g_Touched.Take();
    Bullet& bullet = EnsureBullet();
    // A step that follows recomputes every bounding box itself (Bullet updates all of them
    // before it finds the pairs); a query reads them, so its sync updates those that moved.
    const bool boxesByStep = forStep && !btFuzzyZero(Time::FixedDeltaTime());
    // Bodies: in or out, created with their state.
    for (BodyRec* rec : m_BodyOrder) {
        // Emptied for bodies that stay out too; the collider pass fills it anew each time.
        rec->nextSolids.clear();
        if (!WantBody(*rec)) {
            RemoveBody(*rec);
            // The Bullet body goes, but its record stays. The lists of solids are cleared as well,
            // since they hold plain pointers to collider records.
            rec->body.reset();
            rec->solids.clear();
            rec->built.clear();
            continue;
        }
        Rigidbody* rb = rec->rigidbody;
        const bool created = !rec->body;
        if (!rec->body) {
            if (!rec->placeholder)
                rec->placeholder = std::make_unique<btSphereShape>(0.05f);
            // Created with the placeholder shape. Its compound comes at the end of this sync, once
            // its solids are known.
            btRigidBody::btRigidBodyConstructionInfo info(rb->m_Mass, nullptr,
                                                          rec->placeholder.get());
            rec->body = std::make_unique<btRigidBody>(info);
            rec->body->setUserIndex(kBodyObject);
            rec->body->setUserPointer(rec);
            rec->body->setWorldTransform(btTransform(ToBt(rec->poseRot), ToBt(rec->pose)));
            rec->body->setInterpolationWorldTransform(rec->body->getWorldTransform());
            rec->lastPos = rec->pose;
            rec->lastRot = rec->poseRot;
            rec->solids.clear();
            rec->built.clear();
            rec->layer = rb->GetSceneObject()->Layer();
            ApplyBodyState(*rec);
            AddBody(*rec);
            rec->body->setGravity(rec->gravity && !rec->kinematic ? ToBt(gravity)
                                                                  : btVector3(0, 0, 0));
            if (!rec->kinematic) {
                // Velocity, force and torque set while there was no Bullet body were kept on the
                // component. They are applied after the body is in the world with its mass set.
                rec->body->setLinearVelocity(ToBt(*rb->m_PendingVelocity));
                rec->body->setAngularVelocity(ToBt(*rb->m_PendingAngularVelocity));
                rec->body->applyCentralForce(ToBt(*rb->m_PendingForce));
                rec->body->applyTorque(ToBt(*rb->m_PendingTorque));
                if (*rb->m_PendingSleep)
                    rec->body->setActivationState(ISLAND_SLEEPING);
            }
            // Cleared for kinematic bodies too, which drop them unused, so nothing is applied a
            // second time if the body is created again.
            rb->m_PendingVelocity = glm::vec3(0.0f);
            rb->m_PendingAngularVelocity = glm::vec3(0.0f);
            rb->m_PendingForce = glm::vec3(0.0f);
            rb->m_PendingTorque = glm::vec3(0.0f);
            rb->m_PendingSleep = false;
        } else if (rec->kinematic != rb->m_IsKinematic || rec->gravity != rb->m_UseGravity ||
                   rec->mass != rb->m_Mass) {
            ApplyBodyState(*rec);
        }
        int layer = rb->GetSceneObject()->Layer();
        if (layer != rec->layer) {
            rec->layer = layer;
            // Layers are looked at when pairs are made, so the proxy has to be refreshed for
            // existing pairs to be judged by the new layer.
            if (rec->inWorld)
                bullet.world.refreshBroadphaseProxy(rec->body.get());
        }
        // Kinematic bodies follow their transforms; a dynamic one follows a transform that code
        // moved since the body last wrote it. A transform that did not change since the last
        // sync leaves the body (and its bounding box) as it is.
        if (!rec->moved && !created)
            continue;
        PlaceBody(*rec);  // its bounding box follows with the compounds below
    }

    // Colliders: shapes, ownership and poses.
    for (ColliderRec* rec : m_ColliderOrder) {
        // Out of the world on an object still inactive since it was last looked at: nothing to
        // read or undo (a pooled level keeps many such objects).
        if (rec->activity.KnownInactive() && !rec->inWorld && !rec->objectInWorld &&
            rec->body == nullptr)
            continue;
        BodyRec* body = nullptr;
        bool want = WantCollider(*rec, body);
        bool trigger = rec->collider->IsAlive() && rec->collider->m_IsTrigger;
        SceneObject* object = rec->collider->GetSceneObject();
        int layer = object ? object->Layer() : 0;
        // A solid collider with a body is the only kind without its own collision object: it lives
        // in the compound.
        bool ownObject = want && (trigger || !body);
        // A change of body, trigger state or layer makes the existing collision object unfit, so
        // it is taken out and, if still wanted, added again under the new settings.
        bool regroup = rec->body != body || rec->trigger != trigger || rec->layer != layer;
        if (!ownObject || regroup)
            RemoveColliderObject(*rec);
        rec->inWorld = want;
        rec->body = want ? body : nullptr;
        rec->trigger = trigger;
        rec->layer = layer;
        if (!want)
            continue;
        if (!ownObject) {
            // A solid part of its body's compound, placed anew when it or its body moved.
            const BodyRec& b = *body;
            if (rec->moved || b.moved || regroup || !rec->relKnown) {
                const glm::quat& bodyRot = b.poseRot;
                const glm::vec3& bodyPos = b.pose;
                glm::quat inverse = glm::inverse(bodyRot);
                // The shape's pose in the frame of its body, with the body's rotation undone after
                // subtracting its position. With an unrotated body at (10, 0, 0), a shape at (10,
                // 1, 0) gets (0, 1, 0).
                rec->relPos = inverse * (rec->lastPos - bodyPos);
                rec->relRot = glm::normalize(inverse * rec->lastRot);
                rec->relKnown = true;
            }
            body->nextSolids.push_back(rec);
            continue;
        }
        // The relative pose is not kept current while the collider has its own object, so it must
        // be worked out afresh if it becomes a solid of a body.
        rec->relKnown = false;
        if (!rec->object) {
            rec->object = std::make_unique<btCollisionObject>();
            rec->object->setUserIndex(kColliderObject);
            rec->object->setUserPointer(rec);
            rec->object->setCollisionShape(rec->shape.get());
        }
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (trigger)
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // A collider that gets here with a body is a trigger, as a body's solids went into the
        // compound. Replacing the flags therefore loses nothing: it moves with its body and gives
        // no contact response.
        if (body)
            flags =
                btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
        const bool wasIn = rec->objectInWorld;
        if (wasIn && !rec->moved && flags == rec->flags)
            continue;  // in the world as it was
        rec->flags = flags;
        rec->object->setCollisionFlags(flags);
        rec->object->setWorldTransform(btTransform(ToBt(rec->lastRot), ToBt(rec->lastPos)));
        if (!wasIn) {
            // Keeps Bullet from putting the object to sleep, so that it goes on taking part in
            // contact finding while it rests.
            rec->object->forceActivationState(DISABLE_DEACTIVATION);
            AddColliderObject(*rec);
        }
        if (!boxesByStep)
            bullet.world.updateSingleAabb(rec->object.get());
    }

    // Compounds that changed.
    for (BodyRec* rec : m_BodyOrder) {
        if (!rec->body)
            continue;
        // The compound stands only if the same colliders come in the same order with the same
        // shapes. Positions are compared with Near, since a moving body's relative poses are
        // computed anew and may differ by rounding.
        bool same = rec->built.size() == rec->nextSolids.size();
        for (size_t i = 0; same && i < rec->nextSolids.size(); ++i) {
            auto& [child, shape, pos, rot] = rec->built[i];
            ColliderRec* next = rec->nextSolids[i];
            same = child == next && shape == next->shape.get() && Near(pos, next->relPos) &&
                   Near(rot, next->relRot);
        }
        const bool rebuild = !same || !rec->inWorld;
        if (rebuild)
            RebuildCompound(*rec);
        if ((rebuild || rec->moved) && !boxesByStep)
            bullet.world.updateSingleAabb(rec->body.get());
    }
    // Safe to free only here: the collision objects have their new shapes and every changed
    // compound has been rebuilt.
    m_Graveyard.clear();
}

// Since the last sync only transforms changed (each change a touch: no activation, parent,
// component or setting change): the bodies and shapes on and under them are brought up to date
// as the whole sync would bring them, and nothing else is looked at, so that a query after one
// walker moved costs the same in a world of ten walkers or of a thousand. Anything beyond a plain
// move (a shape out of the world, a change of scale, a solid moving within its body, a pose that
// is no longer finite) is left to the whole sync, as is a list of touched transforms that
// overflowed. Fields written directly (without their setters) on shapes that did not move are
// read at the next whole sync, as documented.
bool PhysicsWorld::SyncTouched() {
    TouchedTransforms& touched = g_Touched;
    // A new parent is a touch too, but it may change what is active and which body a shape
    // belongs to.
    if (!m_Bullet || m_SyncedAt == 0 || touched.overflow || g_ActivityChanges != m_ActivityAtSync ||
        g_SceneChanges - m_SyncedAt != touched.touches - m_TouchesAtSync)
        return false;
    // A fresh serial marks the records already gathered in this pass. The touched list may hold
    // both a parent and its child, so the same object can turn up twice.
    const uint64_t serial = ++m_TouchedSerial;
    std::vector<SceneObject*>& objects = m_TouchedObjects;
    std::vector<BodyRec*>& bodies = m_TouchedBodies;
    std::vector<ColliderRec*>& colliders = m_TouchedColliders;
    objects.clear();
    bodies.clear();
    colliders.clear();
    for (Transform* root : touched.list) {
        // Breadth first over the subtree, `objects` holding the walk.
        const size_t first = objects.size();
        objects.push_back(root->GetSceneObject());
        // Walked by index because the list grows while it is being read; references into it would
        // not survive that.
        for (size_t i = first; i < objects.size(); ++i) {
            Transform* t = objects[i]->GetTransform();
            for (int c = 0; c < t->ChildCount(); ++c)
                objects.push_back(t->GetChild(c)->GetSceneObject());
        }
    }
    for (SceneObject* object : objects) {
        for (int i = 0; i < object->ComponentCount(); ++i) {
            // Most components are no concern of physics and are missing from the map. An entry
            // gives a collider record first and a body record second.
            auto it = m_ByComponent.find(object->GetComponentAt(i));
            if (it == m_ByComponent.end())
                continue;
            if (ColliderRec* rec = it->second.first; rec && rec->touchedAt != serial) {
                rec->touchedAt = serial;
                colliders.push_back(rec);
            }
            if (BodyRec* rec = it->second.second; rec && rec->touchedAt != serial) {
                rec->touchedAt = serial;
                bodies.push_back(rec);
            }
        }
    }

    // Checked before anything is written: the whole sync may still be needed.
    // A body's new pose goes to its record at once: should the whole sync follow, it reads the
    // pose again anyway (the transform changed after the record's reading).
    for (BodyRec* rec : bodies) {
        if (!rec->body || !rec->inWorld)
            return false;
        Transform* t = rec->rigidbody->GetTransform();
        rec->pose = t->Position();
        rec->poseRot = t->Rotation();
        if (!Finite(rec->pose) || !Finite(rec->poseRot))
            return false;
    }
    std::vector<TouchedPose>& poses = m_TouchedPoses;
    // poses[i] belongs to colliders[i]. Entries of colliders that are skipped hold leftover
    // values, and the writing loop passes over the same ones.
    poses.resize(colliders.size());
    for (size_t i = 0; i < colliders.size(); ++i) {
        ColliderRec* rec = colliders[i];
        if (!rec->inWorld) {
            if (rec->activity.KnownInactive())
                continue;  // on an inactive object: stays out
            return false;
        }
        Collider* c = rec->collider;
        Transform* t = c->GetTransform();
        TouchedPose& p = poses[i];
        p.scale = glm::abs(t->LossyScale());
        p.pose = t->TransformPoint(c->m_Center);
        p.rot = t->Rotation();
        // A new scale means a new shape, which only the whole sync builds.
        if (p.scale != rec->scale || !Finite(p.pose) || !Finite(p.rot))
            return false;
        if (rec->body && !rec->trigger) {
            const BodyRec* b = rec->body;
            // Its body's pose as the whole sync would read it: new when the body was touched.
            const bool bodyMoved = b->touchedAt == serial;
            // Touched bodies had their new pose read in the loop above, so that loop has to come
            // first. An untouched body is where its last pose says.
            const glm::vec3 bodyPos = bodyMoved ? b->pose : b->lastPos;
            const glm::quat bodyRot = bodyMoved ? b->poseRot : b->lastRot;
            const glm::quat inverse = glm::inverse(bodyRot);
            p.relPos = inverse * (p.pose - bodyPos);
            p.relRot = glm::normalize(inverse * p.rot);
            // Stays false if the collider is not in the compound at all, which also sends the work
            // to the whole sync.
            bool same = false;
            for (const auto& [child, shape, pos, rot] : b->built)
                if (child == rec)
                    same = shape == rec->shape.get() && Near(pos, p.relPos) && Near(rot, p.relRot);
            if (!same)
                return false;  // its body's compound changes
        }
    }

    // Written as the whole sync writes them.
    Bullet& bullet = *m_Bullet;
    for (BodyRec* rec : bodies) {
        rec->poseAt = g_SceneChanges;
        // Compares the pose read above with the last one, so a dynamic body is moved and woken
        // only if it really changed place.
        PlaceBody(*rec);
        bullet.world.updateSingleAabb(rec->body.get());
    }
    for (size_t i = 0; i < colliders.size(); ++i) {
        ColliderRec* rec = colliders[i];
        if (!rec->inWorld)
            continue;
        const TouchedPose& p = poses[i];
        rec->poseAt = g_SceneChanges;
        rec->center = rec->collider->m_Center;
        rec->pose = p.pose;
        rec->poseRot = p.rot;
        const bool moved = p.pose != rec->lastPos || p.rot != rec->lastRot;
        rec->moved = moved;
        rec->lastPos = p.pose;
        rec->lastRot = p.rot;
        // A solid moves with its body's compound, so nothing in Bullet needs changing. Its last
        // pose is still updated above, because Gather tests the shape at that pose.
        if (rec->body && !rec->trigger) {
            rec->relPos = p.relPos;
            rec->relRot = p.relRot;
            rec->relKnown = true;
        } else if (moved && rec->objectInWorld) {
            rec->object->setWorldTransform(btTransform(ToBt(p.rot), ToBt(p.pose)));
            bullet.world.updateSingleAabb(rec->object.get());
        }
    }
    // The stamps are renewed as in Sync, so that a query that follows without any change finds
    // everything current.
    m_SyncedAt = g_SceneChanges;
    m_TouchesAtSync = touched.touches;
    touched.Take();
    return true;
}

// Runs one fixed step from sync to notices. A handler that asks for a step while notices are being
// sent gets none, since the nested step would change the pairs and poses the outer one is
// reporting.
void PhysicsWorld::Step() {
    if (m_Dispatching)
        return;
    Sync(true);
    Bullet& bullet = *m_Bullet;
    // Noted before the solver changes them, as the notices report the velocity of approach and not
    // what is left after the impact.
    for (BodyRec* rec : m_BodyOrder)
        rec->preVelocity =
            rec->body && rec->inWorld ? ToGlm(rec->body->getLinearVelocity()) : glm::vec3(0.0f);
    // With 0 as the maximum of substeps Bullet advances by exactly the time given, in one step,
    // without saving up a remainder or interpolating poses.
    bullet.world.stepSimulation(Time::FixedDeltaTime(), 0, Time::FixedDeltaTime());

    for (BodyRec* rec : m_BodyOrder) {
        if (!rec->body || !rec->inWorld || rec->kinematic)
            continue;
        const btTransform& pose = rec->body->getWorldTransform();
        glm::vec3 position = ToGlm(pose.getOrigin());
        glm::quat rotation = glm::normalize(ToGlm(pose.getRotation()));
        if (!Finite(position) || !Finite(rotation)) {
            // Once per body: a body that keeps blowing up must not fill the log every step.
            if (!std::exchange(rec->reportedNonFinite, true))
                Log::Error(fmt::format("Rigidbody on '{}' reached a non-finite pose; it is put "
                                       "back where it was and stopped (reported once).",
                                       rec->rigidbody->Name()),
                           rec->rigidbody);
            // The last pose is finite, having passed the checks when it was recorded. Both
            // velocities are zeroed because they may be infinite too, and would spoil the next
            // step.
            btTransform back(ToBt(rec->lastRot), ToBt(rec->lastPos));
            rec->body->setWorldTransform(back);
            rec->body->setInterpolationWorldTransform(back);
            rec->body->setLinearVelocity(btVector3(0, 0, 0));
            rec->body->setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        Transform* t = rec->rigidbody->GetTransform();
        t->SetPositionAndRotation(position, rotation);
        // Read back from the transform, whose value may differ by rounding from what was set, for
        // instance under a parent. PlaceBody compares exactly, and would otherwise take the
        // difference for a move made in code.
        rec->lastPos = t->Position();
        rec->lastRot = t->Rotation();
    }

    // The touching pairs of this step.
    PairMap current;
    btDispatcher& dispatcher = *bullet.world.getDispatcher();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // A manifold also keeps points that are merely close. A positive distance is a gap;
            // only zero or less counts as touching.
            if (point.getDistance() > 0)
                continue;
            // One Bullet body stands for all its solids, so the index in the contact point is
            // needed to tell which collider was hit.
            ColliderRec* c0 = RecOf(manifold->getBody0(), point.m_index0);
            ColliderRec* c1 = RecOf(manifold->getBody1(), point.m_index1);
            if (!c0 || !c1 || c0 == c1)
                continue;
            // Ordering by seq gives a pair one key whichever way round Bullet lists it.
            bool swap = c1->seq < c0->seq;
            ColliderRec* a = swap ? c1 : c0;
            ColliderRec* b = swap ? c0 : c1;
            PairKey key{a->seq, b->seq, a->trigger || b->trigger};
            // A pair may be met more than once, since each manifold can hold several points. The
            // first meeting fills in the two sides, and later ones only add contacts.
            PairData& data = current[key];
            if (!data.a) {
                data.a = a;
                data.b = b;
                data.velocityA = a->body ? a->body->preVelocity : glm::vec3(0.0f);
                data.velocityB = b->body ? b->body->preVelocity : glm::vec3(0.0f);
            }
            if (key.trigger)
                continue;
            glm::vec3 onA = ToGlm(point.getPositionWorldOnA());
            glm::vec3 onB = ToGlm(point.getPositionWorldOnB());
            glm::vec3 normal = ToGlm(point.m_normalWorldOnB);  // from body1 towards body0
            // When the sides are exchanged the two points change places and the normal is
            // reversed, so the stored normal points from b to a in either case.
            if (swap)
                data.contacts.push_back({onB, onA, -normal, point.getDistance()});
            else
                data.contacts.push_back({onA, onB, normal, point.getDistance()});
        }
    }
    m_Previous.swap(current);  // current now holds the previous step's pairs
    ++m_Dispatching;
    // Lowers the count on any way out of the function, an exception included. Otherwise every
    // later step would return at the top.
    struct Done {
        int& count;
        ~Done() { --count; }
    } done{m_Dispatching};
    Dispatch(current);
}

namespace {

// The live behaviours that hear about a collider: on its object, then on its body's object.
void Receivers(const Collider* c, std::vector<Ref<Behaviour>>& out) {
    auto add = [&out](const SceneObject* object) {
        for (int i = 0; i < object->ComponentCount(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(object->GetComponentAt(i)))
                out.emplace_back(b);
    };
    if (!IsAlive(c) || !c->GetSceneObject())
        return;
    add(c->GetSceneObject());
    Rigidbody* body = c->AttachedRigidbody();
    // A collider on the body's own object would otherwise have its behaviours told twice.
    if (body && body->GetSceneObject() != c->GetSceneObject())
        add(body->GetSceneObject());
}

// Calls every live behaviour concerned with a collider. The list is made before the first call,
// and each entry is checked again in its turn, since an earlier receiver may have disabled or
// destroyed a later one.
template <class F>
void Notify(const Collider* c, F&& call) {
    // A lent list: notices are sent every step, and a receiver may send more (a nested loan).
    ScratchList<Ref<Behaviour>>::Loan receivers;
    Receivers(c, *receivers);
    for (const Ref<Behaviour>& ref : *receivers) {
        Behaviour* b = ref.Get();
        if (!b || !b->IsActiveAndEnabled() || World::IsPendingDestroy(b))
            continue;
        World::Guarded(b, [&] { call(b); });
    }
}

// Describes a pair as one side sees it, so every field is about the other collider.
Collision About(const PairData& pair, bool forA, bool withContacts) {
    Collision c;
    ColliderRec* other = forA ? pair.b : pair.a;
    c.collider = other->collider;
    c.rigidbody = other->collider->AttachedRigidbody();
    c.transform = c.rigidbody ? c.rigidbody->GetTransform() : other->collider->GetTransform();
    // The other's velocity less the receiver's. With a at 2 and b at -1 along x, a is told -3 and
    // b is told 3.
    c.relativeVelocity = forA ? pair.velocityB - pair.velocityA : pair.velocityA - pair.velocityB;
    if (withContacts)
        for (const PairContact& p : pair.contacts)
            c.contacts.push_back(forA ? ContactPoint{p.pointOnB, p.normalBtoA, p.distance}
                                      : ContactPoint{p.pointOnA, -p.normalBtoA, p.distance});
    return c;
}

}  // namespace

// Takes the pairs of the step before; those of this step are already in m_Previous. A pair only in
// the old map has ended, one only in the new map has begun, and one in both goes on.
void PhysicsWorld::Dispatch(const PairMap& previous) {
    enum Phase { Exit, Enter, Stay };
    using Notice = std::tuple<Collider*, Collider*, PairData>;
    // All notices are copied out before any is sent, because a handler may unregister colliders
    // and so change m_Previous.
    std::vector<std::tuple<Phase, PairKey, Notice>> notices;
    auto add = [&notices](Phase phase, const PairKey& key, const PairData& data) {
        // The collider pointers are kept beside the data because the records in it may be gone by
        // the time the notice is sent. They serve as keys for the lookup below, before anything is
        // followed.
        notices.emplace_back(phase, key, Notice{data.a->collider, data.b->collider, data});
    };
    for (const auto& [key, data] : previous)
        if (!m_Previous.contains(key))
            add(Exit, key, data);
    for (const auto& [key, data] : m_Previous)
        if (!previous.contains(key))
            add(Enter, key, data);
    for (const auto& [key, data] : m_Previous)
        if (previous.contains(key))
            add(Stay, key, data);

    auto registered = [this](Collider* c, uint64_t seq) {
        auto it = m_Colliders.find(c);
        // The address alone is not enough, as another collider may since have been registered at
        // the same one. The seq tells them apart.
        return it != m_Colliders.end() && it->second->seq == seq;
    };
    for (const auto& [boundPhase, key, notice] : notices) {
        // A copy: clang before 16 cannot capture a structured binding in a lambda.
        const auto phase = boundPhase;
        // Pairs of a collider released meanwhile were forgotten with it: look up before use.
        if (!registered(std::get<0>(notice), key.a) || !registered(std::get<1>(notice), key.b))
            continue;
        const PairData& data = std::get<2>(notice);
        Collider* a = data.a->collider;
        Collider* b = data.b->collider;
        if (!a->IsAlive() || !b->IsAlive())
            continue;
        if (key.trigger) {
            auto send = [phase](Behaviour* r, Collider* other) {
                if (phase == Exit)
                    Physics3DDispatch::TriggerExit(r, other);
                else if (phase == Enter)
                    Physics3DDispatch::TriggerEnter(r, other);
                else
                    Physics3DDispatch::TriggerStay(r, other);
            };
            // A handler may destroy the other collider, so it is held by reference and checked
            // before each call.
            Ref<Collider> refA(a), refB(b);
            Notify(a, [&](Behaviour* r) {
                if (refB)
                    send(r, refB.Get());
            });
            Notify(b, [&](Behaviour* r) {
                if (refA)
                    send(r, refA.Get());
            });
        } else {
            // Both views are made before either side is told, so what a's handlers do cannot alter
            // what b hears. An exit carries no contacts.
            Collision forA = About(data, true, phase != Exit);
            Collision forB = About(data, false, phase != Exit);
            auto send = [phase](Behaviour* r, const Collision& c) {
                if (phase == Exit)
                    Physics3DDispatch::CollisionExit(r, c);
                else if (phase == Enter)
                    Physics3DDispatch::CollisionEnter(r, c);
                else
                    Physics3DDispatch::CollisionStay(r, c);
            };
            Notify(a, [&](Behaviour* r) { send(r, forA); });
            Notify(b, [&](Behaviour* r) { send(r, forB); });
        }
    }
}

// Gathers everything in the sphere, then filters by layer and trigger setting. The hits are
// cleared at the end so that no record pointers outlive the call; if Gather refuses its input,
// `out` is left empty.
void PhysicsWorld::Query(const glm::vec3& center, float radius, int mask,
                         QueryTriggerInteraction triggers, std::vector<Collider*>& out) {
    out.clear();
    if (!Gather(center, radius))
        return;
    Filter(mask, triggers, out);
    m_QueryHits.clear();
}

void PhysicsWorld::Filter(int mask, QueryTriggerInteraction triggers,
                          std::vector<Collider*>& out) const {
    out.clear();
    // The global setting counts only when the caller leaves the choice to it.
    bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                       (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    for (ColliderRec* rec : m_QueryHits) {
        if (!rec->inWorld || (rec->trigger && !hitTriggers))
            continue;
        // The mask is read as unsigned so that all 32 layers work: 8 selects layer 3 alone, and -1
        // selects every layer.
        if ((static_cast<uint32_t>(mask) & (1u << rec->layer)) == 0)
            continue;
        out.push_back(rec->collider);
    }
}

// Leaves in m_QueryHits the colliders that touch the sphere, each once and ordered by seq. It
// returns false only for unusable input, so finding nothing still counts as success.
bool PhysicsWorld::Gather(const glm::vec3& center, float radius) {
    m_QueryHits.clear();
    // The negated comparison refuses zero, negative and NaN radii in one test; infinity needs the
    // second.
    if (!(radius > 0) || !std::isfinite(radius) || !Finite(center)) {
        Log::Error(
            fmt::format("Physics.OverlapSphere: centre {} and radius {} find nothing; the "
                        "radius must be positive and both finite.",
                        ToText(center), ToText(radius)));
        return false;
    }
    // Up to date already when nothing changed since the last sync (see Sync).
    if ((!m_Bullet || m_SyncedAt != g_SceneChanges) && !SyncTouched())
        Sync();

    // The broadphase's bounding boxes give the candidates; each shape is then tested exactly,
    // with the distances Bullet's own sphere tests compute (a box is rounded by its margin).
    const btVector3 c = ToBt(center);
    const btScalar r = radius;
    std::vector<ColliderRec*>& hits = m_QueryHits;
    hits.clear();
    auto touches = [&c, r](const ColliderRec* rec) {
        if (!rec->shape)
            return false;
        const btTransform pose(ToBt(rec->lastRot), ToBt(rec->lastPos));
        switch (rec->key.kind) {
            case ShapeKind::Sphere: {
                auto* sphere = static_cast<const btSphereShape*>(rec->shape.get());
                // Exact contact counts as a hit: a query radius of 1 and a sphere of 0.5 touch at
                // a distance of 1.5.
                return (c - pose.getOrigin()).length() - (r + sphere->getRadius()) <= 0;
            }
            case ShapeKind::Box: {
                auto* box = static_cast<const btBoxShape*>(rec->shape.get());
                // The inner box, to which the margin is added back as a rounding. A half side of 1
                // with margin 0.04 leaves 0.96. A centre 3 along x is then 2.04 from the nearest
                // inner point, just within reach of a radius of 2.
                const btVector3& half = box->getHalfExtentsWithoutMargin();
                const btVector3 local = pose.invXform(c);
                btVector3 closest = local;
                closest.setX(std::min(half.x(), closest.x()));
                closest.setY(std::min(half.y(), closest.y()));
                closest.setZ(std::min(half.z(), closest.z()));
                closest.setX(std::max(-half.x(), closest.x()));
                closest.setY(std::max(-half.y(), closest.y()));
                closest.setZ(std::max(-half.z(), closest.z()));
                return (local - closest).length() - (r + box->getMargin()) <= 0;
            }
            case ShapeKind::Capsule: {
                // The distance from the centre to the capsule's axis segment.
                const btVector3 local = pose.invXform(c);
                const int axis = rec->key.direction;
                const btScalar half = rec->key.a.y;
                btVector3 onAxis(0, 0, 0);
                // The nearest point of the axis segment. With half length 1, a centre at 2.2 along
                // the axis is held at 1, a distance of 1.2.
                onAxis[axis] = std::clamp(local[axis], -half, half);
                return (local - onAxis).length() - (r + rec->key.a.x) <= 0;
            }
            case ShapeKind::None:
                break;
        }
        return false;
    };
    // Receives each proxy whose bounding box meets that of the sphere. Returning true keeps the
    // search going.
    struct Candidates final : btBroadphaseAabbCallback {
        std::vector<ColliderRec*>* hits = nullptr;
        const decltype(touches)* test = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            if (proxy->m_collisionFilterGroup == 0)
                return true;  // a body without solid colliders
            auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (object->getUserIndex() == kColliderObject) {
                auto* rec = static_cast<ColliderRec*>(object->getUserPointer());
                if ((*test)(rec))
                    hits->push_back(rec);
            } else if (object->getUserIndex() == kBodyObject) {
                // The box of a body covers its whole compound, so each solid is tested on its own
                // and only those the sphere reaches are reported.
                for (ColliderRec* rec : static_cast<BodyRec*>(object->getUserPointer())->solids)
                    if ((*test)(rec))
                        hits->push_back(rec);
            }
            return true;
        }
    } candidates;
    candidates.hits = &hits;
    candidates.test = &touches;
    const btVector3 reach(r, r, r);
    m_Bullet->broadphase.aabbTest(c - reach, c + reach, candidates);

    // Sorting makes the result independent of the order in which the broadphase visits its
    // proxies. It also puts repeats side by side, which std::unique needs to remove them.
    std::sort(hits.begin(), hits.end(),
              [](const ColliderRec* x, const ColliderRec* y) { return x->seq < y->seq; });
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    return true;
}

namespace {
// Registered during static initialisation. The world is not asked for until the callback runs, so
// its construction does not depend on the order in which statics are set up.
const bool s_Registered =
    StaticState::Register("engine.Physics", [] { PhysicsWorld::Get().ResetSettings(); });
}  // namespace

}  // namespace engine::detail
