// The headless program: runs a fight between two groups in the frame loop and writes what happens
// to the log (every hit, every death, the start and the end of the fight, and its outcome). It
// grows into the full game as the game layer is built.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/core/text.h"
#include "game/content/fight_world.h"

namespace {

using namespace fight_demo;

// Reports the fight as it goes; lives on the combat object of the scene.
class FightReporter : public engine::Behaviour {
  public:
    engine::Ref<CombatController> m_Controller;

    void Watch(Character* character) {
        CharacterFighter* fighter = character->Fighter();
        // The fighter's events carry no owner for hits, so each hit is reported through a
        // small listener that knows whom it belongs to.
        fighter->m_OnGetDamage.AddListener(engine::Delegate<void(float, float)>::Callable(
            [character = engine::Ref<Character>(character)](float damage, float health) {
                if (character)
                    engine::Log::Info(fmt::format("{0} takes {1} and has {2} left",
                                                  character->GetSceneObject()->Name(),
                                                  engine::ToText(damage), engine::ToText(health)));
            }));
        fighter->m_OnDie.AddListener(engine::Bind<&FightReporter::OnDie>(this));
    }

    void OnStart() { engine::Log::Info("The fight starts"); }
    void OnEnd(const CharacterList& survivors) {
        std::string names;
        for (Character* survivor : survivors)
            names += (names.empty() ? "" : ", ") + survivor->GetSceneObject()->Name();
        engine::Log::Info(fmt::format("The fight ends at {0} s; survivors: {1}",
                                      engine::ToText(engine::Time::GameTime()),
                                      names.empty() ? "none" : names));
    }
    void OnDie(Character* character) {
        engine::Log::Info(character->GetSceneObject()->Name() + " falls");
    }

  protected:
    void Start() override {
        if (!m_Controller)
            return;
        m_Controller->OnStartFight.AddListener(engine::Bind<&FightReporter::OnStart>(this));
        m_Controller->OnEndFight.AddListener(engine::Bind<&FightReporter::OnEnd>(this));
    }
};

std::unique_ptr<FightWorld> g_World;

void BuildFightScene() {
    g_World = std::make_unique<FightWorld>();
    FightWorld* world = g_World.get();
    world->win->m_LogOnInvoke = true;
    world->lose->m_LogOnInvoke = true;

    // Three sturdy knights against four quick, frail raiders.
    FighterSetup knight;
    knight.health = 120;
    knight.defense = 20;
    knight.power = 14;
    FighterSetup raider;
    raider.health = 60;
    raider.power = 9;
    raider.attackSpeed = 140;
    raider.walkSpeed = 4;
    for (int i = 0; i < 3; ++i)
        world->AddFighter("Knight " + engine::ToText(i + 1), Side::Player, {-6, 0, -3 + 3.0f * i},
                          knight);
    for (int i = 0; i < 4; ++i)
        world->AddFighter("Raider " + engine::ToText(i + 1), Side::Enemy, {6, 0, -4.5f + 3.0f * i},
                          raider);

    auto* reporter = world->controller->GetSceneObject()->AddComponent<FightReporter>();
    reporter->m_Controller = world->controller;
    for (const auto& fighter : world->fighters)
        reporter->Watch(fighter.Get());
}

}  // namespace

int main(int argc, char** argv) {
    float seconds = argc > 1 ? std::strtof(argv[1], nullptr) : 120.0f;
    if (!(seconds > 0 && seconds < 3600))
        seconds = 120.0f;
    engine::SceneManager::RegisterScene("Fight", &BuildFightScene);
    engine::SceneManager::LoadScene("Fight");
    const float frame = 1.0f / 60.0f;
    // The scene loads at the end of the first frame; its characters reset on the next.
    engine::PlayerLoop::Step(frame);
    engine::PlayerLoop::Step(frame);
    g_World->controller->StartFight();
    int limit = static_cast<int>(std::lround(seconds / frame));
    int frames = g_World->RunToEnd(frame, limit);
    engine::Log::Info("Ran " + engine::ToText(frames + 2) + " frames");
    return g_World->controller->IsFightEnded() ? 0 : 1;
}
