// The upgrade row: bought through a real tap on its button, with the coins, the price level and
// the stat level saved to the store file; a purchase the coins do not cover changes nothing; the
// texts follow the levels. Stored levels past the range are brought into it, and prices past the
// int range neither overflow nor become payable.
#include "game/ui/player_upgrading/upgrade_item.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "engine/data/preferences.h"
#include "engine/input/input.h"
#include "framework/foundation/levels/formula_asset.h"
#include "framework/foundation/utilities/number_format.h"
#include "tests/engine/ui/ui_test_support.h"
#include "tests/framework/foundation/resources/resource_test_support.h"
#include "tests/game/content/level_content_test_support.h"

namespace upgrade_item_test {
namespace {

using Kelm::Framework::LevelUpgrading::NormalFormuledLevel;
using Kelm::Framework::LevelUpgrading::NormalLevelResource;
using Kelm::Framework::PrimaryResourceSystem::ResourceInitializeOptions;
using Kelm::Framework::PrimaryResourceSystem::StartValueMode;
using Kelm::Framework::PrimaryResourceSystem::UniqueID;
using Kelm::Framework::UI::ActionsAndEvents::NormalButtonEvent;
using Kelm::Quillmarch::Content::CreateGameContent;
using Kelm::Quillmarch::Content::GameContent;
using Kelm::Quillmarch::UI::PlayerUpgrading::UpgradeItem;

// Fixture for a working upgrade row: a stat level and a price level that rise separately, a coin
// resource, a button and four texts. The row's two events feed the counters below, so a test can
// tell a completed purchase from a refused one without looking inside the row. Tests either tap
// the button, which exercises the whole input path, or call Purchase directly when only the
// arithmetic matters.
class UpgradeItemTest : public level_content_test::LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        m_Content = &CreateGameContent();
        // The price level is a saved resource of its own, apart from the stat level. Its key is
        // the one the tests later read from the store file and write to, so the strings must stay
        // equal.
        m_PriceResource = foundation_test::MakeResource<NormalLevelResource>(
            "AttackPriceLevel", [](NormalLevelResource& r) {
                r.m_Key = UniqueID("attack-price-level");
                r.m_InitializeOptions =
                    ResourceInitializeOptions(StartValueMode::SavedValue, true, false);
            });
        m_Price = engine::DataAsset::Create<NormalFormuledLevel>("AttackPrice");
        m_Price->m_Level = m_PriceResource;
        // The formula is shared with the game content, so the expected prices in the tests depend
        // on it: level 1 gives 20 + 10 + 2 = 32, level 2 gives 20 + 20 + 8 = 48.
        m_Price->m_Formula = m_Content->attackPrice->Formula();  // 20 + 10 L + 2 L^2

