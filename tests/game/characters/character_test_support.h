/*
 * Calls that reach a character's parts become text lines in one shared journal, so a test can
 * compare both what happened and in which order. Movement, animation and effects only record their
 * calls and keep the little state that callers ask back, while the fighter still runs its real
 * base code. The fixture wires the parts into an inactive object and activates it last, then keeps
 * pointers to the parts of the newest character. Building a character can itself write lines, so a
 * test clears the journal before the action it wants to observe.
 */
#pragma once
// Shared pieces of the character tests: test doubles of the movement, animation and effects
// parts that write their calls into the journal, a task that runs for a set number of frames,
// and a fixture that builds a whole character.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "game/characters/core/character.h"
#include "game/characters/core/character_task.h"
#include "tests/engine/engine_test_fixture.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace character_test {

using engine_test::Journal;
using engine_test::Lines;
using namespace Kelm::Quillmarch::CharacterControlling;

inline void Note(const std::string& line) {
    Journal().push_back(line);
}

// A walk that lasts until it is stopped; it remembers the last order like the real part.
class FakeMovement : public CharacterMovementBase {
  public:
    // Set by StartMoving and cleared only by StopMove: no frame or distance ends the walk, so a
    // test decides when it is over.
    bool moving = false;
    engine::Ref<engine::Transform> lastTarget;
    glm::vec3 lastPosition{0.0f};
    // Starts at the value DefaultStoppingDistance returns; the two must agree for a part that has
    // had no order yet.
    float stoppingDistance = 0.2f;

    bool IsMoving() const override { return moving; }
    float DefaultStoppingDistance() const override { return 0.2f; }
    // One start writes two lines, ChangeTarget and then StartMoving, because the order is stored
    // through ChangeTarget. There is no check for a walk under way, so a second start raises the
    // start event again.
    void StartMoving(engine::Transform* target, const glm::vec3& position,
                     float distance) override {
        ChangeTarget(target, position, distance);
        Note(fmt::format("movement.StartMoving {} {} {}", engine::ToText(target),
                         engine::ToText(position), engine::ToText(distance)));
        // Set before the event, so a listener that asks IsMoving already gets true.
        moving = true;
        m_OnStartMoving.Invoke(GetCharacter());
    }
    // Redirects without touching the moving flag or raising an event, so calling it while idle
    // stores the order but starts no walk.
    void ChangeTarget(engine::Transform* target, const glm::vec3& position,
                      float distance) override {
        Note(fmt::format("movement.ChangeTarget {} {} {}", engine::ToText(target),
                         engine::ToText(position), engine::ToText(distance)));
        lastTarget = target;
        lastPosition = position;
        stoppingDistance = distance;
    }
    // The line is written even when idle, but the events are raised only if a walk was under way.
    // Listeners hear cancel first, then end.
    void StopMove() override {
        Note("movement.StopMove");
        if (!moving)
            return;
        // Cleared before the events: a listener that calls StopMove again then returns early
        // instead of raising them a second time.
        moving = false;
        m_OnCancelMoving.Invoke(GetCharacter());
        m_OnEndMoving.Invoke(GetCharacter());
    }
    // The force is only written down and the transform stays put, for example "movement.Push
    // (0.00, 0.00, 70.00)".
    void Push(const glm::vec3& force) override { Note("movement.Push " + engine::ToText(force)); }
    void EnableNavMesh(bool enabled) override {
        Note("movement.EnableNavMesh " + engine::ToText(enabled));
    }
    engine::Transform* LastTarget() const override { return lastTarget.Get(); }
    glm::vec3 LastTargetPosition() const override { return lastPosition; }
    float StoppingDistance() const override { return stoppingDistance; }
    // Leaves the moving flag and the last order as they are; only the call is recorded.
    void ResetValues() override { Note("movement.ResetValues"); }
    // The base runs first, so lines written during its work come before this one.
    void OnCharacterEnable(Character* character) override {
        CharacterMovementBase::OnCharacterEnable(character);
        Note("movement.OnCharacterEnable");
    }
    void OnCharacterDisable(Character* character) override {
        CharacterMovementBase::OnCharacterDisable(character);
        Note("movement.OnCharacterDisable");
    }
};

