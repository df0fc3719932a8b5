// Formuled levels and level appliers: the value at the current level, what is missing, and the
// appliers' events, groups and published lists.
#include "framework/foundation/levels/level_applier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/foundation/levels/formula_asset.h"
#include "framework/foundation/levels/formuled_level.h"
#include "framework/foundation/levels/level_resource.h"
#include "tests/framework/foundation/resources/resource_test_support.h"

namespace level_applier_test {
using namespace Kelm::Framework::LevelUpgrading;
using namespace Kelm::Framework::Formulation;
using foundation_test::ChangeJournal;
using Lines = std::vector<std::string>;

// Prepares a level resource at 3, a price formula of 0.5 + 10 * level and a formuled level joining
// them, so the starting value is 30.5. Appliers made by the helper all report to one journal,
// which makes the order between appliers visible.
class LevelApplierTest : public foundation_test::ResourceTest {
  protected:
    // The base set-up comes first, and the resource and formula must exist before MakeLevel links
    // them.
    void SetUp() override {
        ResourceTest::SetUp();
        m_Resource = foundation_test::MakeResource<NormalLevelResource>(
            "Attack", [](NormalLevelResource& r) { r.m_Level.m_InitialValue = 3; });
        m_Formula = engine::DataAsset::Create<LinearFormula>("Price");
        m_Formula->m_Offset = 0.5f;
        m_Formula->m_Slope = 10;
        m_Level = MakeLevel(m_Resource, m_Formula);
    }
    // Either argument may be null; the tests use that to build formuled levels that cannot
    // calculate.
    NormalFormuledLevel* MakeLevel(LevelResource* resource, FormulaAsset* formula) {
        auto* level = engine::DataAsset::Create<NormalFormuledLevel>("AttackPrice");
        level->m_Level = resource;
        level->m_Formula = formula;
        return level;
    }
    // Places each applier on its own scene object, so a test can destroy one without touching the
    // others, and subscribes the shared journal to its value event.
    LevelApplier* MakeApplier(const std::string& name, BaseFormuledLevel* level) {
        auto* applier = engine::SceneObject::Create(name)->AddComponent<LevelApplier>();
        applier->m_Level = level;
        applier->AddOnApplyValue(engine::Bind<&ChangeJournal::Changed<float>>(&m_Applied));
        return applier;
    }

