// Joins: an event raised when all, or any, of several stored events have happened, with the
// happenings wired to publishers by position as a designer stores them.
#include "framework/wiring/extensions/happenings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "tests/framework/wiring/extensions/extensions_test_support.h"

namespace extensions_test {
namespace {

using Extensions::WhenAllHappen;
using Extensions::WhenAnyHappen;

// Two doors, each happening when pinged and cancelled when it reports a value; the join's event
// rings a bell.
class WhenAllHappenTest : public ExtensionsTest {
  protected:
    // The doors come first because the join stores pointers to them, and its happenings are filled
    // in while it is being authored, before it starts to listen. The bell is wired last and is the
    // one object here that writes to the journal.
    void SetUp() override {
        ExtensionsTest::SetUp();
        a = Make<Publisher>("A");
        b = Make<Publisher>("B");
        join = Author<WhenAllHappen>("Join", [&](WhenAllHappen& j) {
            j.m_Happenings.resize(2);
            j.m_Happenings[0].happen = On(a, kOnPing);
            j.m_Happenings[0].cancel = On(a, kOnValue);
            j.m_Happenings[1].happen = On(b, kOnPing);
            j.m_Happenings[1].cancel = On(b, kOnValue);
        });
        bell = Make<Stamp>("Bell");
        Wire({Link(join, 0, bell, 0)});
    }

    // "A" and "B" happen, "-A" and "-B" cancel.
    void Do(const std::string& step) {
        // The last letter picks the door and a leading minus picks the event, so "-A" sends a
        // value from door A, which cancels it.
        Publisher* door = step.back() == 'A' ? a : b;
        if (step.front() == '-')
            door->OnValue.Invoke(0);
        else
            door->OnPing.Invoke();
    }
    // Counting journal lines works as a count of raises only while nothing but the bell writes
    // there.
    size_t Raises() const { return Journal().size(); }