        engine::Canvas* canvas = engine_test::MakeCanvas("Canvas");
        engine::SceneObject* row = engine::SceneObject::Create("AttackRow");
        // Kept inactive until the row's fields, texts and listeners are all set, so that the item
        // is first enabled with everything in place.
        row->SetActive(false);
        row->GetTransform()->SetParent(canvas->GetTransform(), false);
        m_Button = engine_test::MakeButton("Buy", canvas, {0, 0});
        // Its fields are set before it is enabled, as an authored component's are.
        m_Button->GetSceneObject()->SetActive(false);
        auto* click = m_Button->GetSceneObject()->AddComponent<NormalButtonEvent>();
        click->m_Button = m_Button;
        m_Button->GetSceneObject()->SetActive(true);
        m_Item = row->AddComponent<UpgradeItem>();
        m_Item->m_Level = m_Content->attackStat;  // 10 + 3 L
        m_Item->m_PriceLevel = m_Price;
        m_Item->m_Coin = m_Content->coins;
        m_Item->m_Button = click;
        // The order of these pairs fixes the indexes of m_Texts and of Texts(): 0 level, 1 price,
        // 2 stat value, 3 gain. Reordering them breaks the lists the tests compare with.
        for (auto [data, name] :
             {std::pair{&m_Item->m_LevelText, "Level"}, std::pair{&m_Item->m_PriceText, "Price"},
              std::pair{&m_Item->m_LevelValueText, "Value"},
              std::pair{&m_Item->m_UpgradeText, "Gain"}}) {
            data->text = engine_test::MakeRect(name, canvas, {0, 400}, {100, 50})
                             ->GetSceneObject()
                             ->AddComponent<engine::Text>();
            m_Texts.push_back(data->text.Get());
        }
        // Only the level text gets its own format; the other three keep the default one and show
        // the bare number.
        m_Item->m_LevelText.format = "LV {0}";
        m_Item->OnUpgradeSucceeded.AddListener(engine::Bind<&UpgradeItemTest::Succeeded>(this));
        m_Item->OnUpgradeFailed.AddListener(engine::Bind<&UpgradeItemTest::Failed>(this));
        row->SetActive(true);
    }
    void Succeeded() { ++succeeded; }
    void Failed() { ++failed; }
    // The tap is followed by one frame, so the purchase and its event have happened by the time
    // this returns.
    void TapBuy() {
        engine::Input::Tap(engine_test::ScreenCentre(m_Button));
        engine::PlayerLoop::Step(level_content_test::kFrame);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (auto* text : m_Texts)
            texts.push_back(text->GetText());
        return texts;
    }
    // Opens a second, read-only store on the saved file, so the checks see what reached the disk
    // and not the values held in memory. Call it again after further changes, as the result of an
    // earlier call is not refreshed.
    engine::PreferencesStore File() const {
        // The store writes what was set during a frame at its end.
        engine::PlayerLoop::Step(0.0f);
        engine::PreferencesStore file;
        file.OpenReadOnly(m_Folder / "preferences.json");
        return file;
    }

    GameContent* m_Content = nullptr;
    NormalLevelResource* m_PriceResource = nullptr;
    NormalFormuledLevel* m_Price = nullptr;
    engine::Button* m_Button = nullptr;
    UpgradeItem* m_Item = nullptr;
    std::vector<engine::Text*> m_Texts;
    // Both counters add up over a test; one that runs several purchases must zero them itself or
    // expect the running total.
    int succeeded = 0;
    int failed = 0;
};

TEST_F(UpgradeItemTest, TappedPurchaseSpendsTheCoinsAndSavesEveryLevel) {
    // At level 1 the stat is 10 + 3 = 13 and the next level gives 16, hence a gain of 3. The stat
    // is linear, so the gain is still 3 after the purchase.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"LV 1", "32", "13", "3"}));
    m_Content->coins->SetValue(40);
    TapBuy();
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(m_Content->coins->GetValue(), 8);
    EXPECT_EQ(m_PriceResource->Level(), 2);
    EXPECT_EQ(m_Content->attackLevel->Level(), 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"LV 2", "48", "16", "3"})) << "refreshed";
    engine::PreferencesStore file = File();
    // The fallback of -1 cannot be mistaken for a saved value here, so a missing key fails the
    // check.
    EXPECT_EQ(file.GetInt("coins", -1), 8);
    EXPECT_EQ(file.GetInt("attack-price-level", -1), 2);
    // The stat level is stored as a JSON record in a string, unlike the plain integers above, so
    // the test looks for the field inside the text.
    EXPECT_NE(file.GetString("attack-level").find("\"currentlevel\":2"), std::string::npos)
        << file.GetString("attack-level");

    // 8 coins do not cover 48: nothing changes, in memory or in the file.
    TapBuy();
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(m_Content->coins->GetValue(), 8);
    EXPECT_EQ(m_PriceResource->Level(), 2);
    EXPECT_EQ(m_Content->attackLevel->Level(), 2);
    file = File();
    EXPECT_EQ(file.GetInt("coins", -1), 8);
    EXPECT_EQ(file.GetInt("attack-price-level", -1), 2);
    EXPECT_EQ(Errors(), 0) << FirstError();
}