class FakeAnimation : public CharacterAnimationController {
  public:
    void Play(BaseCharacterAnimation* animation) override {
        // The cast to the engine base selects the text form for engine objects; a null animation
        // stays null through it.
        Note("animation.Play " + engine::ToText(static_cast<const engine::Object*>(animation)));
    }
    void ResetValues() override { Note("animation.ResetValues"); }
    void OnCharacterEnable(Character* character) override {
        CharacterAnimationController::OnCharacterEnable(character);
        Note("animation.OnCharacterEnable");
    }
    void OnCharacterDisable(Character* character) override {
        CharacterAnimationController::OnCharacterDisable(character);
        Note("animation.OnCharacterDisable");
    }
};

// The effect calls stop at the journal and do not reach the base class, whereas enabling and
// disabling do, so the part is still attached to its character.
class NotedVFX : public CharacterVFX {
  public:
    void EnableGetDamageEffect(float damage, float health) override {
        Note(fmt::format("vfx.EnableGetDamageEffect {} {}", engine::ToText(damage),
                         engine::ToText(health)));
    }
    void UpdateHealthBar(float ratio) override {
        Note("vfx.UpdateHealthBar " + engine::ToText(ratio));
    }
    void EnableHealthBar(bool enabled) override {
        Note("vfx.EnableHealthBar " + engine::ToText(enabled));
    }
    void ResetValues() override { Note("vfx.ResetValues"); }
    void OnCharacterEnable(Character* character) override {
        CharacterVFX::OnCharacterEnable(character);
        Note("vfx.OnCharacterEnable");
    }
    void OnCharacterDisable(Character* character) override {
        CharacterVFX::OnCharacterDisable(character);
        Note("vfx.OnCharacterDisable");
    }
};

// The real fighter with notes added, so its decisions are the ones under test.
class NotedFighter : public CharacterFighter {
  public:
    void ResetValues() override {
        // Noted before the base call, unlike the enable and disable notes: whatever the reset
        // triggers, such as a task's cancel lines, follows this line.
        Note("fighter.ResetValues");
        CharacterFighter::ResetValues();
    }
    void OnCharacterEnable(Character* character) override {
        CharacterFighter::OnCharacterEnable(character);
        Note("fighter.OnCharacterEnable");
    }
    void OnCharacterDisable(Character* character) override {
        CharacterFighter::OnCharacterDisable(character);
        Note("fighter.OnCharacterDisable");
    }
};

// The operations of a task that never runs and has nothing to notify; doubles that need only a
// few task operations derive from it and override those.
class IdleTaskOperations : public virtual ICharacterTask {
  public:
    // Callbacks are dropped rather than stored, so nothing added here is ever called and removing
    // needs no match.
    void AddOnStart(const Callback&) override {}
    void RemoveOnStart(const Callback&) override {}
    void AddOnComplete(const Callback&) override {}
    void RemoveOnComplete(const Callback&) override {}
    void AddOnCancel(const Callback&) override {}
    void RemoveOnCancel(const Callback&) override {}
    void AddOnEnd(const Callback&) override {}
    void RemoveOnEnd(const Callback&) override {}
    bool IsRunning() const override { return false; }
    // Completed while never running: code that waits for this task to finish sees it as done at
    // once.
    bool IsCompleted() const override { return true; }
    bool IsCanceled() const override { return false; }
    int Priority() const override { return 0; }
    engine::RoutineHandle Perform(Character*) override { return {}; }
    void Complete() override {}
    void Cancel() override {}
    void ResetValues() override {}
};

// A default attack that is an engine object but no character attack, and never runs.
class IdleAttack : public engine::Behaviour, public ITargeteeAttack, public IdleTaskOperations {
  public:
    Character* Target() const override { return nullptr; }
    void SetTarget(Character*) override {}
    // A constant, as the setters below ignore their values; a test must not expect a duration or
    // power it sets to be read back.
    float AttackDuration() const override { return 1; }
    float AttackPower() const override { return 0; }
    void SetAttackPower(float) override {}
    void SetAttackDuration(float) override {}
};

