#pragma once
// The placement of a scene object: local position, rotation and scale relative to its parent,
// and its children in sibling order. Every scene object has exactly one, made with it.
// Conventions: y is up, z is forward, x is right.
#include <cstdint>
#include <cstring>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"

namespace engine {

class Transform;

namespace detail {
// The transforms whose local pose or parent changed since a mirroring system (the physics world)
// last took the list, each listed once, so that it can bring only those up to date when nothing
// else changed. Past kCapacity entries only the overflow is kept (the mirror then walks all).
struct TouchedTransforms {
    static constexpr size_t kCapacity = 32;
    std::vector<Transform*> list;
    bool overflow = false;
    uint64_t epoch = 1;    // a transform listed in this epoch is not listed again
    uint64_t touches = 0;  // every change counted, listed or not
    // Starts a new list; what the old one held was taken.
    void Take() {
        list.clear();
        overflow = false;
        ++epoch;
    }
};
inline TouchedTransforms g_Touched;
}  // namespace detail

class Transform final : public Component {
  public:
    const glm::vec3& LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(const glm::vec3& position) {
        if (!SameBits(position, m_LocalPosition)) {
            m_LocalPosition = position;
            Touch();
        }
    }
    const glm::quat& LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const glm::quat& rotation) {
        if (!SameBits(rotation, m_LocalRotation)) {
            m_LocalRotation = rotation;
            Touch();
        }
    }
    const glm::vec3& LocalScale() const { return m_LocalScale; }
    void SetLocalScale(const glm::vec3& scale) {
        if (!SameBits(scale, m_LocalScale)) {
            m_LocalScale = scale;
            Touch();
        }
    }

    // The scene change count (detail::g_SceneChanges) at the last change of this transform's
    // local pose or parent, and the latest of those along its chain of parents: the world pose
    // is the same as at a moment when the count was N as long as PoseChangedAt() <= N. Setting a
    // value equal to the current one, to the bit, is no change.
    uint64_t ChangedAt() const { return m_ChangedAt; }
    uint64_t PoseChangedAt() const {
        uint64_t latest = m_ChangedAt;
        for (const Transform* t = m_Parent; t != nullptr; t = t->m_Parent)
            latest = t->m_ChangedAt > latest ? t->m_ChangedAt : latest;
        return latest;
    }

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& position);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& rotation);
    // The world scale as far as a vector can hold it (exact without rotated, skewed parents).
    glm::vec3 LossyScale() const;
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;

    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& point) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
    // Rotation only.
    glm::vec3 TransformDirection(const glm::vec3& direction) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& direction) const;
    // Rotation and scale.
    glm::vec3 TransformVector(const glm::vec3& vector) const;

    Transform* Parent() const { return m_Parent; }
    // Re-parents (null: to the root of the scene). With worldPositionStays the world pose is
    // kept, else the local one. A parent inside this transform's own subtree is refused with an
    // error in the log. The object moves to the parent's scene, and its activation follows.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root() const;
    bool IsChildOf(const Transform* ancestor) const;

    int ChildCount() const { return static_cast<int>(m_Children.size()); }
    // Throws ArgumentOutOfRangeException for a bad index.
    Transform* GetChild(int index) const;
    // The position among the parent's children, or among the scene's root objects.
    int GetSiblingIndex() const;
    // Clamped into the valid range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

  private:
    friend class SceneObject;
    friend class detail::World;
    Transform() = default;
    std::vector<Transform*>& SiblingList() const;
    void Touch() {
        m_ChangedAt = detail::NoteSceneChange();
        detail::TouchedTransforms& touched = detail::g_Touched;
        ++touched.touches;
        if (m_TouchedEpoch != touched.epoch) {
            m_TouchedEpoch = touched.epoch;
            if (touched.list.size() < detail::TouchedTransforms::kCapacity)
                touched.list.push_back(this);
            else
                touched.overflow = true;
        }
    }
    // Equal to the bit (so -0 replaces 0, and a NaN the same NaN is no change).
    template <class V>
    static bool SameBits(const V& a, const V& b) {
        return std::memcmp(&a, &b, sizeof(V)) == 0;
    }

    glm::vec3 m_LocalPosition{0.0f};
    glm::quat m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_LocalScale{1.0f};
    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    uint64_t m_ChangedAt = 0;
    uint64_t m_TouchedEpoch = 0;  // the epoch of detail::g_Touched it was last listed in
};

}  // namespace engine