TEST_F(UpgradeItemTest, CoinsEqualToThePriceBuyOneLessDoNot) {
    struct Case {
        int coins;
        int succeeded;
        int coinsLeft;
        int level;
    };
    for (const Case& c : {Case{32, 1, 0, 2}, Case{31, 0, 31, 1}}) {
        // The first case raises both levels to 2, where the price is 48; without the resets the
        // second case would no longer test 31 coins against a price of 32.
        m_Content->attackLevel->ResetLevel();
        m_PriceResource->ResetLevel();
        m_Content->coins->SetValue(c.coins);
        succeeded = failed = 0;
        m_Item->Purchase();
        EXPECT_EQ(succeeded, c.succeeded) << c.coins;
        // Exactly one of the two events is expected for each purchase.
        EXPECT_EQ(failed, 1 - c.succeeded) << c.coins;
        EXPECT_EQ(m_Content->coins->GetValue(), c.coinsLeft) << c.coins;
        EXPECT_EQ(m_Content->attackLevel->Level(), c.level) << c.coins;
    }
}

TEST_F(UpgradeItemTest, PriceIsTheFormulaCutToAnInteger) {
    auto* formula = engine::DataAsset::Create<Kelm::Framework::Formulation::LinearFormula>("F");
    // With a slope of 0 the level has no influence. Rounding would give 50, so 49 shows that the
    // fraction is dropped.
    formula->m_Offset = 49.9f;
    formula->m_Slope = 0;
    m_Price->m_Formula = formula;
    EXPECT_EQ(m_Item->Price(), 49);
}

TEST_F(UpgradeItemTest, StoredLevelsPastTheRangeAndPricesPastTheIntRange) {
    // Stat levels are held to the range -kMax to kMax, both ends included: kMax itself loads
    // without a warning.
    constexpr int kMax = Kelm::Quillmarch::LevelUpgrading::LevelBasedLevelResource::kMaxStoredLevel;
    constexpr int kIntMax = std::numeric_limits<int>::max();
    constexpr int kIntMin = std::numeric_limits<int>::min();
    struct Case {
        int statLevel;  // stored as the record's current level
        int oldLevel;
        int priceLevel;
        int keptStat;
        int keptOld;
        int keptPrice;
        int price;
        int warnings;
    };
    // The current and the old stat level are limited separately, with one warning for each value
    // changed, so the second case expects two. The last case expects a warning although its price
    // level is kept; its squared term outweighs the negative linear one, so the price still ends
    // at the int maximum.
    const Case cases[] = {
        {2147483646, 1, 1, kMax, 1, 1, 32, 1},
        {kIntMax, kIntMin, 1, kMax, -kMax, 1, 32, 2},
        {kIntMin, 1, 1, -kMax, 1, 1, 32, 1},
        {kMax, kMax, 1, kMax, kMax, 1, 32, 0},
        // 20 + 10 L + 2 L^2 passes the int range just below 32768.
        {1, 1, 32767, 1, 1, 32767, kIntMax, 0},
        {1, 1, 100000, 1, 1, 100000, kIntMax, 0},
        // A price level is kept as stored, however large: its price still cannot overflow.
        {1, 1, kIntMax, 1, 1, kIntMax, kIntMax, 0},
        {1, 1, kIntMin, 1, 1, kIntMin, kIntMax, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stat " << c.statLevel << ", old " << c.oldLevel
                                        << ", price " << c.priceLevel);
        // Warnings are counted per case, so those of the previous case must go first.
        m_Log.Clear();
        // Writing the record as text puts levels into the store that have not been limited yet;
        // the Load calls below then have to deal with them. They also replace the levels raised by
        // the previous case's purchase.
        engine::Preferences::SetString(
            "attack-level", "{\"currentlevel\":" + std::to_string(c.statLevel) + ",\"oldLevel\":" +
                                std::to_string(c.oldLevel) + ",\"upgradeGameLevelIndex\":0}");
        engine::Preferences::SetInt("attack-price-level", c.priceLevel);
        m_Content->attackLevel->Load();
        m_PriceResource->Load();
        EXPECT_EQ(m_Content->attackLevel->Level(), c.keptStat);
        EXPECT_EQ(m_Content->attackLevel->Record().oldLevel, c.keptOld);
        EXPECT_EQ(m_PriceResource->Level(), c.keptPrice);
        EXPECT_EQ(m_Log.Count(engine::LogLevel::Warning), static_cast<size_t>(c.warnings));
        EXPECT_EQ(m_Item->Price(), c.price);

        m_Item->Refresh();
        EXPECT_EQ(Texts()[0], "LV " + std::to_string(c.keptStat));
        EXPECT_EQ(Texts()[1], std::to_string(c.price));

        // Not even every coin there is covers a price past the int range.
        m_Content->coins->SetValue(kIntMax);
        succeeded = failed = 0;
        m_Item->Purchase();
        // A price at the int maximum means "cannot be bought". The coins equal it here and the
        // purchase must still fail, unlike an ordinary price, which equal coins do cover.
        const bool payable = c.price < kIntMax;
        EXPECT_EQ(succeeded, payable ? 1 : 0);
        EXPECT_EQ(failed, payable ? 0 : 1);
        EXPECT_EQ(m_Content->coins->GetValue(), payable ? kIntMax - c.price : kIntMax);
        EXPECT_EQ(Errors(), 0) << FirstError();
    }
}

