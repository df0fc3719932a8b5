#pragma once
// A whole fight built in code the way a designer authors it: a floor with its navigation
// surface, and characters made of the fighter, faction, movement on a navigation agent, an
// animator whose attack clip marks the impact with a "ForwardEvent", the forwarder, the wiring
// records (impact -> MeleeAttack.ApplayDamage, push event -> CharacterPusher.PushCharacters) and
// the animation part; a combat controller with both sides and a victory decider with win and
// lose asset events. The program's demo fight, the fight test and the fight benchmark all use it
// (no test framework here).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/core/data_asset.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "framework/wiring/registration/event_registeror.h"
#include "framework/world/animation/animation_event_forwarder.h"
#include "framework/world/asset_events/asset_event.h"
#include "game/characters/animation/character_animation.h"
#include "game/characters/animation/character_animation_controller.h"
#include "game/characters/combat/character_pusher.h"
#include "game/characters/combat/combat_controller.h"
#include "game/characters/combat/fight_victory_decider.h"
#include "game/characters/combat/melee_attack.h"
#include "game/characters/core/character.h"
#include "game/characters/movement/character_movement.h"

namespace fight_demo {

using namespace Kelm::Quillmarch::CharacterControlling;
using Kelm::Framework::AnimationManaging::AnimationEventForwarder;
using Kelm::Framework::AnimationManaging::AnimationEventTag;
using Kelm::Framework::AssetEvents::AssetEvent;
using Kelm::Framework::GenericEventSystem::AwakeeEventRegisteror;
using Kelm::Framework::GenericEventSystem::RegisterData;
using Kelm::Quillmarch::CombatManaging::FightVictoryDecider;

constexpr int kGroundLayer = 8;
constexpr int kCharacterLayer = 9;
// The attack clip: one second long, the blow lands half-way.
constexpr float kAttackClipLength = 1.0f;
constexpr float kImpactTime = 0.5f;
// Published positions the wiring records name.
constexpr int kForwarderHitEvent = 0;   // the forwarder's event of the hit tag
constexpr int kApplayDamageAction = 0;  // MeleeAttack: ApplayDamage
constexpr int kPushCharacterEvent = 4;  // MeleeAttack: after the four task events
constexpr int kPushCharactersAction = 0;

// The authored values of one fighter.
struct FighterSetup {
    float health = 100;
    float defense = 0;
    float power = 10;
    float splash = 1;
    float range = 1.5f;
    float attackRadius = 2.5f;
    float attackTime = 1;   // seconds at speed 100
    int attackSpeed = 100;  // percent
    float walkSpeed = 3;
    float pushForce = 2;
    // Without it the push event is left unwired: hits knock nobody back.
    bool knockBack = true;
};

enum class Side { Player, Enemy };

class FightWorld {
  public:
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
    explicit FightWorld(float floorSize = 40) {
        engine::SceneObject* floor = engine::SceneObject::Create("Floor");
        floor->SetLayer(kGroundLayer);
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        glm::vec3 size(floorSize, 1, floorSize);
        floor->AddComponent<engine::NavMeshSource>()->m_Size = size;
        floor->AddComponent<engine::BoxCollider>()->SetSize(size);
        engine::SceneObject::Create("Navigation")
            ->AddComponent<engine::NavMeshSurface>()
            ->BuildNavMesh();

        players = engine::DataAsset::Create<CharacterFaction>("Players");
        enemies = engine::DataAsset::Create<CharacterFaction>("Enemies");
        players->m_Opponents = {enemies};
        enemies->m_Opponents = {players};

        hitTag = engine::DataAsset::Create<AnimationEventTag>("Hit");
        attackClip = engine::DataAsset::Create<engine::AnimationClip>("Swing");
        attackClip->m_Length = kAttackClipLength;
        attackClip->AddEvent(kImpactTime, "ForwardEvent", hitTag);
        auto* idleClip = engine::DataAsset::Create<engine::AnimationClip>("Idle");
        idleClip->m_Loop = true;
        auto* dieClip = engine::DataAsset::Create<engine::AnimationClip>("Fall");

        animatorController = engine::DataAsset::Create<engine::AnimatorController>("Fighter");
        animatorController->AddParameter(CharacterAnimationController::MoveSpeedParameter,
                                         engine::AnimatorParameterType::Float);
        animatorController
            ->AddParameter(CharacterAnimationController::AttackSpeedParameter,
                           engine::AnimatorParameterType::Float)
            .m_DefaultFloat = 1;
        animatorController->AddParameter("Attack", engine::AnimatorParameterType::Trigger);
        animatorController->AddParameter("Die", engine::AnimatorParameterType::Trigger);
        animatorController->AddState("Idle", idleClip);
        animatorController->AddState("Attack", attackClip).m_SpeedParameter =
            CharacterAnimationController::AttackSpeedParameter;
        animatorController->AddState("Die", dieClip);
        // Swings start only from rest, so a fallen fighter never swings again.
        animatorController->AddTransition("Idle", "Attack",
                                          {{engine::AnimatorConditionMode::If, "Attack", 0}});
        animatorController->AddTransition("Attack", "Idle").m_AtEnd = true;
        animatorController->AddTransition("", "Die",
                                          {{engine::AnimatorConditionMode::If, "Die", 0}});

        attackAnimation = Animation("Attack", attackClip, 1);
        dieAnimation = Animation("Die", dieClip, 10);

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
        object->SetLayer(kCharacterLayer);
        object->GetTransform()->SetPosition(position);
        object->GetTransform()->SetRotation(
            engine::LookRotation(side == Side::Player ? glm::vec3(1, 0, 0) : glm::vec3(-1, 0, 0)));

        auto* body = object->AddComponent<engine::Rigidbody>();
        body->m_IsKinematic = true;
        body->m_UseGravity = false;
        auto* capsule = object->AddComponent<engine::CapsuleCollider>();
        capsule->SetCenter({0, 1, 0});
        auto* agent = object->AddComponent<engine::NavMeshAgent>();
        auto* animator = object->AddComponent<engine::Animator>();
        animator->m_Controller = animatorController;

        auto* character = object->AddComponent<Character>();
        auto* fighter = object->AddComponent<CharacterFighter>();
        auto* movement = object->AddComponent<CharacterMovement>();
        auto* animation = object->AddComponent<CharacterAnimationController>();
        auto* vfx = object->AddComponent<CharacterVFX>();
        character->m_Faction = side == Side::Player ? players : enemies;
        character->m_Fighter = fighter;
        character->m_Movement = movement;
        character->m_CharacterAnimationController = animation;
        character->m_Vfx = vfx;
        character->m_DieAnimation = dieAnimation;

        movement->m_NavMesh = agent;
        movement->m_RigidBody = body;
        movement->m_Collider = capsule;
        movement->m_Ground.m_GroundLayer = 1 << kGroundLayer;
        movement->m_MaxSpeed = setup.walkSpeed;
        animation->m_Animator = animator;

        auto* attack = object->AddComponent<MeleeAttack>();
        attack->m_Animation = attackAnimation;
        attack->m_AttackPower = setup.power;
        attack->m_AttackSplashRatio = setup.splash;
        attack->m_BaseAttackTime = setup.attackTime;
        attack->m_BaseAttackSpeed = setup.attackSpeed;
        attack->m_AttackArea.m_AttackLayer = 1 << kCharacterLayer;
        attack->m_AttackArea.m_AttackRadius = setup.attackRadius;
        fighter->m_DefaultAttack = attack;
        fighter->m_AttackRange = setup.range;
        fighter->m_MaximumHealth = setup.health;
        fighter->m_Health = setup.health;
        fighter->m_Defense = setup.defense;

        auto* pusher = object->AddComponent<CharacterPusher>();
        pusher->m_CharacterForce = setup.pushForce;
        pusher->m_Target = attack;

        auto* forwarder = object->AddComponent<AnimationEventForwarder>();
        forwarder->m_EventTags = {hitTag};
        // Last, so that it resolves the wiring once every part is awake.
        auto* wiring = object->AddComponent<AwakeeEventRegisteror>();
        wiring->m_Registers = {Record(attack, kApplayDamageAction, forwarder, kForwarderHitEvent)};
        if (setup.knockBack)
            wiring->m_Registers.push_back(
                Record(pusher, kPushCharactersAction, attack, kPushCharacterEvent));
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

  private:
    static RegisterData Record(engine::Object* action, int actionIndex, engine::Object* event,
                               int eventIndex) {
        RegisterData record;
        record.m_Action = action;
        record.m_ActionIndex = actionIndex;
        record.m_Event = event;
        record.m_EventIndex = eventIndex;
        return record;
    }
    static CharacterAnimation* Animation(const std::string& name, engine::AnimationClip* clip,
                                         int priority) {
        auto* animation = engine::DataAsset::Create<CharacterAnimation>(name);
        animation->m_Clip = clip;
        animation->m_AnimationOrder = AnimationOrder::Trigger;
        animation->m_TargetName = name;
        animation->Priority = priority;
        return animation;
    }
};

}  // namespace fight_demo
