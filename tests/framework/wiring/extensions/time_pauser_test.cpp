// Pausing and resuming game time through wired buttons, with the asset's events ringing bells.
#include "framework/wiring/extensions/time_pauser.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/player_loop.h"
#include "tests/framework/wiring/extensions/extensions_test_support.h"

namespace extensions_test {
namespace {

using Extensions::TimePauser;

// Runs a pausing asset through scripted button presses and compares the final time scale and the
// events it raised. Each case sets a start scale and the asset's two settings, then wires three
// buttons to the asset's actions: 0 pauses, 1 resumes, 2 toggles. The asset's events 0 and 1 are
// wired onward to stamps that write to the journal, so a step travels from button to asset to time
// scale and back out as a journal line. A last test steps frames to show which clocks a pause
// holds.
struct PauseCase {
    const char* name;
    // When true, a resume goes back to the scale in force before the pause, or to 1 if none is
    // remembered; resumeScale is then not consulted, as the case with 3 that still ends at 1
    // shows.
    bool resumeWithPreviousScale;
    // Counts only when the flag above is false; a negative, NaN or infinite value gives way to 1.
    float resumeScale;
    float startScale;
    // "pause", "resume", "toggle", or "scale=<x>" (the game sets the scale itself).
    std::vector<std::string> steps;
    float endScale;
    Lines events;  // "Paused" and "Resumed"
};

class TimePauserTest : public ExtensionsTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(TimePauserTest, PausesAndResumesTheTimeScale) {
    const PauseCase& c = GetParam();
    engine::Time::SetTimeScale(c.startScale);
    auto* pauser = engine::DataAsset::Create<TimePauser>("Time_Pauser");
    pauser->m_ResumeWithPreviousScale = c.resumeWithPreviousScale;
    pauser->m_ResumeScale = c.resumeScale;
    auto* pause = Make<Publisher>("Pause");
    auto* resume = Make<Publisher>("Resume");
    auto* toggle = Make<Publisher>("Toggle");
    // The links must exist before the first step, since the buttons reach the asset only through
    // them.
    Wire({Link(pause, kOnPing, pauser, 0), Link(resume, kOnPing, pauser, 1),
          Link(toggle, kOnPing, pauser, 2), Link(pauser, 0, Make<Stamp>("Paused"), 0),
          Link(pauser, 1, Make<Stamp>("Resumed"), 0)});

    for (const std::string& step : c.steps) {
        // Whatever is not one of the three words is read as a scale: substr(6) drops "scale=", so
        // "scale=0" sets 0 behind the asset's back. A misspelled step throws here rather than
        // being skipped.
        if (step == "pause")
            pause->OnPing.Invoke();
        else if (step == "resume")
            resume->OnPing.Invoke();
        else if (step == "toggle")
            toggle->OnPing.Invoke();
        else
            engine::Time::SetTimeScale(std::stof(step.substr(6)));
    }
    EXPECT_EQ(engine::Time::TimeScale(), c.endScale);
    Lines events;
    // Keeps the text before the first space; a line without one stays whole, because find then
    // gives npos.
    for (const std::string& line : Journal())
        events.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(pauser->IsPaused(), c.endScale == 0);
}

// NaN is false in every ordered comparison, so a plain "not above zero" test would let it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// In RememberedScaleIsUsedOnce the pause stores 0.5 and the first resume restores it. The game
// then sets 0 itself, so the second resume finds nothing remembered and ends at 1, with a second
// "Resumed".
INSTANTIATE_TEST_SUITE_P(
    Steps, TimePauserTest,
    ::testing::Values(
        PauseCase{"ResumesThePreviousScale",
                  true,
                  1,
                  0.5f,
                  {"pause", "resume"},
                  0.5f,
                  {"Paused", "Resumed"}},
        PauseCase{"ASecondPauseDoesNothing",
                  true,
                  1,
                  0.5f,
                  {"pause", "pause", "resume"},
                  0.5f,
                  {"Paused", "Resumed"}},
        PauseCase{"ResumeWhileRunningDoesNothing", true, 2, 0.5f, {"resume", "resume"}, 0.5f, {}},
        PauseCase{"PausedElsewhereResumesWithOne", true, 0, 0, {"resume"}, 1, {"Resumed"}},
        PauseCase{
            "PausedElsewhereResumesWithTheResumeScale", false, 2, 0, {"resume"}, 2, {"Resumed"}},
        PauseCase{"ResumeScaleInsteadOfThePrevious",
                  false,
                  2,
                  0.5f,
                  {"pause", "resume"},
                  2,
                  {"Paused", "Resumed"}},
        PauseCase{"NoUsableScaleResumesWithOne",
                  false,
                  -3,
                  0.5f,
                  {"pause", "resume"},
                  1,
                  {"Paused", "Resumed"}},
        PauseCase{"NaNResumeScaleResumesWithOne",
                  false,
                  kNaN,
                  0.5f,
                  {"pause", "resume"},
                  1,
                  {"Paused", "Resumed"}},
        PauseCase{"InfiniteResumeScaleResumesWithOne",
                  false,
                  kInfinity,
                  0.5f,
                  {"pause", "resume"},
                  1,
                  {"Paused", "Resumed"}},
        // The remembered scale is forgotten at each resume.
        PauseCase{"RememberedScaleIsUsedOnce",
                  true,
                  3,
                  0.5f,
                  {"pause", "resume", "scale=0", "resume"},
                  1,
                  {"Paused", "Resumed", "Resumed"}},
        PauseCase{"TogglePausesAndResumes",
                  true,
                  1,
                  0.75f,
                  {"toggle", "toggle", "toggle"},
                  0,
                  {"Paused", "Resumed", "Paused"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtensionsTest, TimePauserHoldsScaledTimeButNotRealTime) {
    auto* pauser = engine::DataAsset::Create<TimePauser>("Time_Pauser");
    auto* button = Make<Publisher>("Button");
    Wire({Link(button, kOnPing, pauser, 2)});

    button->OnPing.Invoke();
    // Four frames of 0.25 s make exactly 1 s, as 0.25 has an exact float form; only the unscaled
    // clock moves while paused.
    Frames(4, 0.25f);
    EXPECT_EQ(engine::Time::GameTime(), 0);
    EXPECT_EQ(engine::Time::UnscaledTime(), 1);
    button->OnPing.Invoke();
    Frames(4, 0.25f);
    EXPECT_EQ(engine::Time::GameTime(), 1);
}

}  // namespace
}  // namespace extensions_test
