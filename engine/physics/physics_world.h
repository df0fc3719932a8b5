#pragma once
// The 3D physics world behind Rigidbody, Collider and Physics: the records kept for each
// component, the Bullet objects made from them and the pairs seen in the last step. Private to
// the engine's physics sources (it includes Bullet).
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/physics/physics.h"

namespace engine::detail {

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

inline bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool Near(const glm::vec3& a, const glm::vec3& b) {
    return std::abs(a.x - b.x) <= 1e-5f && std::abs(a.y - b.y) <= 1e-5f &&
           std::abs(a.z - b.z) <= 1e-5f;
}
inline bool Near(const glm::quat& a, const glm::quat& b) {
    return std::abs(glm::dot(a, b)) >= 1.0f - 1e-6f;
}

// Broadphase groups by kind; the filter below refines them.
constexpr int kDynamicGroup = 1;
constexpr int kKinematicGroup = 2;
constexpr int kStaticGroup = 4;
constexpr int kDynamicMask = kDynamicGroup | kKinematicGroup | kStaticGroup;
constexpr int kKinematicMask = kDynamicGroup | kKinematicGroup | kStaticGroup;
constexpr int kStaticMask = kDynamicGroup | kKinematicGroup;

// Bullet user index of our collision objects.
constexpr int kBodyObject = 1;
constexpr int kColliderObject = 2;

enum class ShapeKind { None, Box, Sphere, Capsule };

// Everything that decides a collider's Bullet shape; a change rebuilds it.
struct ShapeKey {
    ShapeKind kind = ShapeKind::None;
    glm::vec3 a{0.0f};  // box half extents; sphere or capsule radius in x, capsule half body in y
    int direction = 1;
    bool operator==(const ShapeKey&) const = default;
};

struct BodyRec;

// Whether a record's object was active in the hierarchy, read again only after something that
// can change it (detail::g_ActivityChanges moved).
struct ActivityReading {
    uint64_t at = 0;  // g_ActivityChanges when `active` was read
    bool active = false;
    bool Active(const SceneObject& object) {
        if (at != g_ActivityChanges) {
            active = object.ActiveInHierarchy();
            at = g_ActivityChanges;
        }
        return active;
    }
    // Known to be inactive as things stand, without reading the object.
    bool KnownInactive() const { return at == g_ActivityChanges && !active; }
};

struct ColliderRec {
    Collider* collider = nullptr;
    uint64_t seq = 0;
    std::unique_ptr<btCollisionShape> shape;
    ShapeKey key;
    // Own collision object: static colliders and triggers. Solid colliders of a body are
    // children of its compound shape instead.
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;
    BodyRec* body = nullptr;  // the body it belongs to this step (solid or trigger)
    bool inWorld = false;
    bool trigger = false;
    int layer = 0;
    glm::vec3 lastPos{NAN};
    glm::quat lastRot{NAN, NAN, NAN, NAN};
    std::string problem;  // last logged reason it stays out, so it is logged once
    // Set while syncing: where a solid child sits in its body.
    glm::vec3 relPos{0.0f};
    glm::quat relRot{1.0f, 0.0f, 0.0f, 0.0f};
    // What the sync read from the components, kept until they change (see Sync):
    uint64_t touchedAt = 0;  // the serial of the touched sync that last listed it
    ActivityReading activity;
    bool kindKnown = false;  // the collider's dynamic type, found once
    ShapeKind kind = ShapeKind::None;
    uint64_t poseAt = 0;    // g_SceneChanges when the pose and scale below were read
    glm::vec3 scale{0.0f};  // its transform's lossy scale, absolute
    glm::vec3 center{NAN};  // m_Center the pose was read with
    glm::vec3 pose{0.0f};   // the shape's world position and rotation as read
    glm::quat poseRot{1.0f, 0.0f, 0.0f, 0.0f};
    uint64_t bodyAt = 0;  // g_ComponentChanges when its body was looked up (0: look again)
    Rigidbody* attached = nullptr;   // AttachedRigidbody() then
    BodyRec* attachedRec = nullptr;  // its record
    bool moved = false;              // its world pose or shape changed in this sync
    bool relKnown = false;           // relPos and relRot hold its place in its body
    int flags = -1;                  // the collision flags of its own object
};

struct BodyRec {
    Rigidbody* rigidbody = nullptr;
    std::unique_ptr<btCollisionShape> compound;
    std::unique_ptr<btCollisionShape> placeholder;
    std::unique_ptr<btRigidBody> body;  // after its shapes: released before them
    std::vector<ColliderRec*> solids;   // compound child order
    std::vector<std::tuple<ColliderRec*, btCollisionShape*, glm::vec3, glm::quat>> built;
    bool inWorld = false;
    bool kinematic = false;
    bool gravity = true;
    float mass = 1;
    int layer = 0;
    glm::vec3 lastPos{NAN};
    glm::quat lastRot{NAN, NAN, NAN, NAN};
    glm::vec3 preVelocity{0.0f};
    std::string problem;
    bool reportedNonFinite = false;        // its solver blow-up was logged
    std::vector<ColliderRec*> nextSolids;  // gathered while syncing
    uint64_t touchedAt = 0;                // the serial of the touched sync that last listed it
    ActivityReading activity;
    // Its transform's world pose, read when the transform (or a parent) changed.
    uint64_t poseAt = 0;
    glm::vec3 pose{0.0f};
    glm::quat poseRot{1.0f, 0.0f, 0.0f, 0.0f};
    bool moved = false;  // the pose was read anew in this sync
};

struct PairKey {
    uint64_t a = 0;  // the older collider's sequence number
    uint64_t b = 0;
    bool trigger = false;
    auto operator<=>(const PairKey&) const = default;
};

struct PairContact {
    glm::vec3 pointOnA, pointOnB, normalBtoA;
    float distance;
};

struct PairData {
    ColliderRec* a = nullptr;
    ColliderRec* b = nullptr;
    glm::vec3 velocityA{0.0f}, velocityB{0.0f};
    std::vector<PairContact> contacts;
};

using PairMap = std::map<PairKey, PairData>;

struct Bullet;

struct LayerFilter final : btOverlapFilterCallback {
    const uint32_t* matrix = nullptr;  // bit b of matrix[a]: layers a and b ignore each other
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct Bullet {
    LayerFilter filter;  // first: it outlives the world that calls it
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

class PhysicsWorld {
  public:
    // Never destroyed: components released by the engine's own teardown at exit still
    // unregister here.
    static PhysicsWorld& Get() {
        static PhysicsWorld* instance = new PhysicsWorld;
        return *instance;
    }

    // ---- registry: every collider and body component alive, whatever its state ----
    void Register(Collider* c) {
        detail::NoteSceneChange();
        auto rec = std::make_unique<ColliderRec>();
        rec->collider = c;
        rec->seq = ++m_NextSeq;
        m_ColliderOrder.push_back(rec.get());
        m_ByComponent[static_cast<const Component*>(c)] = {rec.get(), nullptr};
        m_Colliders.emplace(c, std::move(rec));
    }
    void Unregister(Collider* c) {
        auto it = m_Colliders.find(c);
        if (it == m_Colliders.end())
            return;
        ColliderRec* rec = it->second.get();
        detail::NoteSceneChange();
        ForgetPairs(rec);
        RemoveColliderObject(*rec);
        for (auto& [rb, body] : m_Bodies) {
            std::erase(body->nextSolids, rec);
            if (std::find(body->solids.begin(), body->solids.end(), rec) != body->solids.end()) {
                // Its shape is a child of the compound: the body goes out with a placeholder
                // shape until the next sync rebuilds the compound.
                RemoveBody(*body);
                body->solids.clear();
                body->built.clear();
                if (body->body) {
                    if (!body->placeholder)
                        body->placeholder = std::make_unique<btSphereShape>(0.05f);
                    body->body->setCollisionShape(body->placeholder.get());
                }
                if (body->compound)
                    m_Graveyard.push_back(std::move(body->compound));
            }
        }
        std::erase(m_ColliderOrder, rec);
        m_ByComponent.erase(static_cast<const Component*>(c));
        m_Colliders.erase(it);
    }
    void Register(Rigidbody* rb) {
        detail::NoteComponentChange();
        auto rec = std::make_unique<BodyRec>();
        rec->rigidbody = rb;
        m_BodyOrder.push_back(rec.get());
        m_ByComponent[static_cast<const Component*>(rb)] = {nullptr, rec.get()};
        m_Bodies.emplace(rb, std::move(rec));
    }
    void Unregister(Rigidbody* rb) {
        auto it = m_Bodies.find(rb);
        if (it == m_Bodies.end())
            return;
        BodyRec* rec = it->second.get();
        RemoveBody(*rec);
        detail::NoteSceneChange();
        for (ColliderRec* c : m_ColliderOrder) {
            c->bodyAt = 0;  // it may have been this one
            if (c->body == rec) {
                RemoveColliderObject(*c);
                c->body = nullptr;
                c->inWorld = false;
            }
        }
        std::erase(m_BodyOrder, rec);
        m_ByComponent.erase(static_cast<const Component*>(rb));
        m_Bodies.erase(it);
    }
    BodyRec* BodyOf(const Rigidbody* rb) {
        auto it = m_Bodies.find(const_cast<Rigidbody*>(rb));
        return it == m_Bodies.end() ? nullptr : it->second.get();
    }
    ColliderRec* RecOf(const btCollisionObject* object, int childIndex) {
        if (object->getUserIndex() == kColliderObject)
            return static_cast<ColliderRec*>(object->getUserPointer());
        if (object->getUserIndex() == kBodyObject) {
            auto* body = static_cast<BodyRec*>(object->getUserPointer());
            if (body->solids.empty())
                return nullptr;
            if (childIndex >= 0 && childIndex < static_cast<int>(body->solids.size()))
                return body->solids[static_cast<size_t>(childIndex)];
            return body->solids.front();
        }
        return nullptr;
    }

    // ---- settings ----
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    uint32_t ignoreMatrix[32] = {};
    bool queriesHitTriggers = true;

    void ResetSettings() {
        TearDown();
        gravity = glm::vec3(0.0f, -9.81f, 0.0f);
        std::fill(std::begin(ignoreMatrix), std::end(ignoreMatrix), 0u);
        queriesHitTriggers = true;
    }

    // Drops every Bullet object; the next step rebuilds them from the components.
    void TearDown() {
        for (ColliderRec* c : m_ColliderOrder) {
            RemoveColliderObject(*c);
            c->object.reset();
            c->shape.reset();
            c->key = {};
            c->body = nullptr;
            c->inWorld = false;
            c->problem.clear();
            c->poseAt = 0;
            c->bodyAt = 0;
            c->relKnown = false;
            c->flags = -1;
        }
        for (BodyRec* b : m_BodyOrder) {
            RemoveBody(*b);
            b->body.reset();
            b->compound.reset();
            b->placeholder.reset();
            b->built.clear();
            b->solids.clear();
            b->problem.clear();
            b->poseAt = 0;
        }
        m_Previous.clear();
        m_Bullet.reset();
        m_SyncedAt = 0;
    }

    void RefreshAllProxies() {
        if (!m_Bullet)
            return;
        btCollisionObjectArray& objects = m_Bullet->world.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
            if (objects[i]->getBroadphaseHandle())
                m_Bullet->world.refreshBroadphaseProxy(objects[i]);
    }

    void SetGravity(const glm::vec3& g) {
        gravity = g;
        if (!m_Bullet)
            return;
        m_Bullet->world.setGravity(ToBt(g));
        for (BodyRec* b : m_BodyOrder)
            if (b->body && b->inWorld && b->gravity && !b->kinematic)
                b->body->setGravity(ToBt(g));
    }

    // Applies kinematic, gravity and mass to a body that exists: out of the world, new flags and
    // mass, back in with its group and mask.
    void ApplyBodyState(BodyRec& rec) {
        Rigidbody* rb = rec.rigidbody;
        rec.kinematic = rb->m_IsKinematic;
        rec.gravity = rb->m_UseGravity;
        rec.mass = std::isfinite(rb->m_Mass) && rb->m_Mass > 0 ? rb->m_Mass : 1.0f;
        if (!rec.body)
            return;
        btRigidBody& body = *rec.body;
        bool wasIn = rec.inWorld;
        if (wasIn)
            m_Bullet->world.removeRigidBody(&body);
        int flags = body.getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (rec.kinematic) {
            body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(0, btVector3(0, 0, 0));
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setInterpolationWorldTransform(body.getWorldTransform());
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            body.setCollisionFlags(flags);
            btVector3 inertia(0, 0, 0);
            if (rec.solids.empty())
                inertia = btVector3(0.1f, 0.1f, 0.1f) * rec.mass;
            else
                body.getCollisionShape()->calculateLocalInertia(rec.mass, inertia);
            body.setMassProps(rec.mass, inertia);
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
        body.updateInertiaTensor();
        if (rec.gravity)
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        else
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        if (wasIn)
            AddBody(rec);
        body.setGravity(rec.gravity && !rec.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    }

    // Brings the Bullet world up to date with the components; forStep when a step follows at
    // once (see Sync in the source).
    void Sync(bool forStep = false);
    static void PlaceBody(BodyRec& rec);
    // A query's sync when transforms moved and nothing else changed; false when it is not enough
    // (the whole sync must run).
    bool SyncTouched();
    void Step();
    void Query(const glm::vec3& center, float radius, int mask, QueryTriggerInteraction triggers,
               std::vector<Collider*>& out);
    // The colliders touching the sphere, each once in creation order, into the hit list (false,
    // logged, for a bad sphere); then those a query of the mask and trigger handling keeps.
    bool Gather(const glm::vec3& center, float radius);
    void Filter(int mask, QueryTriggerInteraction triggers, std::vector<Collider*>& out) const;
    void ClearHits() { m_QueryHits.clear(); }

  private:
    PhysicsWorld() {
        PlayerLoop::AddSystem(PlayerLoopSlot::FixedStep, BindStatic<&PhysicsWorld::StepSystem>());
    }
    static void StepSystem() { Get().Step(); }

    Bullet& EnsureBullet() {
        if (!m_Bullet) {
            m_Bullet = std::make_unique<Bullet>();
            m_Bullet->filter.matrix = ignoreMatrix;
            m_Bullet->world.getPairCache()->setOverlapFilterCallback(&m_Bullet->filter);
            m_Bullet->world.setGravity(ToBt(gravity));
        }
        return *m_Bullet;
    }

    static int GroupOf(const BodyRec* body) {
        if (!body)
            return kStaticGroup;
        return body->kinematic ? kKinematicGroup : kDynamicGroup;
    }
    static int MaskOf(int group) {
        return group == kStaticGroup      ? kStaticMask
               : group == kKinematicGroup ? kKinematicMask
                                          : kDynamicMask;
    }

    void AddBody(BodyRec& rec) {
        int group = rec.solids.empty() ? 0 : GroupOf(&rec);
        m_Bullet->world.addRigidBody(rec.body.get(), group, group ? MaskOf(group) : 0);
        rec.inWorld = true;
    }
    void RemoveBody(BodyRec& rec) {
        if (rec.body && rec.inWorld && m_Bullet)
            m_Bullet->world.removeRigidBody(rec.body.get());
        rec.inWorld = false;
    }
    void RemoveColliderObject(ColliderRec& rec) {
        if (rec.object && rec.objectInWorld && m_Bullet)
            m_Bullet->world.removeCollisionObject(rec.object.get());
        rec.objectInWorld = false;
    }
    void AddColliderObject(ColliderRec& rec) {
        int group = GroupOf(rec.body);
        m_Bullet->world.addCollisionObject(rec.object.get(), group, MaskOf(group));
        rec.objectInWorld = true;
    }

    void ForgetPairs(const ColliderRec* rec) {
        std::erase_if(m_Previous, [rec](const auto& entry) {
            return entry.second.a == rec || entry.second.b == rec;
        });
    }

    bool WantBody(BodyRec& rec);
    bool WantCollider(ColliderRec& rec, BodyRec*& body);
    void BuildShape(ColliderRec& rec, const ShapeKey& key);
    void RebuildCompound(BodyRec& rec);
    void Report(std::string& slot, const std::string& problem, const Object* context) {
        if (slot == problem)
            return;
        slot = problem;
        if (!problem.empty())
            Log::Error(problem, context);
    }
    void Dispatch(const PairMap& current);

    std::unique_ptr<Bullet> m_Bullet;
    uint64_t m_NextSeq = 0;
    std::unordered_map<Collider*, std::unique_ptr<ColliderRec>> m_Colliders;
    std::vector<ColliderRec*> m_ColliderOrder;  // registration order
    // The record of each registered collider or body by its component, so that the components of
    // an object are told apart without a type test each.
    std::unordered_map<const Component*, std::pair<ColliderRec*, BodyRec*>> m_ByComponent;
    std::unordered_map<Rigidbody*, std::unique_ptr<BodyRec>> m_Bodies;
    std::vector<BodyRec*> m_BodyOrder;
    std::vector<std::unique_ptr<btCollisionShape>> m_Graveyard;  // freed once re-added
    PairMap m_Previous;
    int m_Dispatching = 0;
    uint64_t m_SyncedAt = 0;        // g_SceneChanges when the last sync began
    uint64_t m_TouchesAtSync = 0;   // detail::g_Touched.touches then
    uint64_t m_ActivityAtSync = 0;  // detail::g_ActivityChanges then
    uint64_t m_TouchedSerial = 0;   // counts the touched syncs
    // Scratch of SyncTouched, kept for their capacity.
    std::vector<SceneObject*> m_TouchedObjects;
    std::vector<BodyRec*> m_TouchedBodies;
    std::vector<ColliderRec*> m_TouchedColliders;
    struct TouchedPose {
        glm::vec3 pose, scale, relPos;
        glm::quat rot, relRot;
    };
    std::vector<TouchedPose> m_TouchedPoses;  // of the touched colliders
    std::vector<ColliderRec*> m_QueryHits;    // scratch of Query, kept to spare allocations
};

}  // namespace engine::detail
