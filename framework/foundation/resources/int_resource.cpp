/*
 * Connects the integer, float and boolean resources to the engine's preferences. Initialize
 * publishes the value of the authored holder, Save writes the current value under the key and
 * commits it, and Load passes a stored value through SetValue. Save and Load log a message and
 * stop when the key is empty.
 */
#include "framework/foundation/resources/int_resource.h"

#include "engine/data/preferences.h"

namespace Kelm::Framework::PrimaryResourceSystem {

// ---- IntResource ----

void IntResource::Initialize() {
    StorableResource::Initialize();
    m_Value.Initialize();
    const int value = m_Value.Value();
    // SetValue would raise OnChangeValue by itself and, with auto-save, could replace a stored
    // value with the authored one before Load has read it. The internal setter avoids both, so the
    // event is raised by hand below.
    SetValueInternal(value);
    OnChangeValue.Invoke(value);
}

bool IntResource::IsStored() const {
    return engine::Preferences::HasKey(m_Key.ID());
}

void IntResource::Save() {
    if (m_Key.ID().empty()) {
        LogInvalidKeySaveMessage();
        return;
    }
    engine::Preferences::SetInt(m_Key.ID(), GetValue());
    CommitPreferences();
}

void IntResource::Load() {
    if (m_Key.ID().empty()) {
        LogInvalidKeyLoadMessage();
        return;
    }
    // When no value comes back, the current one stays and no change is raised.
    if (std::optional<std::int32_t> stored = StoredInt(m_Key.ID(), "an integer"))
        SetValue(*stored);
}

// ---- FloatResource ----

void FloatResource::Initialize() {
    StorableResource::Initialize();
    m_Value.Initialize();
    const float value = m_Value.Value();
    SetValueInternal(value);
    OnChangeValue.Invoke(value);
}

bool FloatResource::IsStored() const {
    return engine::Preferences::HasKey(m_Key.ID());
}

void FloatResource::Save() {
    if (m_Key.ID().empty()) {
        LogInvalidKeySaveMessage();
        return;
    }
    engine::Preferences::SetFloat(m_Key.ID(), GetValue());
    CommitPreferences();
}

void FloatResource::Load() {
    if (m_Key.ID().empty()) {
        LogInvalidKeyLoadMessage();
        return;
    }
    if (std::optional<float> stored = StoredFloat(m_Key.ID()))
        SetValue(*stored);
}

// ---- BoolResource ----

void BoolResource::AddActions(GenericEventSystem::ActionList list) {
    // The base actions must be added first, as SetTrue and SetFalse are expected at indices 3 and
    // 4.
    ValueResource::AddActions(list);
    list.Add(engine::Bind<&BoolResource::SetTrue>(this));
    list.Add(engine::Bind<&BoolResource::SetFalse>(this));
}

void BoolResource::Initialize() {
    StorableResource::Initialize();
    m_Value.Initialize();
    const bool value = m_Value.Value();
    SetValueInternal(value);
    OnChangeValue.Invoke(value);
}

bool BoolResource::IsStored() const {
    return engine::Preferences::HasKey(m_Key.ID());
}

void BoolResource::Save() {
    if (m_Key.ID().empty()) {
        LogInvalidKeySaveMessage();
        return;
    }
    engine::Preferences::SetInt(m_Key.ID(), GetValue() ? 1 : 0);
    CommitPreferences();
}

void BoolResource::Load() {
    if (m_Key.ID().empty()) {
        LogInvalidKeyLoadMessage();
        return;
    }
    // A stored 7 loads as true, and the next Save writes 1 in its place.
    if (std::optional<std::int32_t> stored = StoredInt(m_Key.ID(), "an integer (1 or 0)"))
        SetValue(*stored != 0);
}

}  // namespace Kelm::Framework::PrimaryResourceSystem
