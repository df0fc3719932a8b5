/*
 * Ties the level start, the boss fight and the end zone to combat results through three separate
 * components driven by event listeners. One adds the player to the combat controller on the start
 * event. Another, once armed by its action, checks the next fight start for the boss and follows
 * that fight to its end. The last starts waiting when the end zone is entered and reports a won
 * level on the next win. The latter two keep a flag so that their listeners are not registered
 * twice.
 */
#include "game/level_run/flow/level_flow.h"

#include "engine/core/delegate.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::LevelFlow {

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

void BossFightNotifier::WaitForFightStart() {
    if (*m_IsNotifying)
        return;
    m_IsNotifying = true;
    m_CombatController->LinkedObject()->OnStartFight.AddListener(
        engine::Bind<&BossFightNotifier::OnFightStart>(this));
}

void BossFightNotifier::OnFightStart() {
    CombatController* controller = m_CombatController->LinkedObject();
    // One arming covers one fight start, whichever fight it turns out to be.
    controller->OnStartFight.RemoveListener(engine::Bind<&BossFightNotifier::OnFightStart>(this));
    const auto& opponents = controller->Opponents();
    // Only the front opponent is compared with the boss; an empty list counts as another fight.
    if (!opponents.empty() && opponents.front().Get() == m_Boss->GetCharacter()) {
        controller->OnEndFight.AddListener(engine::Bind<&BossFightNotifier::OnFightEnd>(this));
        m_OnBossFightStart.Invoke();
    } else {
        // After another fight the notifier is disarmed, and WaitForFightStart has to be called
        // again before a boss fight is noticed.
        m_IsNotifying = false;
    }
}

void BossFightNotifier::OnFightEnd(const CharacterList& winners) {
    m_CombatController->LinkedObject()->OnEndFight.RemoveListener(
        engine::Bind<&BossFightNotifier::OnFightEnd>(this));
    // Cleared before the events are raised, so that a listener can arm the notifier again from
    // inside them.
    m_IsNotifying = false;
    // The first winner's faction decides, and a fight without winners counts as lost. The general
    // end event comes after either result.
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
