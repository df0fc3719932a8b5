#pragma once
// A whole fight built in code the way a designer authors it: a floor with its navigation
// surface, fighters built from the shared character parts (character_kit.h), a combat controller
// with both sides and a victory decider with win and lose asset events. The program's demo
// fight, the fight test and the fight benchmark all use it (no test framework here).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/data_asset.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "framework/world/asset_events/asset_event.h"
#include "game/characters/combat/combat_controller.h"
#include "game/characters/combat/fight_victory_decider.h"
#include "game/content/character_kit.h"

namespace Kelm::Quillmarch::Content {

enum class Side { Player, Enemy };

class FightWorld {
  public:
    CharacterKit kit;
    CharacterFaction* players = nullptr;
    CharacterFaction* enemies = nullptr;
    AnimationEventTag* hitTag = nullptr;
    engine::AnimationClip* attackClip = nullptr;
    engine::AnimatorController* animatorController = nullptr;
    CharacterAnimation* attackAnimation = nullptr;
    CharacterAnimation* dieAnimation = nullptr;
    CombatController* controller = nullptr;
    FightVictoryDecider* decider = nullptr;
    AssetEvent<>* win = nullptr;
    AssetEvent<>* lose = nullptr;
    // Every fighter made, in order; handles, since a test may destroy one.
    std::vector<engine::Ref<Character>> fighters;

    // A square floor of the given side centred on the origin, with its navigation surface.
    explicit FightWorld(float floorSize = 40) : kit(CharacterKit::Create()) {
        engine::SceneObject* floor = engine::SceneObject::Create("Floor");
        floor->SetLayer(kGroundLayer);
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        glm::vec3 size(floorSize, 1, floorSize);
        floor->AddComponent<engine::NavMeshSource>()->m_Size = size;
        floor->AddComponent<engine::BoxCollider>()->SetSize(size);
        engine::SceneObject::Create("Navigation")
            ->AddComponent<engine::NavMeshSurface>()
            ->BuildNavMesh();

        players = kit.players;
        enemies = kit.enemies;
        hitTag = kit.hitTag;
        attackClip = kit.attackClip;
        animatorController = kit.animatorController;
        attackAnimation = kit.attackAnimation;
        dieAnimation = kit.dieAnimation;

        win = engine::DataAsset::Create<AssetEvent<>>("Fight win");
        lose = engine::DataAsset::Create<AssetEvent<>>("Fight lose");
        win->m_LogOnInvoke = false;
        lose->m_LogOnInvoke = false;
        engine::SceneObject* combat = engine::SceneObject::Create("Combat");
        controller = combat->AddComponent<CombatController>();
        combat->SetActive(false);
        decider = combat->AddComponent<FightVictoryDecider>();
        decider->m_CombatController = controller;
        decider->m_PlayerFaction = players;
        decider->m_OnFightWin = win;
        decider->m_OnFightLose = lose;
        combat->SetActive(true);
    }

    // A fighter facing along +x (players) or -x (enemies), added to its side.
    Character* AddFighter(const std::string& name, Side side, glm::vec3 position,
                          const FighterSetup& setup = {}) {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        object->SetActive(false);
        object->GetTransform()->SetPosition(position);
        object->GetTransform()->SetRotation(
            engine::LookRotation(side == Side::Player ? glm::vec3(1, 0, 0) : glm::vec3(-1, 0, 0)));
        Character* character =
            BuildFighter(object, kit, side == Side::Player ? players : enemies, setup);
        object->SetActive(true);

        if (side == Side::Player)
            controller->AddCharacter(character);
        else
            controller->AddOpponent(character);
        fighters.emplace_back(character);
        return character;
    }

    // Lets the characters start (their reset), then starts the fight.
    void StartFight(float dt) {
        engine::PlayerLoop::Step(dt);
        controller->StartFight();
    }

    // Frames until the fight has ended, at most `limit`; the number of frames run.
    int RunToEnd(float dt, int limit) {
        int frames = 0;
        while (!controller->IsFightEnded() && frames < limit) {
            engine::PlayerLoop::Step(dt);
            ++frames;
        }
        return frames;
    }
};

}  // namespace Kelm::Quillmarch::Content

// The demo's earlier name.
namespace fight_demo = Kelm::Quillmarch::Content;
