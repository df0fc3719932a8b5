/*
 * Checks the icons that fly to a meter when a resource is gained, from the arithmetic to the whole
 * flight. The first tests work without a level: one feeds arrivals straight to a handler and
 * compares the shares it reports, the other compares the canvas chosen from several. FlightTest
 * then loads a scene with a meter, an events component and a blocker that share one collector
 * asset, calls Collect and follows the icons until the last one arrives.
 */
#include "framework/ui/resource_collecting/resource_collector.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/core/text.h"
#include "framework/ui/resource_collecting/resource_collecting_events.h"
#include "tests/framework/ui/ui_framework_test_support.h"

namespace ui_test {
namespace {

using Kelm::Framework::ComponentAssetLinking::TransformAssetLink;
using Kelm::Framework::ComponentAssetLinking::TransformLink;
using namespace Kelm::Framework::UI::ResourceCollecting;

// Writes each notification as "<kind> <value> <amount>".
struct Arrivals {
    std::vector<std::string> lines;
    // The callback keeps a pointer to this object, so it must live until the last arrival has been
    // reported.
    ReachCallback Note(const std::string& kind) {
        return ReachCallback::Callable([this, kind](IntResource*, int value, int amount) {
            lines.push_back(kind + " " + engine::ToText(value) + " " + engine::ToText(amount));
        });
    }
};

struct ShareCase {
    // The gain, the share of a full icon and the number of icons that carry it.
    int amount, unit, icons;
    Lines expected;
};

class CollectTest : public UITest {};

TEST_F(CollectTest, ArrivalsReportEachIconsShareAndTheSharesAddUpToTheGain) {
    // First and last report the starting value and the whole gain. Each arrival in between reports
    // the value before its own share: a gain of 25 in units of 10 gives 10, 10 and 5, at 100, 110
    // and 120. The last icon takes what is left, so 7 in units of 2 ends with a 1.
    const ShareCase cases[] = {
        {25, 10, 3, {"first 100 25", "any 100 10", "any 110 10", "any 120 5", "last 100 25"}},
        {10, 10, 1, {"first 100 10", "any 100 10", "last 100 10"}},
        {7,
         2,
         4,
         {"first 100 7", "any 100 2", "any 102 2", "any 104 2", "any 106 1", "last 100 7"}},
        // A gain smaller than the icon count: the icons past the gain stand for nothing.
        {3,
         1,
         5,
         {"first 100 3", "any 100 1", "any 101 1", "any 102 1", "any 103 0", "any 103 0",
          "last 100 3"}},
    };
    auto* coins = engine::DataAsset::Create<IntResource>("Coins");
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.amount);
        Arrivals arrivals;
        ResourceFlyInfo info;
        info.m_Resource = coins;
        info.m_CollectUnit = c.unit;
        CollectResourceEventHandler::Pool pool(1);
        auto handler = engine::MakeRc<CollectResourceEventHandler>();
        // Expects this many arrivals, starting from a value of 100; the pool is where the handler
        // goes after the last of them.
        handler->Reset(info, c.icons, 100, c.amount, &pool);
        handler->OnReachFirstFlier.Combine(arrivals.Note("first"));
        handler->OnReachAnyFlier.Combine(arrivals.Note("any"));
        handler->OnReachLastFlier.Combine(arrivals.Note("last"));
        for (int i = 0; i < c.icons; ++i)
            handler->HandleReachCoin();
        EXPECT_EQ(arrivals.lines, c.expected);
        // The handler was made outside the pool, so getting it back from there shows that the last
        // arrival returned it.
        EXPECT_EQ(pool.GetObject(), handler);  // back in its pool, callbacks cleared
        EXPECT_FALSE(handler->OnReachAnyFlier);
    }
}

struct CanvasCase {
    const char* name;
    // Render mode and sorting order, in the order the canvases are made.
    std::vector<std::pair<engine::RenderMode, int>> canvases;
    int chosen;  // position among the canvases, -1 for none
};

