#pragma once
// Reports the player's progress to the analytics and attribution services: level start, success
// and failure from the shared level events, named by the endless level number, and the shop,
// purchase and restart reports that authored controls may call. Within each report the
// attribution event goes first, then the analytics event, then the log line.
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "framework/foundation/singletons/component_singleton.h"
#include "framework/world/asset_events/asset_event.h"
#include "framework/world/levels/infinite_level_list.h"

class VerritGameAnalytics
    : public Kelm::Framework::Singletons::ComponentSingleton<VerritGameAnalytics> {
  public:
    engine::Ref<Kelm::Framework::AssetEvents::AssetEvent<>> m_OnLevelStartEvent;
    engine::Ref<Kelm::Framework::AssetEvents::AssetEvent<>> m_OnLevelSuccessEvent;
    engine::Ref<Kelm::Framework::AssetEvents::AssetEvent<>> m_OnLevelLoseEvent;
    engine::Ref<Kelm::Framework::LevelManaging::InfiniteLevelList> m_InfiniteLevelList;

    void OnStartLevel(const std::string& levelName);
    void OnLevelSuccessFinished(const std::string& levelName);
    void OnLevelFailedFinished(const std::string& levelName);
    void OnDoPurchase(const std::string& itemKey);
    void OnOpenShop();
    void OnRestart(float levelId);

    // The endless level number written with at least three digits: 7 -> "007", 1234 -> "1234".
    static std::string LevelName(int infiniteLevelNumber);

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    // The level events' handlers: they name the level from the endless list.
    void StartLevel();
    void SucceedLevel();
    void FailLevel();
    // None while the endless list is unset.
    std::optional<std::string> CurrentLevelName() const;
};
