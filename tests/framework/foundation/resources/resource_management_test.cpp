// Changing an int resource from authored wiring.
#include "framework/foundation/resources/resource_management.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/scene_object.h"
#include "engine/data/preferences.h"
#include "tests/framework/foundation/resources/resource_test_support.h"

namespace management_test {
using namespace Kelm::Framework::PrimaryResourceSystem;
using foundation_test::ChangeJournal;
using foundation_test::MakeResource;
using Lines = std::vector<std::string>;

// The coins start at 3 and the manager's unit is 5. The initialise options stay at their defaults,
// and the test of the operations relies on the auto-save these give.
class ManagementTest : public foundation_test::ResourceTest {
  protected:
    void SetUp() override {
        ResourceTest::SetUp();
        m_Coins = MakeResource<IntResource>("Coins", [](IntResource& r) {
            r.m_Key = UniqueID("coins");
            r.m_Value.m_InitialValue = 3;
        });
        m_Coins->OnChangeValue.AddListener(engine::Bind<&ChangeJournal::Changed<int>>(&m_Changes));
        m_Manager = engine::SceneObject::Create("Manager")->AddComponent<IntResourceManagement>();
        // The amount used by the operations that take no argument.
        m_Manager->Unit = 5;
        m_Manager->m_TargetResource = m_Coins;
    }
    IntResource* m_Coins = nullptr;
    IntResourceManagement* m_Manager = nullptr;
    ChangeJournal m_Changes;
};

// Each row starts again from 3. An operation without an argument uses the unit, so Decrease gives
// 3 - 5 = -2, while Decrease(4) gives 3 - 4 = -1.
TEST_F(ManagementTest, EachOperationSetsTheTargetThroughItsSet) {
    using Operation = void (*)(IntResourceManagement&);
    struct Case {
        const char* name;
        Operation operation;
        int expected;
    };
    const Case cases[] = {
        {"Increase", [](IntResourceManagement& m) { m.Increase(); }, 8},
        {"Increase(4)", [](IntResourceManagement& m) { m.Increase(4); }, 7},
        {"Decrease", [](IntResourceManagement& m) { m.Decrease(); }, -2},  // no lower bound
        {"Decrease(4)", [](IntResourceManagement& m) { m.Decrease(4); }, -1},
        {"Set", [](IntResourceManagement& m) { m.Set(); }, 5},
        {"Set(9)", [](IntResourceManagement& m) { m.Set(9); }, 9},
        {"Set(3)", [](IntResourceManagement& m) { m.Set(3); }, 3},  // unchanged, still raised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Coins->m_Value.SetValue(3);
        // Drops whatever setting the start value may have raised, so that the journal then holds
        // the operation's events alone.
        m_Changes.Take();
        c.operation(*m_Manager);
        EXPECT_EQ(m_Coins->GetValue(), c.expected);
        // Exactly one event for each operation, carrying the new value.
        EXPECT_EQ(m_Changes.Take(), Lines{std::to_string(c.expected)});
        EXPECT_EQ(engine::Preferences::GetInt("coins"), c.expected) << "saved by the auto-save";
    }
}

// INT_MAX - 1 plus 5 stops at INT_MAX, and INT_MIN + 2 minus 5 stops at INT_MIN.
TEST_F(ManagementTest, SumsBeyondTheIntRangeStopAtItsEnds) {
    m_Coins->SetValue(INT_MAX - 1);
    m_Manager->Increase();
    EXPECT_EQ(m_Coins->GetValue(), INT_MAX);
    m_Manager->Increase(INT_MAX);
    EXPECT_EQ(m_Coins->GetValue(), INT_MAX);
    m_Coins->SetValue(INT_MIN + 2);
    m_Manager->Decrease();
    EXPECT_EQ(m_Coins->GetValue(), INT_MIN);
    m_Coins->SetValue(-1);
    // The exact result, -1 - INT_MIN, is INT_MAX and fits. Negating INT_MIN first would not fit in
    // an int, so the difference has to be worked out in a wider type or with a check.
    m_Manager->Decrease(INT_MIN);
    EXPECT_EQ(m_Coins->GetValue(), INT_MAX);
}

// A missing target raises an exception in the forms with and without an argument; the getter just
// returns null.
TEST_F(ManagementTest, WithoutATargetEveryOperationFails) {
    m_Manager->m_TargetResource = nullptr;
    EXPECT_THROW(m_Manager->Increase(), engine::NullReferenceException);
    EXPECT_THROW(m_Manager->Decrease(1), engine::NullReferenceException);
    EXPECT_THROW(m_Manager->Set(), engine::NullReferenceException);
    EXPECT_EQ(m_Manager->TargetResource(), nullptr);
}

// The two forms of an operation share a name, so only the position and the argument type tell them
// apart. From 3, action 1 with 10 gives 13, then action 2 takes off the unit of 5 and leaves 8.
TEST_F(ManagementTest, PublishesItsSixActionsInOrder) {
    const foundation_test::Actions actions = foundation_test::PublishedActions(*m_Manager);
    EXPECT_EQ(foundation_test::ActionNames(actions),
              (Lines{"Increase", "Increase", "Decrease", "Decrease", "Set", "Set"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(actions), (Lines{"", "int", "", "int", "", "int"}));
    foundation_test::CallAction(actions[1], 10);
    EXPECT_EQ(m_Coins->GetValue(), 13);
    foundation_test::CallAction(actions[2]);
    EXPECT_EQ(m_Coins->GetValue(), 8);
    std::vector<Kelm::Framework::GenericEventSystem::BaseEvent*> events;
    // The component adds actions but no events of its own.
    m_Manager->AddEvents(Kelm::Framework::GenericEventSystem::EventList(events));
    EXPECT_TRUE(events.empty());
}

}  // namespace management_test