TEST_F(CollectTest, TheIconsFlyOnTheTopScreenCanvas) {
    using engine::RenderMode;
    const CanvasCase cases[] = {
        {"equal overlays: the later",
         {{RenderMode::ScreenSpaceOverlay, 5}, {RenderMode::ScreenSpaceOverlay, 5}},
         1},
        {"overlay beats camera",
         {{RenderMode::ScreenSpaceCamera, 100}, {RenderMode::ScreenSpaceOverlay, -10}},
         1},
        {"highest camera",
         {{RenderMode::ScreenSpaceCamera, 3}, {RenderMode::ScreenSpaceCamera, 1}},
         0},
        {"only world canvases: the first",
         {{RenderMode::WorldSpace, 9}, {RenderMode::WorldSpace, 1}},
         0},
        {"none", {}, -1},
    };
    // The fixture's own canvas would otherwise be a candidate, and the case without canvases would
    // find one.
    m_Canvas->GetSceneObject()->SetActive(false);
    for (const CanvasCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<engine::Canvas*> made;
        for (const auto& [mode, order] : c.canvases) {
            engine::Canvas* canvas = MakeCanvas("C", order);
            canvas->SetRenderMode(mode);
            // Kept in creation order, so the expected position can index it.
            made.push_back(canvas);
        }
        EXPECT_EQ(ResourceCollector::ChooseCanvas(), c.chosen < 0 ? nullptr : made[c.chosen]);
        for (engine::Canvas* canvas : made)
            engine::Destroy(canvas->GetSceneObject());
        // The canvases must be gone before the next case looks for candidates.
        Frames(1);
    }
}

// A level scene with an overlay canvas, the coin meter at the top right and a collector asset
// that knows coins fly in units of 10.
class FlightTest : public UITest {
  protected:
    // Makes the assets and templates first, because the scene builder below uses them when the
    // level loads.
    void SetUp() override {
        UITest::SetUp();
        m_Coins = engine::DataAsset::Create<IntResource>("Coins");
        m_Gems = engine::DataAsset::Create<IntResource>("Gems");
        m_MeterLink = engine::DataAsset::Create<TransformAssetLink>("CoinMeter");
        engine::SceneObject* flier = engine::SceneObject::CreateTemplate("Coin");
        flier->AddComponent<engine::RectTransform>();
        flier->AddComponent<engine::Image>();
        FlyingResource* flying = flier->AddComponent<FlyingResource>();
        engine::SceneObject* holder = engine::SceneObject::CreateTemplate("Fliers");
        auto* holderRect = holder->AddComponent<engine::RectTransform>();
        m_Collector = engine::DataAsset::Create<ResourceCollector>("Collector");
        m_Collector->m_FliersParentTemplate = holderRect;
        // The resource, the icon to copy, the unit of 10 and the link that leads to the meter.
        // Gems get no such entry.
        m_Collector->m_FlyingResources.push_back({m_Coins, flying, 10, m_MeterLink});
        // The builder runs inside LoadScene and captures the fixture, so the scene can be loaded
        // only while this test is alive.
        engine::SceneManager::RegisterScene("Level", [this] {
            engine::Canvas* canvas = MakeCanvas("Hud");
            // The canvas is 1080 by 1920 around its centre, so (440, 860) lies 100 pixels in from
            // the right and top edges.
            engine::RectTransform* meter = MakeRect("Meter", canvas, {440, 860}, {100, 50});
            // Inactive until the link has its asset, so that it registers the meter under that
            // asset when it is activated.
            meter->GetSceneObject()->SetActive(false);
            meter->GetSceneObject()->AddComponent<TransformLink>()->m_Asset = m_MeterLink;
            meter->GetSceneObject()->SetActive(true);
            engine::Image* block = MakeImage("Block", canvas, {0, 0}, {1080, 1920});
            // Starts disabled; the blocker turns it on while icons are under way.
            block->SetEnabled(false);
            auto* object = engine::SceneObject::Create("Events");
            // Both components need their collector before they are enabled, since they listen to
            // it.
            object->SetActive(false);
            m_Events = object->AddComponent<ResourceCollectingEvents>();
            m_Events->m_ResourceCollector = m_Collector;
            m_Events->m_Resource = m_Coins;
            m_Blocker = object->AddComponent<ResourceCollectorBlock>();
            m_Blocker->m_ResourceCollector = m_Collector;
            m_Blocker->m_Block = block;
            object->SetActive(true);
        });
        engine::SceneManager::LoadScene("Level");
        Frames(1);
    }
    int IconCount() const {
        engine::RectTransform* holder = m_Collector->FlyinResourcesParent();
        // -1 means that there is no holder, which a test can tell from a holder without icons.
        return holder ? holder->GetTransform()->ChildCount() : -1;
    }

