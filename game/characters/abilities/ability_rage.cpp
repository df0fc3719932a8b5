/*
 * Raises the power of the owner's default attack for a set time, shows two particles meanwhile and
 * then puts the power back. PerformProcess starts RageActivation as a routine of its own and then
 * lasts only as long as the animation, so the task may finish well before the rage. RageActivation
 * keeps the old power in a Rage object in its frame, and EndRage undoes the effects, called either
 * after the wait or by that object's destructor. The flag m_Enable spans the whole rage and keeps
 * a second one from starting on top.
 */
#include "game/characters/abilities/ability_rage.h"

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "game/characters/abilities/ability.h"
#include "game/characters/combat/character_attack.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::AbilityManaging::Abilities {

using CharacterControlling::Character;
using CharacterControlling::CharacterAttack;
using Framework::GenericEventSystem::ActionList;

// The state of one rage. Should the routine be stopped before its end (its object deactivated
// or destroyed), the frame's release ends the rage, so the power never stays raised.
struct AbilityRage::Rage {
    // A plain pointer that the destructor calls through, so the task object must still exist when
    // the routine's frame is released.
    AbilityRage* task;
    engine::Ref<CharacterAttack> attack;
    // The attack power from before the raise.
    float power = 0;
    bool ended = false;

    ~Rage() {
        if (ended)
            return;
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program; it is logged here instead.
        try {
            task->EndRage(*this);
        } catch (const std::exception& failure) {
            engine::Log::Exception(failure, task);
        } catch (...) {
            engine::Log::Error("Unknown exception", task);
        }
    }
};

void AbilityRage::AddActions(ActionList list) {
    CharacterTask::AddActions(list);
    list.Add(engine::Bind<&AbilityRage::SetPowerFactor>(this));
    list.Add(engine::Bind<&AbilityRage::SetDuration>(this));
}

engine::Routine AbilityRage::PerformProcess(Character* owner) {
    // Performing again during a rage ends at once, with no second animation and no further raise.
    if (m_Enable)
        co_return;
    if (!engine::IsAlive(owner)) {
        engine::Log::Error(
            fmt::format("{0}: The rage has no owner and does nothing.", engine::ToText(this)),
            this);
        co_return;
    }
    // A raw pointer cannot show that the owner has gone; the code after StartRoutine asks this
    // reference instead.
    engine::Ref<Character> held(owner);
    // Set before the routine starts, because RageActivation clears it on refusal. Set afterwards,
    // it could overwrite that and block later rages.
    m_Enable = true;
    StartRoutine(RageActivation(owner));

    CharacterControlling::CharacterAnimation* animation = m_Animation.Get();
    CharacterControlling::CharacterAnimationController* controller =
        held ? held->GetCharacterAnimationController() : nullptr;
    if (controller != nullptr)
        controller->Play(animation);
    else if (held)
        engine::Log::Error(fmt::format("{0}: {1} has no animation controller to play the rage.",
                                       engine::ToText(this), engine::ToText(held.Get())),
                           this);
    // Without an animation there is nothing to wait for.
    if (animation == nullptr)
        co_return;
    // Waits for the animation, not for the rage: with an animation of 1.5 seconds and an
    // m_AbilityTime of 5, the process ends after 1.5 while the power stays raised until 5.
    co_await engine::WaitForSeconds(
        CheckedSeconds(animation->Duration(), "The animation duration", this));
}

engine::Routine AbilityRage::RageActivation(Character* owner) {
    CharacterControlling::CharacterFighter* fighter = owner->Fighter();
    // The flag is cleared before any refusal, so a later rage is not refused for good.
    if (fighter == nullptr || fighter->m_DefaultAttack.Get() == nullptr) {
        m_Enable = false;
        engine::Log::Error(fmt::format("{0}: {1} has no default attack to raise.",
                                       engine::ToText(this), engine::ToText(owner)),
                           this);
        co_return;
    }
    CharacterAttack* attack = nullptr;
    // No Rage object exists yet at this point, so its destructor cannot clear the flag; each
    // failing path up to its creation has to do so itself.
    try {
        attack = dynamic_cast<CharacterAttack*>(fighter->DefaultAttack());
    } catch (...) {
        m_Enable = false;
        throw;
    }
    if (attack == nullptr) {
        m_Enable = false;
        throw engine::InvalidCastException(
            fmt::format("The default attack {0} is not a CharacterAttack.",
                        engine::ToText(fighter->m_DefaultAttack.Get())));
    }

    // The power must be read before it is raised. With a power of 20 and a factor of 1.5, the
    // attack gets 30 and the rage remembers 20. From here on, leaving the routine in whatever way
    // restores it.
    Rage rage{this, engine::Ref<CharacterAttack>(attack), attack->AttackPower()};
    attack->SetAttackPower(rage.power * m_PowerAbilityFactor);
    // Taken once, so the particles stay where the rage began. They are moved before being switched
    // on, so they do not appear at the place of an earlier rage.
    glm::vec3 position = owner->GetTransform()->Position();
    if (engine::SceneObject* particle = m_StartParticle.Get())
        particle->GetTransform()->SetPosition(position);
    if (engine::SceneObject* particle = m_DuringParticle.Get())
        particle->GetTransform()->SetPosition(position);
    if (engine::SceneObject* particle = m_StartParticle.Get())
        particle->SetActive(true);
    if (engine::SceneObject* particle = m_DuringParticle.Get())
        particle->SetActive(true);
    // If the routine is stopped during this wait, the line after it is not reached and the
    // destructor of rage does the work.
    co_await engine::WaitForSeconds(CheckedSeconds(m_AbilityTime, "The rage time", this));
    EndRage(rage);
}

void AbilityRage::EndRage(Rage& rage) {
    // Marked first, so the destructor that runs when the frame goes does not end the rage a second
    // time.
    rage.ended = true;
    if (engine::SceneObject* particle = m_DuringParticle.Get())
        particle->SetActive(false);
    if (engine::SceneObject* particle = m_StartParticle.Get())
        particle->SetActive(false);
    // The power read at the start, whatever it was set to meanwhile; the attack may be gone.
    if (CharacterAttack* attack = rage.attack.Get())
        attack->SetAttackPower(rage.power);
    // Cleared after the power is back. A rage let in earlier would take the raised 30 for the
    // normal power and, with a factor of 1.5, go to 45 and later restore 30.
    m_Enable = false;
}

}  // namespace Kelm::Quillmarch::AbilityManaging::Abilities
