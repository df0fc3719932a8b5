/*
 * Forwards transform and name to the owning scene object; an unattached component has a null
 * transform and uses the name stored in Object.
 */
#include "engine/core/component.h"

#include "engine/core/scene_object.h"

namespace engine {

Transform* Component::GetTransform() const {
    return m_SceneObject ? m_SceneObject->GetTransform() : nullptr;
}

const std::string& Component::Name() const {
    return m_SceneObject ? m_SceneObject->Name() : Object::Name();
}

void Component::SetName(std::string name) {
    if (m_SceneObject)
        m_SceneObject->SetName(std::move(name));
    else
        Object::SetName(std::move(name));
}

}  // namespace engine