    NormalLevelResource* m_Resource = nullptr;
    LinearFormula* m_Formula = nullptr;
    NormalFormuledLevel* m_Level = nullptr;
    // Collects the applied floats as text. Take returns the lines and empties the journal, so each
    // check sees only what came after the previous one.
    ChangeJournal m_Applied;
};

TEST_F(LevelApplierTest, FormuledLevelIsTheFormulaAtTheCurrentLevel) {
    // 0.5 + 10 * 3 = 30.5. After the upgrade by 2 the level is 5 and the same object gives 50.5,
    // so the value follows the resource without any refresh call.
    EXPECT_EQ(m_Level->CalculateValue(), 30.5f);
    m_Resource->Upgrade(2);
    EXPECT_EQ(m_Level->CalculateValue(), 50.5f);
    // The accessor is compared as the interface type, so the concrete pointer is cast to the same
    // type first.
    EXPECT_EQ(m_Level->LevelResource(), static_cast<ILevelResource*>(m_Resource));
    EXPECT_EQ(m_Level->CustomLevelResource(), m_Resource);
    EXPECT_EQ(m_Level->Formula(), m_Formula);
}

TEST_F(LevelApplierTest, FormuledLevelWithoutFormulaOrLevelResourceCannotCalculate) {
    EXPECT_THROW(MakeLevel(m_Resource, nullptr)->CalculateValue(), engine::NullReferenceException);
    EXPECT_THROW(MakeLevel(nullptr, m_Formula)->CalculateValue(), engine::NullReferenceException);
    NormalFormuledLevel* orphan = MakeLevel(m_Resource, m_Formula);
    engine::Destroy(m_Resource);
    engine::PlayerLoop::Step(0.1f);
    // A destroyed resource reads as null through the accessor, so calculating raises
    // NullReferenceException, not the MissingReferenceException that a periodic formula raises for
    // its destroyed base.
    EXPECT_EQ(orphan->LevelResource(), nullptr);
    EXPECT_THROW(orphan->CalculateValue(), engine::NullReferenceException);
}

TEST_F(LevelApplierTest, ApplierRaisesTheValueOnlyWithALiveFormuledLevel) {
    LevelApplier* applier = MakeApplier("Applier", m_Level);
    applier->ApplyLevel();
    // The upgrade by itself raises nothing on the applier; the new value 40.5 appears only with
    // the next ApplyLevel.
    m_Resource->Upgrade();
    applier->ApplyLevel();
    EXPECT_EQ(m_Applied.Take(), (Lines{"30.5", "40.5"}));

    LevelApplier* unset = MakeApplier("Unset", nullptr);
    // An applier whose formuled level is null or destroyed does nothing and throws nothing, so the
    // journal stays empty through both calls.
    unset->ApplyLevel();
    engine::Destroy(m_Level);
    engine::PlayerLoop::Step(0.1f);
    applier->ApplyLevel();
    EXPECT_TRUE(m_Applied.Take().empty());

    // Only the formuled level is checked: its own failure reaches the caller.
    LevelApplier* noFormula = MakeApplier("NoFormula", MakeLevel(m_Resource, nullptr));
    EXPECT_THROW(noFormula->ApplyLevel(), engine::NullReferenceException);

    // The earlier level was destroyed, so a working one is assigned. Otherwise the silence after
    // removing the listener would prove nothing.
    applier->m_Level = MakeLevel(m_Resource, m_Formula);
    // The listener is removed with a newly bound delegate, which matches because it names the same
    // method and object.
    applier->RemoveOnApplyValue(engine::Bind<&ChangeJournal::Changed<float>>(&m_Applied));
    applier->ApplyLevel();
    EXPECT_TRUE(m_Applied.Take().empty());
}

TEST_F(LevelApplierTest, PublishedListsOfTheAppliers) {
    LevelApplier* applier = MakeApplier("Applier", m_Level);
    std::vector<Kelm::Framework::GenericEventSystem::BaseEvent*> events;
    std::vector<std::optional<std::string>> names;
    applier->AddEvents(Kelm::Framework::GenericEventSystem::EventList(events, &names));
    ASSERT_EQ(events.size(), 1u);
    // The event is published without a name, so the names list holds nullopt for it.
    EXPECT_EQ(names[0], std::nullopt);
    ChangeJournal wired;
    auto action = engine::MakeRc<Kelm::Framework::GenericEventSystem::CustomAction<float>>(
        engine::Bind<&ChangeJournal::Changed<float>>(&wired));
    // Subscribes through the published pointer, so receiving 30.5 later shows that the list
    // exposes the very event ApplyLevel raises.
    events[0]->AddListener(*action);

    const foundation_test::Actions actions = foundation_test::PublishedActions(*applier);
    EXPECT_EQ(foundation_test::ActionNames(actions), Lines{"ApplyLevel"});
    foundation_test::CallAction(actions[0]);
    EXPECT_EQ(wired.Take(), Lines{"30.5"});

    auto* group = engine::SceneObject::Create("Group")->AddComponent<LevelApplierGroup>();
    group->m_Appliers = {applier};
    std::vector<Kelm::Framework::GenericEventSystem::BaseEvent*> groupEvents;
    group->AddEvents(Kelm::Framework::GenericEventSystem::EventList(groupEvents));
    // A group publishes no event of its own, only the ApplyLevel action. Values come out through
    // the events of the appliers it contains.
    EXPECT_TRUE(groupEvents.empty());
    const foundation_test::Actions groupActions = foundation_test::PublishedActions(*group);
    EXPECT_EQ(foundation_test::ActionNames(groupActions), Lines{"ApplyLevel"});
    foundation_test::CallAction(groupActions[0]);
    EXPECT_EQ(wired.Take(), Lines{"30.5"});
}

TEST_F(LevelApplierTest, GroupAppliesEachLiveApplierInOrderAndNestedGroups) {
    // The default formula returns the level itself, so this applier gives 3 and can be told from
    // the ones giving 30.5.
    auto* cheap = engine::DataAsset::Create<LinearFormula>("Cheap");
    LevelApplier* first = MakeApplier("First", m_Level);
    LevelApplier* second = MakeApplier("Second", MakeLevel(m_Resource, cheap));
    LevelApplier* destroyed = MakeApplier("Destroyed", m_Level);
    auto* inner = engine::SceneObject::Create("Inner")->AddComponent<LevelApplierGroup>();
    inner->m_Appliers = {second, nullptr};
    auto* outer = engine::SceneObject::Create("Outer")->AddComponent<LevelApplierGroup>();
    outer->m_Appliers = {second, nullptr, destroyed, inner, first};
    // Destroys the scene object that carries the applier, and the component goes with it; the
    // outer group still holds the entry.
    engine::Destroy(destroyed->GetSceneObject());
    engine::PlayerLoop::Step(0.1f);

    outer->ApplyLevel();
    // Outer applies second (3), skips the null and destroyed entries, enters inner, which applies
    // second again (3), and ends with first (30.5). An applier reached by two routes is therefore
    // applied twice.
    EXPECT_EQ(m_Applied.Take(), (Lines{"3", "3", "30.5"}));

    auto* empty = engine::SceneObject::Create("Empty")->AddComponent<LevelApplierGroup>();
    empty->ApplyLevel();
    EXPECT_TRUE(m_Applied.Take().empty());
    // Null and destroyed entries are passed over without an error in the log.
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(LevelApplierTest, GroupThatContainsItselfIsReportedAndSkippedWhereItRecurs) {
    LevelApplier* applier = MakeApplier("Applier", m_Level);
    auto* a = engine::SceneObject::Create("A")->AddComponent<LevelApplierGroup>();
    auto* b = engine::SceneObject::Create("B")->AddComponent<LevelApplierGroup>();
    a->m_Appliers = {applier, b};
    b->m_Appliers = {a, applier};
    a->ApplyLevel();
    // A applies the applier and enters B. B meets A again, which is reported and skipped, and then
    // goes on to its own applier, giving the second 30.5.
    EXPECT_EQ(m_Applied.Take(), (Lines{"30.5", "30.5"}));
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
              Lines{"The level applier group A (Kelm.Framework.LevelUpgrading.LevelApplierGroup) "
                    "contains itself; it is skipped where it recurs."});

    // A failing applier inside leaves the group usable.
    m_Log.Clear();
    b->m_Appliers = {MakeApplier("NoFormula", MakeLevel(m_Resource, nullptr))};
    EXPECT_THROW(a->ApplyLevel(), engine::NullReferenceException);
    // The applier listed before the failing one has already raised its value when the exception
    // leaves the group; nothing is rolled back.
    EXPECT_EQ(m_Applied.Take(), Lines{"30.5"});
    b->m_Appliers = {};
    a->ApplyLevel();
    EXPECT_EQ(m_Applied.Take(), Lines{"30.5"});
    // If the exception had left A marked as running, this second call would have been reported as
    // containing itself.
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 0u);
}

}  // namespace level_applier_test
