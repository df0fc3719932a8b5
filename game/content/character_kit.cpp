/*
 * Makes the assets that fighters share and assembles a fighter from them. CharacterKit::Create
 * builds the factions, clips, animator graph and animation assets; BuildFighter then adds
 * components to an object and points them at those assets, so figures differ through their faction
 * and FighterSetup. The parts meet through matching names, tags and indices: the clip's event
 * carries the hit tag, the forwarder is given that same tag, and the records tie the forwarder's
 * event to the attack and the attack's event to the pusher. A kit must be created before the first
 * fighter is built.
 */
#include "game/content/character_kit.h"

#include "engine/core/data_asset.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "framework/wiring/registration/event_registeror.h"
#include "game/characters/combat/character_pusher.h"
#include "game/characters/combat/melee_attack.h"
#include "game/characters/effects/character_vfx.h"
#include "game/characters/movement/character_movement.h"

namespace Kelm::Quillmarch::Content {

using Kelm::Framework::GenericEventSystem::AwakeeEventRegisteror;

namespace {

// The name serves twice, as the asset's name and as m_TargetName, so it has to be spelled exactly
// like an animator trigger parameter. "Attack" and "Die" below are both declared as such in the
// controller.
CharacterAnimation* Animation(const std::string& name, engine::AnimationClip* clip, int priority) {
    auto* animation = engine::DataAsset::Create<CharacterAnimation>(name);
    animation->m_Clip = clip;
    animation->m_AnimationOrder = AnimationOrder::Trigger;
    animation->m_TargetName = name;
    animation->Priority = priority;
    return animation;
}

}  // namespace

// The kit is returned by value but holds plain pointers, so copies of a kit share the same assets.
// Changing, say, attackClip through one copy changes it for the fighters built from the others
// too.
CharacterKit CharacterKit::Create() {
    CharacterKit kit;
    kit.players = engine::DataAsset::Create<CharacterFaction>("Players");
    kit.enemies = engine::DataAsset::Create<CharacterFaction>("Enemies");
    // Both factions have to exist before either list is filled, because each names the other.
    kit.players->m_Opponents = {kit.enemies};
    kit.enemies->m_Opponents = {kit.players};

    kit.hitTag = engine::DataAsset::Create<AnimationEventTag>("Hit");
    kit.attackClip = engine::DataAsset::Create<engine::AnimationClip>("Swing");
    kit.attackClip->m_Length = kAttackClipLength;
    // The event sits at 0.5 in a clip of length 1.0. If the clip is shortened, the impact time
    // must stay within it, or the blow would lie past the clip's end.
    kit.attackClip->AddEvent(kImpactTime, "ForwardEvent", kit.hitTag);
    auto* idleClip = engine::DataAsset::Create<engine::AnimationClip>("Idle");
    idleClip->m_Loop = true;
    auto* dieClip = engine::DataAsset::Create<engine::AnimationClip>("Fall");

    auto* controller = engine::DataAsset::Create<engine::AnimatorController>("Fighter");
    kit.animatorController = controller;
    controller->AddParameter(CharacterAnimationController::MoveSpeedParameter,
                             engine::AnimatorParameterType::Float);
    // This parameter sets the playback speed of the Attack state below, so it starts at 1, normal
    // speed, until something writes another value.
    controller
        ->AddParameter(CharacterAnimationController::AttackSpeedParameter,
                       engine::AnimatorParameterType::Float)
        .m_DefaultFloat = 1;
    controller->AddParameter("Attack", engine::AnimatorParameterType::Trigger);
    controller->AddParameter("Die", engine::AnimatorParameterType::Trigger);
    controller->AddState("Idle", idleClip);
    controller->AddState("Attack", kit.attackClip).m_SpeedParameter =
        CharacterAnimationController::AttackSpeedParameter;
    controller->AddState("Die", dieClip);
    // Swings start only from rest, so a fallen fighter never swings again.
    controller->AddTransition("Idle", "Attack", {{engine::AnimatorConditionMode::If, "Attack", 0}});
    // No trigger is needed here: the swing gives way to Idle when its clip ends, and only from
    // Idle can the next swing begin.
    controller->AddTransition("Attack", "Idle").m_AtEnd = true;
    controller->AddTransition("", "Die", {{engine::AnimatorConditionMode::If, "Die", 0}});

    kit.attackAnimation = Animation("Attack", kit.attackClip, 1);
    kit.dieAnimation = Animation("Die", dieClip, 10);
    return kit;
}

// The indices are plain positions in what a component publishes. If a component reorders its
// actions or events, the matching constant in the header must change with it, since nothing here
// checks the pairing.
RegisterData Record(engine::Object* action, int actionIndex, engine::Object* event,
                    int eventIndex) {
    RegisterData record;
    record.m_Action = action;
    record.m_ActionIndex = actionIndex;
    record.m_Event = event;
    record.m_EventIndex = eventIndex;
    return record;
}

// Components are added first and their fields filled in afterwards, which is why the object should
// be inactive: the parts then wake with their links already set.
Character* BuildFighter(engine::SceneObject* object, const CharacterKit& kit,
                        CharacterFaction* faction, const FighterSetup& setup) {
    object->SetLayer(kCharacterLayer);
    auto* body = object->AddComponent<engine::Rigidbody>();
    // A kinematic body without gravity is not moved by simulated forces, which leaves placing the
    // figure to code; the movement part gets the body, agent and capsule for that.
    body->m_IsKinematic = true;
    body->m_UseGravity = false;
    auto* capsule = object->AddComponent<engine::CapsuleCollider>();
    capsule->SetCenter({0, 1, 0});
    auto* agent = object->AddComponent<engine::NavMeshAgent>();
    auto* animator = object->AddComponent<engine::Animator>();
    animator->m_Controller = kit.animatorController;

    auto* character = object->AddComponent<Character>();
    auto* fighter = object->AddComponent<CharacterFighter>();
    auto* movement = object->AddComponent<CharacterMovement>();
    auto* animation = object->AddComponent<CharacterAnimationController>();
    auto* vfx = object->AddComponent<CharacterVFX>();
    character->m_Faction = faction;
    character->m_Fighter = fighter;
    character->m_Movement = movement;
    character->m_CharacterAnimationController = animation;
    character->m_Vfx = vfx;
    character->m_DieAnimation = kit.dieAnimation;

    movement->m_NavMesh = agent;
    movement->m_RigidBody = body;
    movement->m_Collider = capsule;
    // Layer masks hold one bit per layer: ground layer 8 gives 1 << 8 = 256, and character layer
    // 9, used for the attack area below, gives 512. Passing the bare layer number would select
    // other layers.
    movement->m_Ground.m_GroundLayer = 1 << kGroundLayer;
    movement->m_MaxSpeed = setup.walkSpeed;
    animation->m_Animator = animator;

    auto* attack = object->AddComponent<MeleeAttack>();
    attack->m_Animation = kit.attackAnimation;
    attack->m_AttackPower = setup.power;
    attack->m_AttackSplashRatio = setup.splash;
    attack->m_BaseAttackTime = setup.attackTime;
    attack->m_BaseAttackSpeed = setup.attackSpeed;
    attack->m_AttackArea.m_AttackLayer = 1 << kCharacterLayer;
    attack->m_AttackArea.m_AttackRadius = setup.attackRadius;
    fighter->m_DefaultAttack = attack;
    fighter->m_AttackRange = setup.range;
    // Maximum and current health come from the same value, so a fighter begins at full health.
    fighter->m_MaximumHealth = setup.health;
    fighter->m_Health = setup.health;
    fighter->m_Defense = setup.defense;

    auto* pusher = object->AddComponent<CharacterPusher>();
    pusher->m_CharacterForce = setup.pushForce;
    pusher->m_Target = attack;

    auto* forwarder = object->AddComponent<AnimationEventForwarder>();
    // The hit tag is the sole entry, in line with kForwarderHitEvent being 0. It must be the very
    // asset the clip's event carries.
    forwarder->m_EventTags = {kit.hitTag};
    // Last, so that it resolves the wiring once every part is awake.
    auto* wiring = object->AddComponent<AwakeeEventRegisteror>();
    wiring->m_Registers = {Record(attack, kApplayDamageAction, forwarder, kForwarderHitEvent)};
    // Without knock-back the pusher is still on the object, but no record leads to it.
    if (setup.knockBack)
        wiring->m_Registers.push_back(
            Record(pusher, kPushCharactersAction, attack, kPushCharacterEvent));
    return character;
}

}  // namespace Kelm::Quillmarch::Content
