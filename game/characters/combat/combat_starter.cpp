/*
 * Starts a fight when an opponent comes near a character. StartChecking hangs the detector on the
 * target character and listens for entries; an entry by a living opponent starts the target combat
 * and then stops the checking, which parks the detector again. Starting and stopping share one
 * validation and one placement method, told apart by a flag.
 */
#include "game/characters/combat/combat_starter.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"

namespace Kelm::Quillmarch::CharacterControlling {

using Framework::GenericEventSystem::ActionList;
using Framework::ZoneManaging::ZoneTag;

// Names the first missing part in the order tested. Stopping needs only the detector and the
// collider, so it still works once the combat or the character is gone.
bool CombatStarter::CanPlaceDetector(bool checking) const {
    const char* missing = nullptr;
    if (!m_CloseDetector)
        missing = "close detector";
    else if (!m_TargetCollider)
        missing = "target collider";
    else if (checking && !m_TargetCombat)
        missing = "target combat";
    else if (checking && (!m_TargetCharacter || m_TargetCharacter->GetCharacter() == nullptr))
        missing = "target character";
    if (missing == nullptr)
        return true;
    engine::Log::Error(fmt::format("{0}: the {1} is missing; checking cannot {2}.",
                                   engine::ToText(this), missing, checking ? "start" : "stop"),
                       this);
    return false;
}

void CombatStarter::StartChecking() {
    if (!CanPlaceDetector(true))
        return;
    m_CloseDetector->OnAnyEnterTrigger.AddListener(
        engine::Bind<&CombatStarter::TryStartFight>(this));
    // The resting parent is the combat's own transform, whatever the detector hung on before.
    m_FirstParent = engine::Ref<engine::Transform>(m_TargetCombat->GetTransform());
    SetTransform(true);
}

void CombatStarter::StopChecking() {
    if (!CanPlaceDetector(false))
        return;
    m_CloseDetector->OnAnyEnterTrigger.RemoveListener(
        engine::Bind<&CombatStarter::TryStartFight>(this));
    SetTransform(false);
}

void CombatStarter::SetTransform(bool checking) {
    engine::Transform* detector = m_CloseDetector->GetTransform();
    m_CloseDetector->GetSceneObject()->SetActive(checking);
    // At rest without a remembered parent (never checked, or the controller is gone) the
    // detector becomes a root.
    engine::Transform* parent =
        checking ? m_TargetCharacter->GetCharacter()->GetTransform() : m_FirstParent.Get().Get();
    // Parent first: the local position and rotation set below are relative to it, and zeroing them
    // centres the detector on the new parent.
    detector->SetParent(parent);
    // At rest the radius is 0 in addition to the object being inactive.
    m_TargetCollider->SetRadius(checking ? m_CloseDistance : 0.0f);
    detector->SetLocalPosition(glm::vec3(0.0f));
    // glm takes w first, so this is the identity rotation.
    detector->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

bool CombatStarter::IsAliveOpponent(engine::Transform* transform) const {
    if (!engine::IsAlive(transform))
        return false;
    auto* character = transform->GetSceneObject()->GetComponent<Character>();
    if (character == nullptr || character->Fighter() == nullptr || character->Fighter()->IsDead())
        return false;
    Character* target = m_TargetCharacter ? m_TargetCharacter->GetCharacter() : nullptr;
    if (target == nullptr)
        return false;
    if (target->Faction() == nullptr) {
        engine::Log::Error(fmt::format("{0}: {1} has no faction, so nobody is its opponent.",
                                       engine::ToText(this), engine::ToText(target)),
                           this);
        return false;
    }
    // The target's faction is the one asked; the entrant's view of the target is not consulted.
    return target->Faction()->IsOpponent(character->Faction());
}

void CombatStarter::TryStartFight(engine::Transform* transform, ZoneTag* /*tag*/) {
    if (!IsAliveOpponent(transform))
        return;
    if (!m_TargetCombat) {
        engine::Log::Error(fmt::format("{0}: the target combat is missing; no fight starts.",
                                       engine::ToText(this)),
                           this);
        return;
    }
    // StartFight does nothing if the fight already runs, but checking stops either way, so one
    // valid entry ends the watch.
    m_TargetCombat->StartFight();
    StopChecking();
}

void CombatStarter::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&CombatStarter::StartChecking>(this));
    list.Add(engine::Bind<&CombatStarter::StopChecking>(this));
}

}  // namespace Kelm::Quillmarch::CharacterControlling
