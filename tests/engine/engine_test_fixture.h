#pragma once
// A fixture that starts and ends every case with a fresh engine (scenes, kept objects, templates,
// assets, routines, time) and captures the log; and a behaviour that writes its callbacks into a
// shared journal.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"

namespace engine_test {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::StaticState::ResetAll();
        engine::ResetEngine();
        Journal().clear();
    }
    void TearDown() override {
        engine::ResetEngine();
        Journal().clear();
    }
    static void Frames(int count, float seconds = 0.1f) {
        for (int i = 0; i < count; ++i)
            engine::PlayerLoop::Step(seconds);
    }
    engine::CapturingLogSink m_Log;
};

// Writes "<object name>.<callback>" for each callback; an optional hook runs after the entry.
class Recorder : public engine::Behaviour {
  public:
    std::function<void(Recorder&, const std::string&)> hook;
    bool recordFrames = true;  // Update, LateUpdate, FixedUpdate

    void Note(const std::string& what) {
        Journal().push_back(Name() + "." + what);
        if (hook)
            hook(*this, what);
    }

  protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        if (recordFrames)
            Note("Update");
    }
    void LateUpdate() override {
        if (recordFrames)
            Note("LateUpdate");
    }
    void FixedUpdate() override {
        if (recordFrames)
            Note("FixedUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

using Lines = std::vector<std::string>;

}  // namespace engine_test
