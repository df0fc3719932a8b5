/*
 * Gives objects their ids, manages the control blocks that weak handles share, and redirects
 * handles after objects are copied. A block is made on first request and freed by whichever ends
 * last, the object or its handles. During a RefRemapScope, new handles register their slots in a
 * thread-local recorder, and Remap then rewrites those slots.
 */
#include "engine/core/object.h"

#include <unordered_set>

namespace engine {
namespace {
int g_NextInstanceId = 0;
}

void detail::FreeControl(ObjectControl* control) noexcept {
    delete control;
}

Object::Object() : m_InstanceId(++g_NextInstanceId) {}
Object::Object(std::string name) : m_Name(std::move(name)), m_InstanceId(++g_NextInstanceId) {}
// m_Control starts null, since the copy must not share the original's block.
Object::Object(const Object& other)
    : m_Name(other.m_Name), m_InstanceId(++g_NextInstanceId), m_HideFlags(other.m_HideFlags) {}

Object::~Object() {
    if (m_Control) {
        m_Control->object = nullptr;
        m_Control->destroyed = true;
        // With handles left, the last Ref::Drop frees the block, since object is now null.
        if (m_Control->refs == 0)
            delete m_Control;
    }
}

std::string Object::ToString() const {
    return Name() + " (" + GetType().full_name + ")";
}

detail::ObjectControl* Object::Control() const {
    if (!m_Control) {
        m_Control = new detail::ObjectControl;
        m_Control->object = const_cast<Object*>(this);
        // A handle first made after MarkDestroyed must read as absent too.
        m_Control->destroyed = m_Destroyed;
    }
    return m_Control;
}

void Object::MarkDestroyed() {
    m_Destroyed = true;
    detail::NoteSceneChange();
    if (m_Control)
        m_Control->destroyed = true;
}

namespace detail {
class RefRecorder {
  public:
    std::unordered_set<ObjectControl**> slots;
};

void RecordRef(ObjectControl** slot) {
    t_RefRecorder->slots.insert(slot);
}
void ForgetRef(ObjectControl** slot) {
    t_RefRecorder->slots.erase(slot);
}
}  // namespace detail

RefRemapScope::RefRemapScope()
    : m_Recorder(new detail::RefRecorder), m_Outer(detail::t_RefRecorder) {
    detail::t_RefRecorder = m_Recorder;
}

RefRemapScope::~RefRemapScope() {
    // False after Remap, which has already restored the outer recorder.
    if (detail::t_RefRecorder == m_Recorder)
        detail::t_RefRecorder = m_Outer;
    delete m_Recorder;
}

void RefRemapScope::Remap(const std::function<Object*(const Object*)>& copyOf) {
    // Recording stops first, since handles made by copyOf would otherwise alter the set being
    // walked.
    detail::t_RefRecorder = m_Outer;
    for (detail::ObjectControl** slot : m_Recorder->slots) {
        detail::ObjectControl* control = *slot;
        if (control == nullptr || control->object == nullptr)
            continue;
        Object* copy = copyOf(control->object);
        if (copy == nullptr)
            continue;
        detail::ObjectControl* target = copy->Control();
        if (target == control)
            continue;
        // Moves one count by hand: from 3 and 0, the original ends at 2 and the copy at 1.
        ++target->refs;
        // The original is alive (it is being copied), so its control block stays.
        --control->refs;
        *slot = target;
    }
    m_Recorder->slots.clear();
}

}  // namespace engine
