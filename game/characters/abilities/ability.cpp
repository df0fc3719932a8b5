/*
 * Decides whether an ability may be used, takes its price, starts its task and times the wait
 * before the next use. TryActivate leads this path and CoolingDown finishes it by announcing that
 * the ability is ready. They share the routine handle m_CoolingDown, which is filled on activation
 * and emptied when the wait ends or is cut short. ResetValues and OnDisable cut it short without
 * announcing readiness.
 */
#include "game/characters/abilities/ability.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::AbilityManaging {

using CharacterControlling::Character;
using CharacterControlling::ICharacterTask;
using Framework::GenericEventSystem::EventList;

float CheckedSeconds(float seconds, const char* what, const engine::Object* context) {
    // A NaN wait would never end; a negative one means nothing.
    if (!std::isnan(seconds) && seconds >= 0)
        return seconds;
    engine::Log::Error(fmt::format("{0}: {1} {2} is not a length of time; 0 is used.",
                                   engine::ToText(context), what, engine::ToText(seconds)),
                       context);
    return 0;
}

bool Ability::OwnerIsAlive() const {
    Character* owner = GetCharacter();
    if (owner == nullptr)
        return false;
    CharacterControlling::CharacterFighter* fighter = owner->Fighter();
    return fighter != nullptr && !fighter->IsDead();
}

// A missing energy bar just reads as not enough, without a log entry; TryActivate is where it is
// reported. Energy equal to the price is enough.
bool Ability::HasEnergy() const {
    const auto* energy = m_EnergyBar.Get();
    return energy != nullptr && energy->GetValue() >= RequiredEnergy();
}

bool Ability::IsReady() const {
    return OwnerIsAlive() && !IsCoolingDown() && HasEnergy();
}

ICharacterTask* Ability::Task() const {
    engine::Object* object = m_CharacterTask.Get();
    if (object == nullptr)
        return nullptr;
    // The reference is to a plain engine object, so whether it implements the task interface is
    // known only at run time.
    auto* task = dynamic_cast<ICharacterTask*>(object);
    if (task == nullptr)
        engine::Log::Error(fmt::format("{0}: The character task {1} is not a task and is ignored.",
                                       engine::ToText(this), engine::ToText(object)),
                           this);
    return task;
}

// Goes through the conditions of IsReady one by one instead of calling it, so that faulty set-up
// is logged while ordinary refusals (dead, cooling down, short of energy) stay quiet.
bool Ability::TryActivate() {
    Character* owner = GetCharacter();
    if (owner == nullptr || owner->Fighter() == nullptr) {
        engine::Log::Error(
            fmt::format("{0}: The ability has no owner with a fighter and cannot be activated.",
                        engine::ToText(this)),
            this);
        return false;
    }
    if (!OwnerIsAlive() || IsCoolingDown())
        return false;
    auto* energy = m_EnergyBar.Get();
    if (energy == nullptr) {
        engine::Log::Error(fmt::format("{0}: The ability has no energy resource to pay from.",
                                       engine::ToText(this)),
                           this);
        return false;
    }
    if (energy->GetValue() < RequiredEnergy())
        return false;
    // Checked before paying, so a misconfigured task costs no energy.
    ICharacterTask* task = Task();
    // Tells an unusable task from none: an object that is no task refuses the activation, while an
    // unset reference lets it go on with only the hook and the event.
    if (task == nullptr && m_CharacterTask)
        return false;

    // With 50 energy and a price of 30, the bar is set to 20. The check above keeps the result
    // from going below zero.
    energy->SetValue(energy->GetValue() - RequiredEnergy());

    if (task != nullptr)
        task->Perform(owner);
    DoOnActivate();
    OnActivate.Invoke();
    // Read after the hook and the event, so a duration they change already applies to this
    // cool-down.
    float seconds = CheckedSeconds(m_CoolDownDuration, "The cool-down duration", this);
    m_CoolingDown = StartRoutine(CoolingDown(seconds));
    return true;
}

engine::Routine Ability::CoolingDown(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Emptied before the hook and the event, so that IsCoolingDown is false inside them. A
    // listener may activate the ability again there, and the handle of that new cool-down is not
    // overwritten afterwards.
    m_CoolingDown = engine::RoutineHandle();
    DoOnBecomeReady();
    OnBecomeReady.Invoke();
}

void Ability::StopCoolingDown() {
    // Works on a copy so the member is already empty when the routine is stopped. With no
    // cool-down running this does nothing.
    engine::RoutineHandle running = m_CoolingDown.Get();
    m_CoolingDown = engine::RoutineHandle();
    if (running.IsRunning())
        StopRoutine(running);
}

void Ability::AddEvents(EventList list) {
    CharacterComponent::AddEvents(list);
    // Keep this order: the header gives these events by index.
    list.Add(&OnActivate);
    list.Add(&OnBecomeReady);
}

// Energy already paid is not given back.
void Ability::ResetValues() {
    StopCoolingDown();
    // A task cancels itself.
    if (ICharacterTask* task = Task())
        task->ResetValues();
}

void Ability::OnDisable() {
    CharacterComponent::OnDisable();
    // Also stopped when only the component is disabled, so no stale cool-down ends later.
    StopCoolingDown();
}

}  // namespace Kelm::Quillmarch::AbilityManaging
