// Switching many activatables at once: order, short-circuit, absent entries, bad entries.
#include "framework/foundation/values/multiple_activator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/data_asset.h"
#include "engine/core/exceptions.h"
#include "engine/core/scene_object.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace {
using namespace Kelm::Framework::Activation;
using namespace Kelm::Framework::GenericEventSystem;
using foundation_test::FoundationTest;
using Lines = std::vector<std::string>;

// One journal takes the lines of both kinds of activatable, so a test can compare the order of
// calls across them. It outlives each test, and the fixture clears it in SetUp.
Lines& Calls() {
    static Lines calls;
    return calls;
}

// Writes each call to the journal under its object's name. Tests set m_On directly when they want
// to change the state without adding a line.
class Switch : public engine::Behaviour, public IActivatable {
  public:
    bool IsActivated() const override {
        Calls().push_back(Name() + ".IsActivated");
        return m_On;
    }
    void Activate(bool isActivated) override {
        Calls().push_back(Name() + ".Activate " + (isActivated ? "on" : "off"));
        m_On = isActivated;
    }
    bool m_On = false;
};

// Data assets can be activatables too.
class SwitchAsset : public engine::DataAsset, public IActivatable {
  public:
    // Leaves no line in the journal, unlike the query on Switch; only switching an asset is
    // recorded.
    bool IsActivated() const override { return m_On; }
    void Activate(bool isActivated) override {
        Calls().push_back(Name() + ".Activate " + (isActivated ? "on" : "off"));
        m_On = isActivated;
    }
    bool m_On = false;
};

// Can be stored as an entry because it is a Behaviour, but it lacks IActivatable, so the cast
// fails once the entry is used.
class NotActivatable : public engine::Behaviour {};

class Activator : public FoundationTest {
  protected:
    void SetUp() override {
        FoundationTest::SetUp();
        Calls().clear();
        m_Activator = engine::SceneObject::Create("Activator")->AddComponent<MultipleActivator>();
    }
    Switch* MakeSwitch(const std::string& name, bool on) {
        auto* s = engine::SceneObject::Create(name)->AddComponent<Switch>();
        s->m_On = on;
        return s;
    }
    MultipleActivator* m_Activator = nullptr;
};

TEST_F(Activator, WithNoEntriesReportsActivated) {
    EXPECT_TRUE(m_Activator->IsActivated());
    m_Activator->Activate(false);
    // With no entries there is nothing to switch off, and "all are activated" holds for an empty
    // list, so the answer stays true.
    EXPECT_TRUE(m_Activator->IsActivated());
}

TEST_F(Activator, ReportsActivatedOnlyWhenAllAreAndStopsAskingAtTheFirstThatIsNot) {
    Switch* a = MakeSwitch("A", true);
    Switch* b = MakeSwitch("B", false);
    Switch* c = MakeSwitch("C", true);
    m_Activator->m_Activatables = {a, b, c};
    EXPECT_FALSE(m_Activator->IsActivated());
    // B's false settles the answer, so C is not asked.
    EXPECT_EQ(Calls(), (Lines{"A.IsActivated", "B.IsActivated"}));

    b->m_On = true;
    Calls().clear();
    EXPECT_TRUE(m_Activator->IsActivated());
    EXPECT_EQ(Calls(), (Lines{"A.IsActivated", "B.IsActivated", "C.IsActivated"}));
}

TEST_F(Activator, SwitchesEveryLiveEntryInOrderAndSkipsAbsentOrDestroyedOnes) {
    Switch* a = MakeSwitch("A", false);
    Switch* gone = MakeSwitch("Gone", false);
    auto* asset = engine::DataAsset::Create<SwitchAsset>("Asset");
    m_Activator->m_Activatables = {a, nullptr, gone, asset};
    // The entry stays in the list while its object is destroyed. The frame that follows lets the
    // destruction finish, so the activator then meets a dead reference.
    engine::Destroy(gone->GetSceneObject());
    Frames(1, 0.1f);

    m_Activator->Activate();
    m_Activator->Deactivate();
    // Both calls walk the live entries in list order, whether component or asset, and Gone leaves
    // no line.
    EXPECT_EQ(Calls(), (Lines{"A.Activate on", "Asset.Activate on", "A.Activate off",
                              "Asset.Activate off"}));
    Calls().clear();
    asset->m_On = false;
    EXPECT_FALSE(m_Activator->IsActivated()) << "destroyed and absent entries are skipped";
    // Deactivate left A off, so its false ends the query at once.
    EXPECT_EQ(Calls(), (Lines{"A.IsActivated"}));
}

