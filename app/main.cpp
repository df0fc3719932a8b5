// The headless program: registers a small scene, runs the frame loop for a number of seconds and
// writes what happens to the log. It grows into the full game as the game layer is built.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/player_loop.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/text.h"
#include "framework/events/custom_event.h"

namespace {

using Kelm::Framework::GenericEventSystem::CustomEvent;

// Raises its event once a second of game time, from a routine.
class Beacon : public engine::Behaviour {
  public:
    CustomEvent<int> OnPulse;

  protected:
    void Start() override { StartRoutine(Pulse()); }

  private:
    engine::Routine Pulse() {
        for (int count = 1;; ++count) {
            co_await engine::WaitForSeconds(1.0f);
            OnPulse.Invoke(count);
        }
    }
};

// Listens to a beacon and reports each pulse.
class Listener : public engine::Behaviour {
  public:
    engine::Ref<Beacon> m_Beacon;

    void OnPulse(int count) {
        engine::Log::Info("Pulse " + engine::ToText(count) + " at " +
                              engine::ToText(engine::Time::GameTime()) + " s",
                          this);
    }

  protected:
    void OnEnable() override {
        if (m_Beacon)
            m_Beacon->OnPulse.AddListener(engine::Bind<&Listener::OnPulse>(this));
    }
    void OnDisable() override {
        if (m_Beacon)
            m_Beacon->OnPulse.RemoveListener(engine::Bind<&Listener::OnPulse>(this));
    }
};

void BuildDemoScene() {
    auto* beacon = engine::SceneObject::Create("Beacon")->AddComponent<Beacon>();
    auto* listener = engine::SceneObject::Create("Listener")->AddComponent<Listener>();
    listener->m_Beacon = beacon;
}

}  // namespace

int main(int argc, char** argv) {
    float seconds = argc > 1 ? std::strtof(argv[1], nullptr) : 5.0f;
    if (!(seconds > 0 && seconds < 3600))
        seconds = 5.0f;
    engine::SceneManager::RegisterScene("Demo", &BuildDemoScene);
    engine::SceneManager::LoadScene("Demo");
    const float frame = 1.0f / 60.0f;
    int frames = static_cast<int>(std::lround(seconds / frame));
    for (int i = 0; i < frames; ++i)
        engine::PlayerLoop::Step(frame);
    engine::Log::Info("Ran " + engine::ToText(frames) + " frames");
    return 0;
}
