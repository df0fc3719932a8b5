// Delays and the repeating timer, wired as a designer does (a button starts the delay, the
// delay's event calls a handler), stepped with chosen frame lengths and time scales.
#include "framework/wiring/extensions/delay_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "tests/framework/wiring/extensions/extensions_test_support.h"

namespace extensions_test {
namespace {

using Extensions::DelayEvent;
using Extensions::RandomDelayEvent;
using Extensions::RepeatingDelayEvent;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct DelayCase {
    const char* name;
    float delay;
    bool ignoreTimeScale;
    float timeScale;
    float frame;               // every frame's real length
    std::vector<int> presses;  // the button is pressed after these frames (0: before the first)
    int frames;
    Lines expected;  // "Bell <frame of the raise>"
    int errors;
};

class DelayEventTest : public ExtensionsTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayEventTest, RaisesOnAfterDelayWhenItsWaitIsOver) {
    const DelayCase& c = GetParam();
    engine::Time::SetTimeScale(c.timeScale);
    auto* button = Make<Publisher>("Button");
    auto* delay = Author<DelayEvent>("Delay", [&](DelayEvent& d) {
        d.m_Delay = c.delay;
        d.m_IgnoreTimeScale = c.ignoreTimeScale;
    });
    auto* bell = Make<Stamp>("Bell");
    Wire({Link(button, kOnPing, delay, 0), Link(delay, 0, bell, 0)});

