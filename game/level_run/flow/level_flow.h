#pragma once
// The level's outcome: the player put on the combat controller's side at the level start, the
// boss fight recognised and reported, and the fight won after the end zone reported as the won
// level.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/world/asset_events/asset_event.h"
#include "framework/world/zones/zone_events.h"
#include "game/characters/combat/combat_controller.h"
#include "game/characters/core/character_link.h"

namespace Kelm::Quillmarch::LevelFlow {

class CombatPlayerAssigner : public engine::Behaviour {
  public:
    engine::Ref<CharacterControlling::CombatControllerAsset> m_CombatController;
    engine::Ref<CharacterControlling::CharacterAsset> m_Player;
    engine::Ref<Framework::AssetEvents::AssetEvent<>> m_OnLevelStart;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void AssignPlayer();
};

class BossFightNotifier : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    engine::Ref<CharacterControlling::CombatControllerAsset> m_CombatController;
    engine::Ref<CharacterControlling::CharacterFaction> m_PlayerFaction;
    engine::Ref<CharacterControlling::CharacterAsset> m_Boss;

    using Listener = engine::Delegate<void()>;
    // The start event's accessors keep their authored name.
    void AddOnBossFightStat(const Listener& l) { m_OnBossFightStart.AddListener(l); }
    void RemoveOnBossFightStat(const Listener& l) { m_OnBossFightStart.RemoveListener(l); }
    void AddOnBossFightEnd(const Listener& l) { m_OnBossFightEnd.AddListener(l); }
    void RemoveOnBossFightEnd(const Listener& l) { m_OnBossFightEnd.RemoveListener(l); }
    void AddOnBossFightWin(const Listener& l) { m_OnBossFightWin.AddListener(l); }
    void RemoveOnBossFightWin(const Listener& l) { m_OnBossFightWin.RemoveListener(l); }
    void AddOnBossFightLose(const Listener& l) { m_OnBossFightLose.AddListener(l); }
    void RemoveOnBossFightLose(const Listener& l) { m_OnBossFightLose.RemoveListener(l); }

    bool IsNotifying() const { return *m_IsNotifying; }

    // Arms the notifier for the next fight start; ignored while armed. Throws
    // NullReferenceException, and stays disarmed, when the controller link has no controller.
    void WaitForFightStart();

    // [0] start, [1] end, [2] win, [3] lose.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    // [0] WaitForFightStart.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  protected:
    void OnDisable() override;

  private:
    // The linked controller; throws when there is none.
    CharacterControlling::CombatController& Controller() const;
    void OnFightStart();
    void OnFightEnd(const CharacterControlling::CharacterList& winners);

    engine::Transient<bool> m_IsNotifying;
    Framework::GenericEventSystem::CustomEvent<> m_OnBossFightStart;
    Framework::GenericEventSystem::CustomEvent<> m_OnBossFightEnd;
    Framework::GenericEventSystem::CustomEvent<> m_OnBossFightWin;
    Framework::GenericEventSystem::CustomEvent<> m_OnBossFightLose;
};

class LevelWinNotifier : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    engine::Ref<Framework::ZoneManaging::ZoneTriggerTagEvent> m_EndZone;
    engine::Ref<Framework::AssetEvents::AssetEvent<>> m_OnFightWin;
    engine::Ref<Framework::AssetEvents::AssetEvent<>> m_OnFightLose;

    Framework::GenericEventSystem::CustomEvent<> OnNotifyLevelWin;

    // Waiting for the result of a fight after the end zone was entered.
    bool IsWaiting() const { return *m_IsWaiting; }

    // [0] OnNotifyLevelWin.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnEnterEndZone(engine::Transform* transform);
    void OnWin();
    void OnLose();
    void StopWaiting();

    // One wait at a time: entering the zone again while waiting adds no second pair of
    // listeners, so one won fight is one won level.
    engine::Transient<bool> m_IsWaiting;
};

}  // namespace Kelm::Quillmarch::LevelFlow