TEST_F(Activator, EntryThatIsNotActivatableFailsWhenReached) {
    Switch* a = MakeSwitch("A", true);
    auto* wrong = engine::SceneObject::Create("Wrong")->AddComponent<NotActivatable>();
    Switch* c = MakeSwitch("C", false);
    m_Activator->m_Activatables = {a, wrong, c};
    // Entries are cast one at a time while being switched, not checked beforehand. A has therefore
    // already been switched when the exception leaves, and it is not switched back.
    EXPECT_THROW(m_Activator->Activate(true), engine::InvalidCastException);
    EXPECT_EQ(Calls(), (Lines{"A.Activate on"})) << "entries after the bad one are not reached";
    // A is on, so the query goes past it and reaches the bad entry. The cast to void discards the
    // result on purpose.
    EXPECT_THROW((void)m_Activator->IsActivated(), engine::InvalidCastException);

    // Not reached when an earlier entry already answered false.
    a->m_On = false;
    EXPECT_FALSE(m_Activator->IsActivated());
}

TEST_F(Activator, PublishedActionsSwitchTheEntries) {
    Switch* a = MakeSwitch("A", false);
    m_Activator->m_Activatables = {a};
    const foundation_test::Actions actions = foundation_test::PublishedActions(*m_Activator);
    // Activate is published twice, once with a bool and once without arguments. The indices used
    // below rely on this order.
    EXPECT_EQ(foundation_test::ActionNames(actions), (Lines{"Activate", "Activate", "Deactivate"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(actions), (Lines{"bool", "", ""}));
    // The calls go on, off, on, so each published action shows its own effect in the journal.
    foundation_test::CallAction(actions[0], true);
    foundation_test::CallAction(actions[2]);
    foundation_test::CallAction(actions[1]);
    EXPECT_EQ(Calls(), (Lines{"A.Activate on", "A.Activate off", "A.Activate on"}));
}

// Keeps the handler passed with each notice, so the test can check both who sent it and how often.
struct DestroyJournal {
    std::vector<IMultipleEventHandler*> calls;
    void Destroyed(IMultipleEventHandler* handler) { calls.push_back(handler); }
};

TEST_F(Activator, DestructionNoticeCallsItsSubscriptionsWithTheActivator) {
    DestroyJournal journal;
    // The subscription holds a pointer to the journal, which must stay alive until the notice has
    // been sent; here it lives to the end of the test.
    m_Activator->AddOnDestroy(engine::Bind<&DestroyJournal::Destroyed>(&journal));
    // Only the component is destroyed, not its scene object, and the notice must still go out.
    engine::Destroy(m_Activator);
    Frames(1, 0.1f);
    // Comparing with a list of one entry also proves that the notice came only once.
    EXPECT_EQ(journal.calls, (std::vector<IMultipleEventHandler*>{m_Activator}));
}

TEST_F(Activator, CopyPointsAtTheCopiedEntriesInsideItsHierarchy) {
    engine::SceneObject* root = engine::SceneObject::Create("Root");
    auto* activator = root->AddComponent<MultipleActivator>();
    engine::SceneObject* child = engine::SceneObject::Create("Child");
    child->GetTransform()->SetParent(root->GetTransform());
    auto* inside = child->AddComponent<Switch>();
    Switch* outside = MakeSwitch("Outside", false);
    // One entry lies below the activator's own object and one elsewhere in the scene, because
    // copying treats the two differently.
    activator->m_Activatables = {inside, outside};

    // Copying the component copies its scene object and children too. A reference into that
    // hierarchy must move to the copied child, or the copy would switch the original's parts; a
    // reference to the outside stays as it is.
    auto* copy = engine::Instantiate(activator);
    ASSERT_EQ(copy->m_Activatables.size(), 2u);
    EXPECT_NE(copy->m_Activatables[0].Get(), inside);
    EXPECT_EQ(copy->m_Activatables[0].Get(),
              copy->GetSceneObject()->GetComponentInChildren<Switch>());
    EXPECT_EQ(copy->m_Activatables[1].Get(), outside);
}

}  // namespace