    Publisher* a = nullptr;
    Publisher* b = nullptr;
    WhenAllHappen* join = nullptr;
    Stamp* bell = nullptr;
};

struct JoinCase {
    const char* name;
    std::vector<std::string> steps;
    // Running totals, one for each step, not the raises of that step alone.
    std::vector<size_t> raisesAfter;
};

class WhenAllHappenSequence : public WhenAllHappenTest,
                              public ::testing::WithParamInterface<JoinCase> {};

TEST_P(WhenAllHappenSequence, RaisesOncePerHappenWhileAllAreSet) {
    const JoinCase& c = GetParam();
    // The loop below indexes both lists with the same i, so unequal lengths must stop the test
    // here.
    ASSERT_EQ(c.steps.size(), c.raisesAfter.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
        Do(c.steps[i]);
        EXPECT_EQ(Raises(), c.raisesAfter[i]) << "after step " << i << " " << c.steps[i];
    }
    EXPECT_TRUE(m_Log.Entries().empty());
}

// In AllThenMore the second step completes the pair and raises once. The third raises again,
// because a raise does not clear the flags. After "-A" the fifth step finds A unset and adds
// nothing, and the sixth sets it again for a total of 3.
INSTANTIATE_TEST_SUITE_P(
    Steps, WhenAllHappenSequence,
    ::testing::Values(
        JoinCase{"AllThenMore", {"A", "B", "A", "-A", "B", "A"}, {0, 1, 2, 2, 2, 3}},
        JoinCase{"RepeatsOfOneAreNotAll", {"B", "B", "B", "A"}, {0, 0, 0, 1}},
        JoinCase{"CancelBeforeHappening", {"-A", "-B", "A", "B"}, {0, 0, 0, 1}},
        JoinCase{"CancelAfterHappening", {"A", "-A", "B", "-B", "A", "B"}, {0, 0, 0, 0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WhenAllHappenTest, FlagsSurviveDisableWhileTheListenersAreOff) {
    Do("A");
    join->SetEnabled(false);
    // Neither call is heard while the join is disabled: B stays unset, and A keeps the flag it had
    // from before.
    Do("B");
    Do("-A");
    EXPECT_EQ(Raises(), 0u);
    EXPECT_TRUE(join->m_Happenings[0].IsHappened());
    EXPECT_FALSE(join->m_Happenings[1].IsHappened());

    join->SetEnabled(true);
    // A is still set from before the disable, so B alone completes the pair.
    Do("B");
    EXPECT_EQ(Raises(), 1u);
    // Exactly one listener per happening after the re-enable.
    Do("A");
    // A listener added twice by the re-enable would make this 3.
    EXPECT_EQ(Raises(), 2u);
}

TEST_F(WhenAllHappenTest, ADestroyedDoorIsSkippedWhenTheJoinIsDisabled) {
    Do("A");
    engine::Destroy(b->GetSceneObject());
    EndFrame();
    // Disabling takes the listeners off, and by now one of the two publishers is gone. The pass
    // has to step over it without logging and still handle the living door.
    join->GetSceneObject()->SetActive(false);
    join->GetSceneObject()->SetActive(true);
    Do("A");
    // B never happened before it was destroyed, so A alone cannot complete the join.
    EXPECT_EQ(Raises(), 0u);
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(ExtensionsTest, WhenAllHappenWithNoOrUnresolvableHappeningsNeverRaises) {
    auto* door = Make<Publisher>("Door");
    auto* empty = Author<WhenAllHappen>("Empty");
    auto* broken = Author<WhenAllHappen>("Broken", [&](WhenAllHappen& j) {
        j.m_Happenings.resize(1);
        // Index 9 matches none of the door's events. The three raises below show that it was not
        // bound to one of those instead.
        j.m_Happenings[0].happen = On(door, 9);
        j.m_Happenings[0].cancel = On(nullptr, 0);
    });
    auto* bell = Make<Stamp>("Bell");
    Wire({Link(empty, 0, bell, 0), Link(broken, 0, bell, 0)});

    door->OnPing.Invoke();
    door->OnValue.Invoke(1);
    door->OnPair.Invoke(1, 2);
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(ExtensionsTest, WhenAllHappenCopiesListenOnTheirOwn) {
    auto* door = Make<Publisher>("Door");
    auto* join = Author<WhenAllHappen>("Join", [&](WhenAllHappen& j) {
        j.m_Happenings.resize(1);
        j.m_Happenings[0].happen = On(door, kOnPing);
    });
    auto* bell = Make<Stamp>("Bell");
    // The copy is made before any wiring, so each join gets a bell of its own, while both listen
    // to the same door.
    WhenAllHappen* copy = engine::Instantiate(join);
    auto* copyBell = Make<Stamp>("CopyBell");
    Wire({Link(join, 0, bell, 0), Link(copy, 0, copyBell, 0)});

    door->OnPing.Invoke();
    EXPECT_EQ(Journal(), (Lines{"CopyBell 0", "Bell 0"}));

    engine::Destroy(join->GetSceneObject());
    // Ending the frame completes the destruction and moves the frame count on, which is why the
    // copy's next line reads 1.
    EndFrame();
    Journal().clear();
    door->OnPing.Invoke();
    EXPECT_EQ(Journal(), (Lines{"CopyBell 1"}));
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(ExtensionsTest, WhenAnyHappenRaisesForEachStoredEventWhileEnabled) {
    auto* a = Make<Publisher>("A");
    auto* b = Make<Publisher>("B");
    auto* any = Author<WhenAnyHappen>("Any", [&](WhenAnyHappen& j) {
        // Two usable entries, then an index with no event behind it and an entry with no object.
        // The last two are passed over silently.
        j.m_Happenings = {On(a, kOnPing), On(b, kOnPair), On(b, 5), On(nullptr, 0)};
    });
    auto* bell = Make<Stamp>("Bell");
    Wire({Link(any, 0, bell, 0)});

    a->OnPing.Invoke();
    b->OnPair.Invoke(1, 0.5f);
    // B's ping is not among the stored events, so it adds nothing to the two raises before it.
    b->OnPing.Invoke();
    EXPECT_EQ(Journal().size(), 2u);

    any->SetEnabled(false);
    // Missed while disabled and not made up for later: only the ping after the re-enable counts,
    // giving 3.
    a->OnPing.Invoke();
    any->SetEnabled(true);
    a->OnPing.Invoke();
    EXPECT_EQ(Journal().size(), 3u);
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(ExtensionsTest, JoinsReportAnObjectThatPublishesNoEvents) {
    auto* plain = Make<Plain>("Plain");
    Author<WhenAnyHappen>("Any", [&](WhenAnyHappen& j) { j.m_Happenings = {On(plain, 0)}; });
    // Creating the component is enough to get the report, with no event raised. Unlike an empty
    // entry, an object of the wrong kind is an error.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("InvalidCastException"), std::string::npos) << Errors()[0];
}

}  // namespace
}  // namespace extensions_test
