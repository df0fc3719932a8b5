#include "game/level_run/flow/level_flow.h"

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::LevelFlow {

using CharacterControlling::Character;
using CharacterControlling::CharacterList;
using CharacterControlling::CombatController;
using Framework::GenericEventSystem::ActionList;
using Framework::GenericEventSystem::EventList;

void CombatPlayerAssigner::OnEnable() {
    if (auto* event = m_OnLevelStart.Get())
        event->AddEvent(engine::Bind<&CombatPlayerAssigner::AssignPlayer>(this));
}

void CombatPlayerAssigner::OnDisable() {
    if (auto* event = m_OnLevelStart.Get())
        event->RemoveEvent(engine::Bind<&CombatPlayerAssigner::AssignPlayer>(this));
}

void CombatPlayerAssigner::AssignPlayer() {
    m_CombatController->AddCharacter(m_Player->GetCharacter());
}

CombatController& BossFightNotifier::Controller() const {
    // The link's own failures (unset, destroyed) come from the handle; a link without a live
    // controller is a failure too, reported to whoever called instead of a null dereference.
    CombatController* controller = m_CombatController->LinkedObject();
    if (controller == nullptr)
        throw engine::NullReferenceException(
            "BossFightNotifier: m_CombatController links no combat controller.");
    return *controller;
}

void BossFightNotifier::WaitForFightStart() {
    if (*m_IsNotifying)
        return;
    // Armed only once it listens, so a failed arming can be tried again.
    Controller().OnStartFight.AddListener(engine::Bind<&BossFightNotifier::OnFightStart>(this));
    m_IsNotifying = true;
}

void BossFightNotifier::OnFightStart() {
    CombatController& controller = Controller();
    controller.OnStartFight.RemoveListener(engine::Bind<&BossFightNotifier::OnFightStart>(this));
    // One arming looks at one fight start; disarmed before the boss is read, so that a failure
    // there leaves the notifier ready to be armed again.
    m_IsNotifying = false;
    // Only the boss's live character makes the boss fight: with no boss linked, a destroyed
    // first opponent would otherwise match it as null against null.
    const Character* boss = m_Boss->GetCharacter();
    const auto& opponents = controller.Opponents();
    if (boss == nullptr || opponents.empty() || opponents.front().Get() != boss)
        return;
    m_IsNotifying = true;
    controller.OnEndFight.AddListener(engine::Bind<&BossFightNotifier::OnFightEnd>(this));
    m_OnBossFightStart.Invoke();
}

void BossFightNotifier::OnFightEnd(const CharacterList& winners) {
    Controller().OnEndFight.RemoveListener(engine::Bind<&BossFightNotifier::OnFightEnd>(this));
    m_IsNotifying = false;
    if (!winners.empty() && winners.front()->Faction() == m_PlayerFaction.Get())
        m_OnBossFightWin.Invoke();
    else
        m_OnBossFightLose.Invoke();
    m_OnBossFightEnd.Invoke();
}

void BossFightNotifier::OnDisable() {
    EventableBehaviour::OnDisable();
    if (!*m_IsNotifying || !m_CombatController)
        return;
    // The notifier stays armed: later arming calls are ignored.
    if (CombatController* controller = m_CombatController->LinkedObject()) {
        // The flag does not tell whether the start or the end is awaited, so both listeners are
        // removed.
        controller->OnStartFight.RemoveListener(
            engine::Bind<&BossFightNotifier::OnFightStart>(this));
        controller->OnEndFight.RemoveListener(engine::Bind<&BossFightNotifier::OnFightEnd>(this));
    }
}

void BossFightNotifier::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&m_OnBossFightStart);
    list.Add(&m_OnBossFightEnd);
    list.Add(&m_OnBossFightWin);
    list.Add(&m_OnBossFightLose);
}

void BossFightNotifier::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&BossFightNotifier::WaitForFightStart>(this));
}

void LevelWinNotifier::OnEnable() {
    m_EndZone->OnTargetTagEnterTrigger.AddListener(
        engine::Bind<&LevelWinNotifier::OnEnterEndZone>(this));
}

void LevelWinNotifier::OnDisable() {
    EventableBehaviour::OnDisable();
    if (auto* zone = m_EndZone.Get())
        zone->OnTargetTagEnterTrigger.RemoveListener(
            engine::Bind<&LevelWinNotifier::OnEnterEndZone>(this));
    // Disabling drops a wait in progress; the zone has to be entered again afterwards.
    StopWaiting();
}

void LevelWinNotifier::OnEnterEndZone(engine::Transform* /*transform*/) {
    if (*m_IsWaiting)
        return;
    m_IsWaiting = true;
    m_OnFightWin->AddEvent(engine::Bind<&LevelWinNotifier::OnWin>(this));
    m_OnFightLose->AddEvent(engine::Bind<&LevelWinNotifier::OnLose>(this));
}

void LevelWinNotifier::StopWaiting() {
    if (!*m_IsWaiting)
        return;
    m_IsWaiting = false;
    if (auto* win = m_OnFightWin.Get())
        win->RemoveEvent(engine::Bind<&LevelWinNotifier::OnWin>(this));
    if (auto* lose = m_OnFightLose.Get())
        lose->RemoveEvent(engine::Bind<&LevelWinNotifier::OnLose>(this));
}

void LevelWinNotifier::OnWin() {
    // The wait ends before the event is raised, so a listener that leads to a new zone entry can
    // start another.
    StopWaiting();
    OnNotifyLevelWin.Invoke();
}

void LevelWinNotifier::OnLose() {
    // A lost fight raises nothing, and a later win counts only after the zone is entered again.
    StopWaiting();
}

void LevelWinNotifier::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&OnNotifyLevelWin);
}

}  // namespace Kelm::Quillmarch::LevelFlow
