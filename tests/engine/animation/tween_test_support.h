#pragma once
// The tween tests' probe and fixture, shared by the tests of each tween source.
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/animation/tween.h"
#include "engine/core/delegate.h"
#include "engine/core/text.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {

using engine::Ease;
using engine::LoopType;
using engine::SceneObject;
using engine::Sequence;
using engine::Tween;
using engine::TweenHandle;

// Writes "<name> <callback>" for each callback of its tween; an optional hook runs after the
// entry, so cases can act from inside a callback.
struct Probe {
    std::string name;
    TweenHandle handle;
    std::function<void(Probe&, const std::string&)> hook;

    explicit Probe(std::string n) : name(std::move(n)) {}

    void Note(const std::string& what) {
        Journal().push_back(name + " " + what);
        if (hook)
            hook(*this, what);
    }
    void Step(float value) { Note("step " + engine::ToText(value)); }
    void Started() { Note("start"); }
    void Updated() { Note("update"); }
    void Completed() { Note("complete"); }
    void Killed() { Note("kill"); }
    void Played() { Note("play"); }
    void Paused() { Note("pause"); }
    void Rewound() { Note("rewind"); }
    void StepCompleted() { Note("step complete"); }
    void Called() { Note("call"); }

    // Notes every callback but the step of any tween.
    TweenHandle& Watch(TweenHandle& tween) {
        return tween.OnStart(engine::Bind<&Probe::Started>(this))
            .OnPlay(engine::Bind<&Probe::Played>(this))
            .OnPause(engine::Bind<&Probe::Paused>(this))
            .OnUpdate(engine::Bind<&Probe::Updated>(this))
            .OnRewind(engine::Bind<&Probe::Rewound>(this))
            .OnStepComplete(engine::Bind<&Probe::StepCompleted>(this))
            .OnComplete(engine::Bind<&Probe::Completed>(this))
            .OnKill(engine::Bind<&Probe::Killed>(this));
    }
    // As Start, with the play, pause, rewind and step-complete callbacks noted too.
    TweenHandle& StartAll(float duration, float from = 0, float to = 10) {
        handle = Tween::To(from, to, duration, engine::Bind<&Probe::Step>(this));
        handle.SetEase(Ease::Linear);
        return Watch(handle);
    }

    // A tween of 0..10 over `duration` with every callback noted; linear, so values read plainly.
    TweenHandle& Start(float duration, float from = 0, float to = 10) {
        handle = Tween::To(from, to, duration, engine::Bind<&Probe::Step>(this));
        return handle.SetEase(Ease::Linear)
            .OnStart(engine::Bind<&Probe::Started>(this))
            .OnUpdate(engine::Bind<&Probe::Updated>(this))
            .OnComplete(engine::Bind<&Probe::Completed>(this))
            .OnKill(engine::Bind<&Probe::Killed>(this));
    }
    // Only the steps, for cases about timing.
    TweenHandle& StartSteps(float duration) {
        handle = Tween::To(0, 10, duration, engine::Bind<&Probe::Step>(this));
        return handle.SetEase(Ease::Linear);
    }
};

class TweenTest : public EngineTest {
  protected:
    // Frames of a quarter second: exact in binary, so positions land exactly on the end.
    static void Quarters(int count) { Frames(count, 0.25f); }
};

}  // namespace engine_test
