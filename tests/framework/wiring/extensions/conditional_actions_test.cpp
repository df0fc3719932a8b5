// Gates: success or failure events from bool conditions, tried through wired buttons; and the
// 2D contact event behind its conditions, with a ball falling on a floor.
#include "framework/wiring/extensions/conditional_actions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "framework/foundation/resources/int_resource.h"
#include "tests/framework/wiring/extensions/extensions_test_support.h"

namespace extensions_test {
namespace {

using Extensions::ConditionalAction;
using Extensions::EnterCollision2DEvent;
using Extensions::MultiConditionalAction;
using Kelm::Framework::PrimaryResourceSystem::BoolResource;

// A button tries the gate; its success and failure events ring "Yes" and "No".
class GateTest : public ExtensionsTest {
  protected:
    // Wires the button's ping to the gate's action 0, the gate's event 0 to "Yes" and its event 1
    // to "No". The gate is made with no condition set, so tests assign conditions afterwards and
    // each press tries whatever the gate holds at that moment.
    template <class Gate>
    Gate* MakeGate() {
        button = Make<Publisher>("Button");
        auto* gate = Make<Gate>("Gate");
        Wire({Link(button, kOnPing, gate, 0), Link(gate, 0, Make<Stamp>("Yes"), 0),
              Link(gate, 1, Make<Stamp>("No"), 0)});
        return gate;
    }
    Publisher* button = nullptr;
};

// Every read of the flag is journaled as "<name>.Read", so a test sees both that a condition was
// read and in which order.
Flag* MakeFlag(const std::string& name, bool value) {
    auto* flag = engine::SceneObject::Create(name)->AddComponent<Flag>();
    flag->m_Value = value;
    return flag;
}

TEST_F(GateTest, ConditionalActionFollowsItsCondition) {
    auto* gate = MakeGate<ConditionalAction>();
    Flag* flag = MakeFlag("Flag", true);

    button->OnPing.Invoke();  // no condition: always succeeds
    gate->m_Condition = flag;
    button->OnPing.Invoke();
    flag->m_Value = false;
    button->OnPing.Invoke();
    // Destroy takes effect only at the end of the frame, so the press has to come after EndFrame.
    // The new frame is also why the last entry is "Yes 1" and not "Yes 0".
    engine::Destroy(flag->GetSceneObject());
    EndFrame();
    button->OnPing.Invoke();  // a destroyed condition counts as none
    // Four presses give six entries: the first and last have no condition to read and journal only
    // the result, the two between journal a read and then the result.
    EXPECT_EQ(Journal(), (Lines{"Yes 0", "Flag.Read", "Yes 0", "Flag.Read", "No 0", "Yes 1"}));
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(GateTest, ConditionalActionReadsAResourceAndRefusesAnotherKind) {
    auto* gate = MakeGate<ConditionalAction>();
    auto* unlocked = engine::DataAsset::Create<BoolResource>("Unlocked");
    // A fresh resource reads as false, hence "No 0" first. Unlike a Flag it journals no reads, so
    // only the gate's results appear.
    gate->m_Condition = unlocked;
    button->OnPing.Invoke();
    unlocked->SetValue(true);
    button->OnPing.Invoke();
    EXPECT_EQ(Journal(), (Lines{"No 0", "Yes 0"}));

    // Plain offers no bool to read. The failed cast ends up in the log as an error and neither
    // event is raised, so the journal stays at the two entries from before.
    gate->m_Condition = Make<Plain>("Plain");
    button->OnPing.Invoke();
    EXPECT_EQ(Journal().size(), 2u);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("InvalidCastException"), std::string::npos) << Errors()[0];
}

struct MultiCase {
    const char* name;
    bool andGate;
    // No value means the gate has no array at all, which succeeds; an empty vector is an array
    // without entries, which fails for both gate kinds.
    std::optional<std::vector<bool>> conditions;
    // Doubles as the name of the Stamp expected to ring.
    std::string result;  // "Yes", "No"
};

class MultiConditionalActionTest : public GateTest,
                                   public ::testing::WithParamInterface<MultiCase> {};

TEST_P(MultiConditionalActionTest, ReadsEveryConditionAndCombinesThem) {
    const MultiCase& c = GetParam();
    auto* gate = MakeGate<MultiConditionalAction>();
    gate->m_AndGate = c.andGate;
    Lines expected;
    if (c.conditions) {
        // Creates the array even when the case lists no conditions, which keeps the empty cases
        // apart from the cases without an array.
        gate->m_Conditions.emplace();
        for (size_t i = 0; i < c.conditions->size(); ++i) {
            const std::string name = "C" + std::to_string(i);
            gate->m_Conditions->push_back(MakeFlag(name, (*c.conditions)[i]));
            // A read is expected from every condition, even when an earlier one has settled the
            // result: OrTrueFalse must journal "C0.Read", "C1.Read", "Yes 0".
            expected.push_back(name + ".Read");
        }
    }
    expected.push_back(c.result + " 0");

    button->OnPing.Invoke();
    EXPECT_EQ(Journal(), expected);
    EXPECT_TRUE(m_Log.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Gates, MultiConditionalActionTest,
    ::testing::Values(MultiCase{"AndTrueTrue", true, std::vector<bool>{true, true}, "Yes"},
                      MultiCase{"AndTrueFalse", true, std::vector<bool>{true, false}, "No"},
                      MultiCase{"AndFalseTrue", true, std::vector<bool>{false, true}, "No"},
                      MultiCase{"OrFalseTrue", false, std::vector<bool>{false, true}, "Yes"},
                      MultiCase{"OrTrueFalse", false, std::vector<bool>{true, false}, "Yes"},
                      MultiCase{"OrFalseFalse", false, std::vector<bool>{false, false}, "No"},
                      MultiCase{"AndEmptyFails", true, std::vector<bool>{}, "No"},
                      MultiCase{"OrEmptyFails", false, std::vector<bool>{}, "No"},
                      MultiCase{"AndNoArraySucceeds", true, std::nullopt, "Yes"},
                      MultiCase{"OrNoArraySucceeds", false, std::nullopt, "Yes"}),
    [](const auto& info) { return std::string(info.param.name); });

// Conditions are read in order until one can't be used, and then neither event is raised. With C0,
// null, C2 only C0 is read; with C3, Plain the read of C3 comes before the failed cast.
TEST_F(GateTest, MultiConditionalActionRaisesNothingForAnUnusableCondition) {
    auto* gate = MakeGate<MultiConditionalAction>();
    gate->m_Conditions = std::vector<engine::Ref<engine::Object>>{MakeFlag("C0", true), nullptr,
                                                                  MakeFlag("C2", true)};
    button->OnPing.Invoke();
    gate->m_Conditions =
        std::vector<engine::Ref<engine::Object>>{MakeFlag("C3", true), Make<Plain>("Plain")};
    button->OnPing.Invoke();

    EXPECT_EQ(Journal(), (Lines{"C0.Read", "C3.Read"}));
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_NE(Errors()[0].find("NullReferenceException"), std::string::npos) << Errors()[0];
    EXPECT_NE(Errors()[1].find("InvalidCastException"), std::string::npos) << Errors()[1];
}

// A ball dropped on a floor that carries the contact event; the event rings a bell.
class EnterCollision2DEventTest : public ExtensionsTest {
  protected:
    EnterCollision2DEvent* Floor(std::optional<std::vector<engine::Ref<engine::Object>>> conds) {
        auto* floor = engine::SceneObject::Create("Floor");
        // Kept inactive until the conditions are set, so the component's creation callbacks
        // already find them.
        floor->SetActive(false);
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        // A box of height 1 centred at y = -0.5 has its top at y = 0.
        floor->AddComponent<engine::BoxCollider2D>()->SetSize({20, 1});
        auto* event = floor->AddComponent<EnterCollision2DEvent>();
        event->m_Conditions = std::move(conds);
        floor->SetActive(true);
        Wire({Link(event, 0, Make<Stamp>("Bell"), 0)});
        return event;
    }
    static void DropBall() {
        auto* ball = engine::SceneObject::Create("Ball");
        // With radius 0.25 the ball's lowest point starts at y = 0.05, just above the floor, so it
        // begins without contact and lands after a short fall.
        ball->GetTransform()->SetPosition({0, 0.3f, 0});
        ball->AddComponent<engine::CircleCollider2D>()->SetRadius(0.25f);
        ball->AddComponent<engine::Rigidbody2D>();
    }
    static size_t StepUntilRest() {
        // Each frame lasts one fixed physics step. The count is fixed at 60; nothing here measures
        // whether a ball has come to rest.
        for (int i = 0; i < 60; ++i)
            engine::PlayerLoop::Step(engine::Time::FixedDeltaTime());
        return Journal().size();
    }
};

TEST_F(EnterCollision2DEventTest, WithoutConditionsEveryContactIsRaised) {
    Floor(std::nullopt);
    DropBall();
    DropBall();
    StepUntilRest();
    // One ring for each ball: a ball that stays on the floor for the remaining frames must not
    // ring again. Only the prefix is compared below, because the landing frame depends on the
    // simulation.
    ASSERT_EQ(Journal().size(), 2u);
    EXPECT_TRUE(Journal()[0].starts_with("Bell ")) << Journal()[0];
}

TEST_F(EnterCollision2DEventTest, AFalseConditionStopsTheReadingAndTheRaise) {
    Flag* closed = MakeFlag("Closed", false);
    Flag* never = MakeFlag("Never", true);
    // The null entry is skipped without an error, unlike in MultiConditionalAction. Reading then
    // stops at the first false condition, so "Never" leaves no entry and the bell stays silent.
    Floor(std::vector<engine::Ref<engine::Object>>{nullptr, closed, never});
    DropBall();
    StepUntilRest();
    EXPECT_EQ(Journal(), (Lines{"Closed.Read"}));
}

TEST_F(EnterCollision2DEventTest, TrueConditionsLetTheContactThrough) {
    Flag* open = MakeFlag("Open", true);
    Flag* also = MakeFlag("Also", true);
    Floor(std::vector<engine::Ref<engine::Object>>{open, nullptr, also});
    DropBall();
    StepUntilRest();
    // Two reads and one ring: the null between the flags neither blocks the event nor ends the
    // reading, and both reads come before the raise.
    ASSERT_EQ(Journal().size(), 3u);
    EXPECT_EQ(Journal()[0], "Open.Read");
    EXPECT_EQ(Journal()[1], "Also.Read");
    EXPECT_TRUE(Journal()[2].starts_with("Bell ")) << Journal()[2];
}

}  // namespace
}  // namespace extensions_test
