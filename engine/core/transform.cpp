/*
 * Derives world placement from local values by walking up the parents on every call; no world
 * matrix is cached, so a change to an ancestor shows in the next read. World setters convert into
 * the parent's space and go through the local setters, which record a change only when the bits
 * differ. Re-parenting combines both: it saves the world pose, moves the transform between child
 * or root lists, restores the pose if asked and then reports a change of activation. The sibling
 * methods reorder those same lists in place.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/internal/world.h"

namespace engine {

using detail::World;

glm::mat4 Transform::LocalToWorldMatrix() const {
    // Applied right to left: scale, then rotation, then translation, and after that the parent's
    // matrix. Another order would let the scale or rotation distort the local position.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), m_LocalPosition) *
                      glm::mat4_cast(m_LocalRotation) * glm::scale(glm::mat4(1.0f), m_LocalScale);
    return m_Parent ? m_Parent->LocalToWorldMatrix() * local : local;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    // Inverts the whole chain at once, which needs a non-zero scale on every axis along it, since
    // a zero makes the matrix singular.
    return glm::inverse(LocalToWorldMatrix());
}

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& direction) const {
    return Rotation() * direction;
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& direction) const {
    return glm::inverse(Rotation()) * direction;
}

glm::vec3 Transform::TransformVector(const glm::vec3& vector) const {
    // w = 0 drops the translation; points use w = 1 to receive it.
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(vector, 0.0f));
}

glm::vec3 Transform::Position() const {
    // The own rotation and scale don't affect the own position, so only the parent's matrix is
    // applied.
    return m_Parent ? m_Parent->TransformPoint(m_LocalPosition) : m_LocalPosition;
}

void Transform::SetPosition(const glm::vec3& position) {
    SetLocalPosition(m_Parent ? m_Parent->InverseTransformPoint(position) : position);
}

glm::quat Transform::Rotation() const {
    return m_Parent ? m_Parent->Rotation() * m_LocalRotation : m_LocalRotation;
}

void Transform::SetRotation(const glm::quat& rotation) {
    // Solves parent * local = world for local, so the inverse must stand on the left; quaternion
    // products do not commute.
    SetLocalRotation(m_Parent ? glm::inverse(m_Parent->Rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

glm::vec3 Transform::LossyScale() const {
    // Multiplies axis by axis and ignores rotations between the levels: scales of 2 and 3 on x
    // give 6.
    return m_Parent ? m_Parent->LossyScale() * m_LocalScale : m_LocalScale;
}

glm::vec3 Transform::Forward() const {
    return Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
}
glm::vec3 Transform::Right() const {
    return Rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
}
glm::vec3 Transform::Up() const {
    return Rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
}

Transform* Transform::Root() const {
    const Transform* t = this;
    while (t->m_Parent)
        t = t->m_Parent;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // The walk starts at this transform, so it counts as its own child. SetParent relies on that
    // to refuse an object as its own parent; a null ancestor gives false.
    for (const Transform* t = this; t != nullptr; t = t->m_Parent)
        if (t == ancestor)
            return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_Parent)
        return;
    SceneObject* object = GetSceneObject();
    if (parent != nullptr && parent->IsChildOf(this)) {
        Log::Error("An object cannot become a child of itself or of one of its descendants.",
                   object);
        return;
    }
    // Activation and the world pose both depend on the parents, so they are read before the
    // hierarchy changes.
    const bool wasActive = object->ActiveInHierarchy();
    detail::NoteActivityChange();
    const glm::vec3 position = Position();
    const glm::quat rotation = Rotation();
    const glm::vec3 scale = LossyScale();

    World& world = World::Get();
    World::DetachTransform(this);
    detail::SceneData* scene = parent ? parent->GetSceneObject()->m_Scene : object->m_Scene;
    m_Parent = parent;
    // Needed even if the local values stay the same, because a new parent can change the world
    // pose. Descendants need no mark of their own: PoseChangedAt looks up through their parents.
    Touch();
    if (parent)
        parent->m_Children.push_back(this);
    else
        scene->roots.push_back(this);
    if (scene != object->m_Scene)
        world.SetObjectScene(object, scene);

    if (worldPositionStays) {
        SetPositionAndRotation(position, rotation);
        // Local scale is world scale divided by the parent's: 6 under a parent of 2 becomes 3.
        // Where the parent's axis is 0 no quotient exists, so the world value is stored as it is.
        glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        for (int axis = 0; axis < 3; ++axis)
            m_LocalScale[axis] =
                parentScale[axis] != 0.0f ? scale[axis] / parentScale[axis] : scale[axis];
    }

    // Compared last, so that the world's handlers run with the new parent and pose in place.
    const bool nowActive = object->ActiveInHierarchy();
    if (wasActive != nowActive) {
        if (nowActive)
            world.OnBecameActive(object);
        else
            world.OnBecameInactive(object);
    }
}

Transform* Transform::GetChild(int index) const {
    // The negative check must come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (index < 0 || index >= ChildCount())
        throw ArgumentOutOfRangeException("index", "Transform child out of bounds.");
    return m_Children[static_cast<size_t>(index)];
}

// Returns the live list rather than a copy, so edits through it change the actual order. A root
// transform needs its object to have a scene.
std::vector<Transform*>& Transform::SiblingList() const {
    return m_Parent ? m_Parent->m_Children : GetSceneObject()->m_Scene->roots;
}

int Transform::GetSiblingIndex() const {
    const auto& siblings = SiblingList();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    // A transform missing from its list also reports 0, so 0 alone does not prove it is first.
    return it == siblings.end() ? 0 : static_cast<int>(it - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& siblings = SiblingList();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end())
        return;
    siblings.erase(it);
    // Clamped after the erase, against the shortened list, so the insert position is valid. The
    // index is the final place: moving A to 2 in A B C D gives B C A D.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // The size is one past the last index; SetSiblingIndex clamps it once this entry is removed.
    SetSiblingIndex(static_cast<int>(SiblingList().size()));
}

}  // namespace engine
