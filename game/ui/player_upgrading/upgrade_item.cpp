/*
 * Sells a stat's next level for coins and keeps the row's texts in step with it. Enabling hooks
 * the button to Purchase and the stat level's change event to Refresh, which works out the four
 * texts afresh. Prices stay in double until they are shown or the new balance is stored, so the
 * int range limits what is displayed and not what is compared.
 */
#include "game/ui/player_upgrading/upgrade_item.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "framework/foundation/utilities/number_format.h"
#include "game/ui/screens/game_screens.h"

namespace Kelm::Quillmarch::UI::PlayerUpgrading {

namespace {

constexpr double kIntMin = std::numeric_limits<int>::min();
constexpr double kIntMax = std::numeric_limits<int>::max();

// A whole number as an int, its nearest end past the int range.
int Saturated(double whole) {
    // Both int ends are exact in double, so the cast is defined after the clamp. NaN would pass
    // through the clamp, so callers rule it out first.
    return static_cast<int>(std::clamp(whole, kIntMin, kIntMax));
}

template <class T>
T& Required(const engine::Ref<T>& ref, const char* field) {
    T* object = ref.Get();
    if (object == nullptr)
        throw engine::NullReferenceException(std::string("UpgradeItem: ") + field + " is not set.");
    return *object;
}

}  // namespace

std::string UpgradeItem::TextData::Format(float value) const {
    using Framework::Utilities::NumberFormat;
    const int precision = std::clamp(floatPrecision, 0, 9);
    std::string shown;
    if (isInteger) {
        // Truncation goes towards zero: 2.9 shows as 2 and -2.9 as -2.
        const int number = std::isnan(value) ? 0 : Saturated(std::trunc(value));
        shown = useHugeFormat ? NumberFormat::FormatHuge(number) : std::to_string(number);
    } else {
        shown = useHugeFormat ? NumberFormat::FormatHuge(value, precision)
                              : NumberFormat::FormatPrecision(value, precision);
    }
    return FormatWith(format, shown);
}

void UpgradeItem::TextData::Show(float value) const {
    if (auto* field = text.Get())
        field->SetText(Format(value));
}

LevelUpgrading::LevelBasedLevelResource& UpgradeItem::StatLevel() const {
    auto* level = Required(m_Level, "m_Level").CustomLevelResource();
    if (level == nullptr)
        throw engine::NullReferenceException("UpgradeItem: m_Level has no level resource.");
    return *level;
}

double UpgradeItem::WholePrice() const {
    return std::trunc(static_cast<double>(Required(m_PriceLevel, "m_PriceLevel").CalculateValue()));
}

int UpgradeItem::Price() const {
    const double price = WholePrice();
    return std::isnan(price) ? std::numeric_limits<int>::max() : Saturated(price);
}

void UpgradeItem::Purchase() {
    auto& coins = Required(m_Coin, "m_Coin");
    // Kept in double: a price of 3e9 is shown as 2147483647, yet a balance of that size does not
    // cover it.
    const double price = WholePrice();
    // Also false for NaN.
    if (!(price <= coins.GetValue())) {
        OnUpgradeFailed.Invoke();
        return;
    }
    // Both level resources are looked up before the coins change, so a missing one throws with
    // nothing spent.
    auto* priceLevel = Required(m_PriceLevel, "m_PriceLevel").CustomLevelResource();
    if (priceLevel == nullptr)
        throw engine::NullReferenceException("UpgradeItem: m_PriceLevel has no level resource.");
    LevelUpgrading::LevelBasedLevelResource& statLevel = StatLevel();
    // A negative price adds coins, up to the int range's end.
    coins.SetValue(Saturated(coins.GetValue() - price));
    priceLevel->Upgrade(1);
    statLevel.Upgrade(1);
    coins.Save();
    priceLevel->Save();
    statLevel.Save();
    OnUpgradeSucceeded.Invoke();
}

void UpgradeItem::Refresh() {
    const auto& stat = Required(m_Level, "m_Level");
    const int level = StatLevel().Level();
    m_LevelText.Show(static_cast<float>(level));
    // The largest int rounds up to 2147483648 as a float, and an integer text clamps it back to
    // 2147483647.
    m_PriceText.Show(static_cast<float>(Price()));
    m_LevelValueText.Show(stat.CalculateValue());
    // The next level in float: level + 1 would pass the int range at its end.
    if (const auto* formula = stat.Formula())
        m_UpgradeText.Show(formula->Calculate(static_cast<float>(level) + 1.0f) -
                           formula->Calculate(static_cast<float>(level)));
}

void UpgradeItem::AddEvents(Framework::GenericEventSystem::EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&OnUpgradeSucceeded);
    list.Add(&OnUpgradeFailed);
}

void UpgradeItem::OnEnable() {
    Required(m_Button, "m_Button").OnClick.AddListener(engine::Bind<&UpgradeItem::Purchase>(this));
    StatLevel().AddOnChange(engine::Bind<&UpgradeItem::OnLevelChange>(this));
    // Covers level changes made while the row was disabled, when its listener was not registered.
    Refresh();
}

void UpgradeItem::OnDisable() {
    // Missing references are skipped here, where OnEnable throws. Binding the same method and
    // object again names the listener to remove.
    if (auto* button = m_Button.Get())
        button->OnClick.RemoveListener(engine::Bind<&UpgradeItem::Purchase>(this));
    if (auto* formuled = m_Level.Get())
        if (auto* level = formuled->CustomLevelResource())
            level->RemoveOnChange(engine::Bind<&UpgradeItem::OnLevelChange>(this));
}

}  // namespace Kelm::Quillmarch::UI::PlayerUpgrading
