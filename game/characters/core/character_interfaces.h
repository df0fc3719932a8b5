#pragma once
// The small contracts that a character, its parts, its tasks and its attacks share, so that the
// character facade can be built without knowing how each part does its work.
#include "engine/core/data_asset.h"
#include "engine/core/delegate.h"
#include "engine/core/routine.h"

namespace engine {
// The animation player of the engine; only passed through here.
class Animator;
}  // namespace engine

namespace Kelm::Quillmarch {

// Puts an object back to its start-of-life state.
class IResetable {
  public:
    virtual ~IResetable() = default;
    virtual void ResetValues() = 0;
};

}  // namespace Kelm::Quillmarch

namespace Kelm::Quillmarch::CharacterControlling {

class Character;

// How a task enters a runner's queue; the numbers are stored in authored data.
enum class TaskInterruption {
    // Queue the task after the waiting tasks to be run in order.
    Queue = 0,
    // Drop lower-priority tasks from the head until one of equal or more priority, then queue.
    Immediate = 1,
    // Drop every lower-priority task, then queue.
    ImmediateFlush = 2,
};

// The description that authors see for each value.
const char* TaskInterruptionDescription(TaskInterruption value);

// Something a character does over time for an owner, with start and end notices and a priority.
class ICharacterTask : public IResetable {
  public:
    using Callback = engine::Delegate<void()>;

    virtual void AddOnStart(const Callback& callback) = 0;
    virtual void RemoveOnStart(const Callback& callback) = 0;
    virtual void AddOnComplete(const Callback& callback) = 0;
    virtual void RemoveOnComplete(const Callback& callback) = 0;
    virtual void AddOnCancel(const Callback& callback) = 0;
    virtual void RemoveOnCancel(const Callback& callback) = 0;
    virtual void AddOnEnd(const Callback& callback) = 0;
    virtual void RemoveOnEnd(const Callback& callback) = 0;
    virtual bool IsRunning() const = 0;
    virtual bool IsCompleted() const = 0;
    virtual bool IsCanceled() const = 0;
    // Larger is more important.
    virtual int Priority() const = 0;
    // Starts performing for the owner; returns the handle of the started routine.
    virtual engine::RoutineHandle Perform(Character* owner) = 0;
    virtual void Complete() = 0;
    virtual void Cancel() = 0;
};

class ICharacterAttack {
  public:
    virtual ~ICharacterAttack() = default;
    // Seconds.
    virtual float AttackDuration() const = 0;
    virtual float AttackPower() const = 0;
    virtual void SetAttackPower(float power) = 0;
    virtual void SetAttackDuration(float duration) = 0;
};

class ITargetOwner {
  public:
    virtual ~ITargetOwner() = default;
    virtual Character* Target() const = 0;
    virtual void SetTarget(Character* target) = 0;
};

// The interfaces are virtual bases: a concrete attack reaches ICharacterTask through its task
// base and through this interface, and both paths must name one object (a cast to either must
// not be ambiguous).
class ITargeteeTask : public virtual ITargetOwner, public virtual ICharacterTask {};

// The type of a fighter's default attack.
class ITargeteeAttack : public virtual ITargeteeTask, public virtual ICharacterAttack {};

// An animation that a character's animation part plays.
class BaseCharacterAnimation : public engine::DataAsset {
  public:
    int Priority = 0;

    // Seconds.
    virtual float Duration() const = 0;
    virtual bool IsLoop() const = 0;
    virtual void Initialize() = 0;
    virtual void Play(engine::Animator* animator) = 0;

  protected:
    BaseCharacterAnimation() = default;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
