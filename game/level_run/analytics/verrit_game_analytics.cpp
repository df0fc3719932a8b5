/*
 * Turns the level start, success and lose events into reports for an attribution service and an
 * analytics service, with a log line for each. While the component is enabled, a raised event
 * reaches its handler, which names the current level from the infinite level list and passes that
 * name to the matching reporting method. The purchase, shop and restart methods are not subscribed
 * to an event here; they report when called directly.
 */
#include "game/level_run/analytics/verrit_game_analytics.h"

#include <cstdlib>
#include <optional>

#include <fmt/format.h>

#include "engine/analytics/report_clients.h"
#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/text.h"

namespace {

void Report(const std::string& token) {
    engine::ReportingServices::Attribution().TrackEvent(engine::AttributionEvent(token));
}

}  // namespace

std::string VerritGameAnalytics::LevelName(int infiniteLevelNumber) {
    // The numeric format "000": the sign, then the magnitude with at least three digits.
    const long long value = infiniteLevelNumber;
    // Widening to long long first lets even the lowest int have a magnitude that fits. The sign
    // stays outside the padding: 7 gives "007", 1234 stays "1234" and -5 gives "-005", where
    // padding -5 directly would give "-05".
    const std::string digits = fmt::format("{:03}", std::llabs(value));
    return value < 0 ? "-" + digits : digits;
}

void VerritGameAnalytics::Start() {
    engine::ReportingServices::Analytics().Initialize();
}

void VerritGameAnalytics::OnEnable() {
    ComponentSingleton::OnEnable();
    // An unset event is simply not listened to.
    if (auto* event = m_OnLevelStartEvent.Get())
        event->AddEvent(engine::Bind<&VerritGameAnalytics::StartLevel>(this));
    if (auto* event = m_OnLevelSuccessEvent.Get())
        event->AddEvent(engine::Bind<&VerritGameAnalytics::SucceedLevel>(this));
    if (auto* event = m_OnLevelLoseEvent.Get())
        event->AddEvent(engine::Bind<&VerritGameAnalytics::FailLevel>(this));
}

// Each removal rebuilds the same method and object pair that OnEnable added, so a handler added
// there needs its counterpart here.
void VerritGameAnalytics::OnDisable() {
    ComponentSingleton::OnDisable();
    if (auto* event = m_OnLevelStartEvent.Get())
        event->RemoveEvent(engine::Bind<&VerritGameAnalytics::StartLevel>(this));
    if (auto* event = m_OnLevelSuccessEvent.Get())
        event->RemoveEvent(engine::Bind<&VerritGameAnalytics::SucceedLevel>(this));
    if (auto* event = m_OnLevelLoseEvent.Get())
        event->RemoveEvent(engine::Bind<&VerritGameAnalytics::FailLevel>(this));
}

// The number is read when an event arrives, not remembered from the level's start, so a list that
// has moved on before the success handler runs yields the next level's name.
std::optional<std::string> VerritGameAnalytics::CurrentLevelName() const {
    const auto* levels = m_InfiniteLevelList.Get();
    if (levels == nullptr)
        return std::nullopt;
    return LevelName(levels->InfiniteLevelNumber());
}

// Without the list a level cannot be named; its events then go unreported, as if not listened
// to, and nothing fails.
void VerritGameAnalytics::StartLevel() {
    if (const auto name = CurrentLevelName())
        OnStartLevel(*name);
}

void VerritGameAnalytics::SucceedLevel() {
    if (const auto name = CurrentLevelName())
        OnLevelSuccessFinished(*name);
}

void VerritGameAnalytics::FailLevel() {
    if (const auto name = CurrentLevelName())
        OnLevelFailedFinished(*name);
}

// Attribution gets the status and name in one token, such as "Start 007", while analytics gets the
// status as an enum and the bare "007".
void VerritGameAnalytics::OnStartLevel(const std::string& levelName) {
    Report("Start " + levelName);
    engine::ReportingServices::Analytics().AddProgressionEvent(engine::ProgressionStatus::Start,
                                                               levelName);
    engine::Log::Info("[VerritGameAnalytics] OnStartLevel : " + levelName);
}

void VerritGameAnalytics::OnLevelSuccessFinished(const std::string& levelName) {
    Report("Complete " + levelName);
    engine::ReportingServices::Analytics().AddProgressionEvent(engine::ProgressionStatus::Complete,
                                                               levelName);
    engine::Log::Info("[VerritGameAnalytics] OnLevelSuccessFinished : " + levelName);
}

void VerritGameAnalytics::OnLevelFailedFinished(const std::string& levelName) {
    Report("Failed " + levelName);
    engine::ReportingServices::Analytics().AddProgressionEvent(engine::ProgressionStatus::Fail,
                                                               levelName);
    engine::Log::Info("[VerritGameAnalytics] OnLevelFailedFinished : " + levelName);
}

// Goes to analytics alone, with no attribution event or log line; only the item key varies.
void VerritGameAnalytics::OnDoPurchase(const std::string& itemKey) {
    engine::ReportingServices::Analytics().AddBusinessEvent("Coin", 0, "Weapon", itemKey, "-");
}

void VerritGameAnalytics::OnOpenShop() {
    Report("OpenShop");
    engine::ReportingServices::Analytics().AddDesignEvent("OpenShop");
    engine::Log::Info("[VerritGameAnalytics] OnOpenShop ");
}

// The id comes from the caller and skips LevelName's padding. Attribution carries it inside the
// token, whereas analytics keeps one fixed event name and takes the id as its value.
void VerritGameAnalytics::OnRestart(float levelId) {
    const std::string text = engine::ToText(levelId);
    Report("Restart " + text);
    engine::ReportingServices::Analytics().AddDesignEvent("RestartLevel", levelId);
    engine::Log::Info("[VerritGameAnalytics] OnRestart: " + text);
}