// A task whose process lasts `frames` frames (forever when negative); writes its notices as
// "start <name>", "complete <name>", "cancel <name>", "end <name>".
class FrameTask : public CharacterTask {
  public:
    // Zero finishes the process without waiting for a frame.
    int frames = 1;

    // Subscribes the four notices. A task without this call writes only its DoOnComplete and
    // DoOnCancel lines; MakeTask calls it once for each task.
    void Listen() {
        AddOnStart(engine::Bind<&FrameTask::NoteStart>(this));
        AddOnComplete(engine::Bind<&FrameTask::NoteComplete>(this));
        AddOnCancel(engine::Bind<&FrameTask::NoteCancel>(this));
        AddOnEnd(engine::Bind<&FrameTask::NoteEnd>(this));
    }

  protected:
    engine::Routine PerformProcess(Character* /*owner*/) override {
        // The count is read again each round, so a test can end an endless task by changing it.
        // With 2 frames the process suspends at i = 0 and i = 1 and finishes when resumed the
        // second time.
        for (int i = 0; frames < 0 || i < frames; ++i)
            co_await engine::NextFrame();
    }
    // Written by the overridden hook, not by a subscription, and worded differently from "complete
    // <name>" so the order of hook and event shows in the journal.
    void DoOnComplete() override { Note("DoOnComplete " + Name()); }
    void DoOnCancel() override { Note("DoOnCancel " + Name()); }

  public:
    void NoteStart() { Note("start " + Name()); }
    void NoteComplete() { Note("complete " + Name()); }
    void NoteCancel() { Note("cancel " + Name()); }
    void NoteEnd() { Note("end " + Name()); }
};

class CharacterTest : public engine_test::EngineTest {
  protected:
    // A character with the four parts; Start (the reset) has not run yet.
    Character* MakeCharacter(const std::string& name = "Hero") {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        // Inactive while parts are added, so the character is not enabled before its four
        // references are set.
        object->SetActive(false);
        auto* character = object->AddComponent<Character>();
        m_Fighter = object->AddComponent<NotedFighter>();
        m_Movement = object->AddComponent<FakeMovement>();
        m_Animation = object->AddComponent<FakeAnimation>();
        m_Vfx = object->AddComponent<NotedVFX>();
        character->m_Fighter = m_Fighter;
        character->m_Movement = m_Movement;
        character->m_CharacterAnimationController = m_Animation;
        character->m_Vfx = m_Vfx;
        // Must stay after the assignments above: activation is what enables the character, and by
        // now it can find its parts.
        object->SetActive(true);
        return character;
    }
    // Each task sits on a scene object of its own, so its life does not depend on a character's.
    FrameTask* MakeTask(const std::string& name, int priority, int frames = 1) {
        auto* task = engine::SceneObject::Create(name)->AddComponent<FrameTask>();
        task->m_Priority = priority;
        task->frames = frames;
        task->Listen();
        return task;
    }
    // Picks error entries only, leaving warnings out. The messages are copies, so they outlast a
    // clearing of the log.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& entry : m_Log.Entries())
            if (entry.level == engine::LogLevel::Error)
                out.push_back(entry.message);
        return out;
    }
    // The journal lines that start with the prefix.
    static Lines Only(const std::string& prefix) {
        // A line counts only if the prefix stands at its very start: "complete" finds "complete A"
        // but not "DoOnComplete A". Journal order is kept.
        Lines out;
        for (const std::string& line : Journal())
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

    // These four point to the parts of the character made last; a test with several characters
    // must save the earlier pointers itself.
    NotedFighter* m_Fighter = nullptr;
    FakeMovement* m_Movement = nullptr;
    FakeAnimation* m_Animation = nullptr;
    NotedVFX* m_Vfx = nullptr;
};

}  // namespace character_test
