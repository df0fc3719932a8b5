/*
 * Numbers objects from 1 up and lends each a control block, made on first request, which the
 * destructor frees only when no handle still counts on it.
 */
#include "engine/object.h"

namespace engine {
namespace {
int g_NextInstanceId = 0;
}

void detail::FreeControl(ObjectControl* control) noexcept {
    delete control;
}

Object::Object() : m_InstanceId(++g_NextInstanceId) {}
Object::Object(std::string name) : m_Name(std::move(name)), m_InstanceId(++g_NextInstanceId) {}

Object::~Object() {
    if (m_Control) {
        // With object null, the last handle to drop knows it must free the block.
        m_Control->object = nullptr;
        m_Control->destroyed = true;
        if (m_Control->refs == 0)
            delete m_Control;
    }
}

std::string Object::ToString() const {
    return m_Name + " (" + GetType().full_name + ")";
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
    if (m_Control)
        m_Control->destroyed = true;
}

}  // namespace engine