    IntResource* m_Coins = nullptr;
    IntResource* m_Gems = nullptr;
    TransformAssetLink* m_MeterLink = nullptr;
    ResourceCollector* m_Collector = nullptr;
    ResourceCollectingEvents* m_Events = nullptr;
    ResourceCollectorBlock* m_Blocker = nullptr;
};

TEST_F(FlightTest, IconsBurstAroundThePointAndReportTheirArrivalsOnRealTime) {
    // The holder is there as soon as the level is loaded, before anything is collected.
    engine::RectTransform* holder = m_Collector->FlyinResourcesParent();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetTransform()->Parent()->Name(), "Hud");
    EXPECT_EQ(holder->WorldRect(), (engine::Rect{0, 0, 1080, 1920}));

    Arrivals arrivals;
    Lines filtered;
    // The events component passes on the amount alone, and just for the resource it is set to.
    m_Events->OnReachEachResource.AddListener(engine::Delegate<void(int)>::Callable(
        [&filtered](int amount) { filtered.push_back("each " + engine::ToText(amount)); }));
    m_Events->OnReachLastResource.AddListener(engine::Delegate<void(int)>::Callable(
        [&filtered](int amount) { filtered.push_back("last " + engine::ToText(amount)); }));
    int starts = 0;
    m_Events->OnStartCollecting.AddListener(
        engine::Delegate<void()>::Callable([&starts] { ++starts; }));
    engine::Time::SetTimeScale(0.0f);  // a paused game does not stop the icons
    // A gain of 25 in units of 10 needs three icons, the last one for the remaining 5.
    m_Collector->Collect(m_Coins, 100, 25, arrivals.Note("first"), arrivals.Note("any"),
                         arrivals.Note("last"));
    EXPECT_EQ(IconCount(), 3);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(m_Blocker->m_Block->Enabled());
    // Every icon starts within the distance range of the screen's centre, hidden and unscaled.
    for (int i = 0; i < 3; ++i) {
        engine::Transform* icon = holder->GetTransform()->GetChild(i);
        const float distance =
            glm::distance(glm::vec2(icon->Position()), glm::vec2(540, 960)) / 1080.0f;
        // The offset is a fraction of the screen, 0.03 to 0.07, on both axes. Measured in screen
        // widths, a sideways offset keeps its fraction, while an upright one grows by 1920 / 1080,
        // so the upper bound is about 0.124. The factors next to 1 allow for rounding.
        EXPECT_GE(distance, 0.03f * 0.999f);
        EXPECT_LE(distance, 0.07f * 1920.0f / 1080.0f * 1.001f);  // y spans 1920 pixels
        EXPECT_FALSE(icon->GetSceneObject()->ActiveSelf());
    }

    Frames(40);  // at most 2 s of delay, 0.5 s of popping in and 1 s of flight
    EXPECT_EQ(IconCount(), 0);
    // One first, three arrivals and one last.
    ASSERT_EQ(arrivals.lines.size(), 5u);
    EXPECT_EQ(arrivals.lines.front(), "first 100 25");
    EXPECT_EQ(arrivals.lines.back(), "last 100 25");
    // Shares go by order of arrival, not by icon: whichever icon comes third brings the 5, so
    // random delays do not change these lines.
    EXPECT_EQ(filtered, (Lines{"each 10", "each 10", "each 5", "last 25"}));
    EXPECT_FALSE(m_Blocker->m_Block->Enabled());
}

TEST_F(FlightTest, NothingFliesForNoGainOrAResourceWithoutFlyInfo) {
    int starts = 0;
    // Listens to the collector itself, because the events component would filter out gems.
    m_Collector->OnStartCollecting.AddListener(
        engine::Delegate<void(IntResource*)>::Callable([&starts](IntResource*) { ++starts; }));
    m_Collector->Collect(m_Coins, 100, 0);
    m_Collector->Collect(m_Gems, 100, 50);
    // Zero rather than -1: the holder exists and stays empty.
    EXPECT_EQ(IconCount(), 0);
    EXPECT_EQ(starts, 0);
    // Durations can be asked for a resource without fly info too; its longest collection matches
    // that of the coins.
    EXPECT_EQ(m_Collector->GetMaxCollectDuration(m_Gems), 3.0f);
    EXPECT_EQ(m_Collector->GetMaxMeterReachDuration(m_Gems), 2.0f);
    EXPECT_EQ(m_Collector->GetMinCollectDuration(m_Coins), 1.0f);
    EXPECT_EQ(m_Collector->GetMaxCollectDuration(m_Coins), 3.0f);
}

}  // namespace
}  // namespace ui_test
