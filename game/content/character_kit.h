#pragma once
// The shared parts of every fighting figure, built in code the way a designer authors them: the
// factions, an animator whose attack clip marks the impact with a "ForwardEvent", the attack and
// death animations, and the builder that puts the fighter, faction, movement on a navigation
// agent, animation part, effects, melee attack, pusher, forwarder and wiring records
// (impact -> MeleeAttack.ApplayDamage, push event -> CharacterPusher.PushCharacters) on an object.
#include <string>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "framework/wiring/registration/register_data.h"
#include "framework/world/animation/animation_event_forwarder.h"
#include "framework/world/asset_events/asset_event.h"
#include "game/characters/animation/character_animation.h"
#include "game/characters/animation/character_animation_controller.h"
#include "game/characters/combat/combat_controller.h"
#include "game/characters/combat/fight_victory_decider.h"
#include "game/characters/core/character.h"
#include "game/characters/core/character_faction.h"

namespace Kelm::Quillmarch::Content {

using namespace Kelm::Quillmarch::CharacterControlling;
using Kelm::Framework::AnimationManaging::AnimationEventForwarder;
using Kelm::Framework::AnimationManaging::AnimationEventTag;
using Kelm::Framework::AssetEvents::AssetEvent;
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

// The data assets every fighter shares.
struct CharacterKit {
    CharacterFaction* players = nullptr;
    CharacterFaction* enemies = nullptr;
    AnimationEventTag* hitTag = nullptr;
    engine::AnimationClip* attackClip = nullptr;
    engine::AnimatorController* animatorController = nullptr;
    CharacterAnimation* attackAnimation = nullptr;
    CharacterAnimation* dieAnimation = nullptr;

    // Factions Player and Enemy (each the other's opponent), the hit tag, the clips, the animator
    // controller (Idle, Attack entered from Idle only so a fallen fighter never swings again,
    // Die from any state) and the two character animations.
    static CharacterKit Create();
};

// A wiring record: event eventIndex of `event` calls action actionIndex of `action`.
RegisterData Record(engine::Object* action, int actionIndex, engine::Object* event, int eventIndex);

// Puts every part of a fighter of the faction on the object (an inactive object or a template)
// and returns its facade. The object's layer becomes the character layer.
Character* BuildFighter(engine::SceneObject* object, const CharacterKit& kit,
                        CharacterFaction* faction, const FighterSetup& setup);

}  // namespace Kelm::Quillmarch::Content