TEST_F(UpgradeItemTest, TextDataShowsTheValueAsItsRecordSays) {
    using Kelm::Framework::Utilities::NumberFormat;
    using TextData = UpgradeItem::TextData;
    auto make = [](bool isInteger, int precision, bool huge, std::string format) {
        TextData data;
        data.isInteger = isInteger;
        data.floatPrecision = precision;
        data.useHugeFormat = huge;
        data.format = std::move(format);
        return data;
    };
    struct Case {
        TextData data;
        float value;
        std::string shown;
    };
    // Integers are cut toward zero, so -3.9 shows -3 and not -4. The limit to the int range comes
    // before the huge format, which is why 1e30 is shown as the huge form of 2147483647. For
    // non-integers the huge format takes precedence over plain precision but still receives the
    // number of decimals. 2147483648 is the smallest float above the int range.
    const std::vector<Case> cases = {
        {TextData{}, 12.7f, "12"},
        {TextData{}, -3.9f, "-3"},
        {make(true, 1, false, "+{0} atk"), 5, "+5 atk"},
        {make(true, 1, true, "{0}"), 123456, NumberFormat::FormatHuge(123456)},
        // Past the int range: its nearest end; NaN: 0.
        {TextData{}, 2147483648.0f, "2147483647"},
        {TextData{}, 1e30f, "2147483647"},
        {TextData{}, -1e30f, "-2147483648"},
        {TextData{}, std::numeric_limits<float>::infinity(), "2147483647"},
        {TextData{}, std::numeric_limits<float>::quiet_NaN(), "0"},
        {make(true, 1, true, "{0}"), 1e30f, NumberFormat::FormatHuge(2147483647)},
        {make(false, 2, false, "{0}"), 3.14159f, NumberFormat::FormatPrecision(3.14159f, 2)},
        {make(false, 1, true, "{0}"), 2.5f, NumberFormat::FormatHuge(2.5f, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.data.Format(c.value), c.shown) << c.value;
    // There is no value to compare here: the test passes if Show returns without touching the
    // absent text.
    TextData absent;
    absent.Show(5);  // no text field: skipped
}

}  // namespace
}  // namespace upgrade_item_test
