/*
 * Describes a delegate's bound object and raises the error for a call that cannot run.
 */
#include "engine/core/delegate.h"

namespace engine {

std::string AnyDelegate::TargetText() const {
    if (m_Owner.IsAssigned())
        return ToText(m_Owner.GetObject());
    // Callable sets no text function, so its delegates read as null here.
    if (m_Target != nullptr && m_TargetText != nullptr)
        return m_TargetText(m_Target);
    return std::string(kNullText);
}

// CheckCallable has already failed, so a set method means a destroyed owner.
void AnyDelegate::ThrowUnusable() const {
    if (m_Method == nullptr)
        throw NullReferenceException();
    throw MissingReferenceException("The object of type '" +
                                    (m_TargetType ? m_TargetType->name : std::string("Object")) +
                                    "' has been destroyed but you are still trying to access it.");
}

}  // namespace engine