    for (int frame = 0; frame <= c.frames; ++frame) {
        for (int press : c.presses)
            if (press == frame)
                button->OnPing.Invoke();
        if (frame < c.frames)
            engine::PlayerLoop::Step(c.frame);
    }
    EXPECT_EQ(Journal(), c.expected);
    EXPECT_EQ(Errors().size(), static_cast<size_t>(c.errors));
}

INSTANTIATE_TEST_SUITE_P(
    Waits, DelayEventTest,
    ::testing::Values(
        // Scaled time at 4 frames a second: pressed at 0.25 s, raised at 1.25 s.
        DelayCase{"OneSecond", 1, false, 1, 0.25f, {1}, 10, {"Bell 5"}, 0},
        // Every press waits on its own: two presses 0.5 s apart raise twice, 0.5 s apart.
        DelayCase{"TwoPresses", 1, false, 1, 0.25f, {0, 2}, 10, {"Bell 4", "Bell 6"}, 0},
        DelayCase{"HalfTimeScale", 1, false, 0.5f, 0.25f, {0}, 12, {"Bell 8"}, 0},
        DelayCase{"ZeroTimeScaleHoldsScaledTime", 1, false, 0, 0.25f, {0}, 40, {}, 0},
        DelayCase{"RealTimeIgnoresZeroTimeScale", 1, true, 0, 0.25f, {0}, 10, {"Bell 4"}, 0},
        DelayCase{"RealTimeIgnoresTheScale", 1, true, 4, 0.25f, {0}, 10, {"Bell 4"}, 0},
        // A frame longer than the scaled clock accepts (1/3 s) counts fully in real time only.
        DelayCase{"LongFrameRealTime", 1, true, 1, 3, {0}, 2, {"Bell 1"}, 0},
        DelayCase{"LongFrameScaled", 1, false, 1, 3, {0}, 3, {"Bell 3"}, 0},
        DelayCase{"ZeroIsTheNextFrame", 0, false, 1, 0.25f, {1}, 3, {"Bell 2"}, 0},
        DelayCase{"NegativeIsLoggedAndZero", -2, false, 1, 0.25f, {1}, 3, {"Bell 2"}, 1},
        DelayCase{"NaNIsLoggedAndZero", kNaN, false, 1, 0.25f, {1}, 3, {"Bell 2"}, 1},
        DelayCase{"InfinityIsLoggedAndNeverRaises", kInfinity, true, 1, 0.25f, {1}, 8, {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtensionsTest, DelayEventReadsItsSettingsWhenItStarts) {
    auto* button = Make<Publisher>("Button");
    auto* delay = Author<DelayEvent>("Delay", [](DelayEvent& d) { d.m_Delay = 1; });
    auto* bell = Make<Stamp>("Bell");
    Wire({Link(button, kOnPing, delay, 0), Link(delay, 0, bell, 0)});

    button->OnPing.Invoke();
    delay->m_Delay = 0.25f;
    delay->m_IgnoreTimeScale = true;
    engine::Time::SetTimeScale(0.5f);
    Steps(std::vector<float>(8, 0.25f));
    EXPECT_EQ(Journal(), (Lines{"Bell 8"}));
}

TEST_F(ExtensionsTest, DelayEventWaitsStopWithItsObject) {
    auto* button = Make<Publisher>("Button");
    auto* delay = Author<DelayEvent>("Delay", [](DelayEvent& d) { d.m_Delay = 0.5f; });
    auto* bell = Make<Stamp>("Bell");
    Wire({Link(button, kOnPing, delay, 0), Link(delay, 0, bell, 0)});

    button->OnPing.Invoke();
    Frames(1, 0.25f);
    delay->GetSceneObject()->SetActive(false);
    delay->GetSceneObject()->SetActive(true);
    Frames(4, 0.25f);
    EXPECT_TRUE(Journal().empty());

    // Pressed while its object is inactive: the engine refuses the wait with an error.
    delay->GetSceneObject()->SetActive(false);
    button->OnPing.Invoke();
    delay->GetSceneObject()->SetActive(true);
    Frames(4, 0.25f);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(Errors().size(), 1u);

    button->OnPing.Invoke();
    engine::Destroy(delay->GetSceneObject());
    Frames(4, 0.25f);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(ExtensionsTest, RandomDelayEventDrawsEachWaitInItsRange) {
    auto* button = Make<Publisher>("Button");
    auto* fixed = Author<RandomDelayEvent>("Fixed", [](RandomDelayEvent& d) {
        d.m_MinDelay = 2;
        d.m_MaxDelay = 2;
    });
    auto* ranged = Author<RandomDelayEvent>("Ranged", [](RandomDelayEvent& d) {
        d.m_MinDelay = 1;
        d.m_MaxDelay = 1.5f;
    });
    auto* exact = Make<Stamp>("Exact");
    auto* within = Make<Stamp>("Within");
    Wire({Link(button, kOnPing, fixed, 0), Link(fixed, 0, exact, 0),
          Link(button, kOnPing, ranged, 0), Link(ranged, 0, within, 0)});

    for (int press = 0; press < 20; ++press) {
        Journal().clear();
        button->OnPing.Invoke();
        const int pressed = engine::Time::FrameCount();
        Frames(10, 0.25f);
        // Whole frames of 0.25 s: 2 s is 8 frames; 1 to 1.5 s is 4 to 6.
        ASSERT_EQ(Journal().size(), 2u);
        const int waited = std::stoi(Journal()[0].substr(Journal()[0].find(' ') + 1)) - pressed;
        const int exactWait = std::stoi(Journal()[1].substr(Journal()[1].find(' ') + 1)) - pressed;
        EXPECT_TRUE(Journal()[0].starts_with("Within ")) << Journal()[0];
        EXPECT_GE(waited, 4);
        EXPECT_LE(waited, 6);
        EXPECT_EQ(exactWait, 8);
    }
}

// ---- RepeatingDelayEvent ----

struct RepeatCase {
    const char* name;
    float initial;
    float period;
    std::vector<float> frames;
    Lines expected;  // "Initial <frame>" and "Repeat <frame>"
    int errors;
};

class RepeatingDelayEventTest : public ExtensionsTest,
                                public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatingDelayEventTest, RaisesAtMostOneNoticePerFrameOnWholePeriods) {
    const RepeatCase& c = GetParam();
    engine::Time::SetMaximumDeltaTime(10);
    auto* timer = Author<RepeatingDelayEvent>("Timer", [&](RepeatingDelayEvent& t) {
        t.m_InitialDelay = c.initial;
        t.m_RepeatingDelay = c.period;
    });
    auto* initial = Make<Stamp>("Initial");
    auto* repeat = Make<Stamp>("Repeat");
    Wire({Link(timer, 0, initial, 0), Link(timer, 1, repeat, 0)});

    Steps(c.frames);
    EXPECT_EQ(Journal(), c.expected);
    EXPECT_EQ(Errors().size(), static_cast<size_t>(c.errors));
}

// The timer starts in frame 1, at the game time of that frame.
INSTANTIATE_TEST_SUITE_P(
    Periods, RepeatingDelayEventTest,
    ::testing::Values(
        RepeatCase{"Steady",
                   1,
                   0.5f,
                   std::vector<float>(9, 0.25f),
                   {"Initial 5", "Repeat 7", "Repeat 9"},
                   0},
        // A 3 s gap in frame 2: the initial notice at once, then one periodic notice per frame
        // until the reference time has caught up with the clock.
        RepeatCase{"LongFrameCatchesUpOnePerFrame",
                   1,
                   1,
                   {0.5f, 3, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
                   {"Initial 2", "Repeat 3", "Repeat 4", "Repeat 6"},
                   0},
        // The period does not drift with late frames: 0.75 s frames against a 1 s period.
        RepeatCase{"NoDrift",
                   0,
                   1,
                   std::vector<float>(6, 0.75f),
                   {"Initial 1", "Repeat 3", "Repeat 4", "Repeat 5"},
                   0},
        RepeatCase{"ZeroPeriodOnePerFrame",
                   0.5f,
                   0,
                   std::vector<float>(5, 0.25f),
                   {"Initial 3", "Repeat 4", "Repeat 5"},
                   0},
        RepeatCase{"NegativePeriodIsLoggedAndZero",
                   0,
                   -1,
                   std::vector<float>(3, 0.25f),
                   {"Initial 1", "Repeat 2", "Repeat 3"},
                   1},
        RepeatCase{"NaNInitialIsLoggedAndZero",
                   kNaN,
                   1,
                   std::vector<float>(5, 0.25f),
                   {"Initial 1", "Repeat 5"},
                   1},
        RepeatCase{"InfinitePeriodNeverRepeats",
                   0.25f,
                   kInfinity,
                   std::vector<float>(6, 1.0f),
                   {"Initial 2"},
                   0},
        RepeatCase{"InfiniteInitialNeverPasses", kInfinity, 1, std::vector<float>(6, 1.0f), {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtensionsTest, RepeatingDelayEventStopsAndRestartsOnWiredActions) {
    auto* stop = Make<Publisher>("Stop");
    auto* start = Make<Publisher>("Start");
    auto* timer = Author<RepeatingDelayEvent>("Timer", [](RepeatingDelayEvent& t) {
        t.m_InitialDelay = 0.5f;
        t.m_RepeatingDelay = 1;
    });
    auto* initial = Make<Stamp>("Initial");
    auto* repeat = Make<Stamp>("Repeat");
    Wire({Link(stop, kOnPing, timer, 1), Link(start, kOnPing, timer, 0), Link(timer, 0, initial, 0),
          Link(timer, 1, repeat, 0)});

    Frames(2, 0.25f);  // t = 0.5: the timer started at 0.25, the initial notice is due at 0.75
    stop->OnPing.Invoke();
    Frames(8, 0.25f);
    EXPECT_TRUE(Journal().empty());

    start->OnPing.Invoke();  // t = 2.5: from now, the initial delay
    Frames(2, 0.25f);
    EXPECT_EQ(Journal(), (Lines{"Initial 12"}));

    // After the initial notice, a restart waits only for the period, as a periodic notice.
    stop->OnPing.Invoke();
    Frames(4, 0.25f);
    start->OnPing.Invoke();  // t = 4
    Frames(4, 0.25f);
    EXPECT_EQ(Journal(), (Lines{"Initial 12", "Repeat 20"}));
}

TEST_F(ExtensionsTest, RepeatingDelayEventAuthoredStoppedWaitsForItsStart) {
    auto* start = Make<Publisher>("Start");
    auto* timer = Author<RepeatingDelayEvent>("Timer", [](RepeatingDelayEvent& t) {
        t.m_IsStarted = false;
        t.m_InitialDelay = 0.25f;
        t.m_RepeatingDelay = 0.25f;
    });
    auto* initial = Make<Stamp>("Initial");
    Wire({Link(start, kOnPing, timer, 0), Link(timer, 0, initial, 0)});

    Frames(4, 0.25f);
    EXPECT_TRUE(Journal().empty());
    start->OnPing.Invoke();
    Frames(1, 0.25f);
    EXPECT_EQ(Journal(), (Lines{"Initial 5"}));
}

TEST_F(ExtensionsTest, RepeatingDelayEventStandsStillAtZeroTimeScale) {
    auto* timer = Author<RepeatingDelayEvent>("Timer", [](RepeatingDelayEvent& t) {
        t.m_InitialDelay = 0.5f;
        t.m_RepeatingDelay = 0.5f;
    });
    auto* initial = Make<Stamp>("Initial");
    auto* repeat = Make<Stamp>("Repeat");
    Wire({Link(timer, 0, initial, 0), Link(timer, 1, repeat, 0)});

    Frames(1, 0.25f);
    engine::Time::SetTimeScale(0);
    Frames(10, 0.25f);
    EXPECT_TRUE(Journal().empty());
    engine::Time::SetTimeScale(1);
    Frames(4, 0.25f);
    EXPECT_EQ(Journal(), (Lines{"Initial 13", "Repeat 15"}));
}

}  // namespace
}  // namespace extensions_test
