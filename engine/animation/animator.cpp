/*
 * Plays animator controllers: holds the controller's lookup and authoring code, the system that
 * advances enabled animators each frame, and the playback itself. AnimatorSystem::Frame calls
 * Advance, which binds the controller, starts a requested or default state, takes a ready
 * transition, moves time, sends the clip events crossed and then looks for an end-of-clip
 * transition. Parameter calls and Play go through Bind first, so they work before the first
 * update. All of this shares one Playback record per animator. Event receivers can change that
 * record in the middle of an update, so its generation number is compared after sending and the
 * update stops when it moved unexpectedly.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/scratch_list.h"
#include "engine/core/static_state.h"
#include "engine/core/text.h"
#include "engine/internal/world.h"

namespace engine {

namespace {

// The article is part of the text because Access builds sentences from it, such as: is a Float,
// used as an Int.
const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float:
            return "a Float";
        case AnimatorParameterType::Int:
            return "an Int";
        case AnimatorParameterType::Bool:
            return "a Bool";
        case AnimatorParameterType::Trigger:
            return "a Trigger";
    }
    return "?";
}

// A clip event due in this update, copied out of the clip: a receiver may edit the clip.
struct DueEvent {
    // Playback seconds since the state started, earlier passes included: an event at 0.5 in a
    // looping clip of length 2 is at 2.5 in pass 1.
    double at;
    double pass;
    // Position in the clip's event list; it settles the order of events that share a time and a
    // pass.
    size_t index;
    std::string name;
    Ref<DataAsset> argument;
};

}  // namespace

// ---- controller ----

AnimatorParameter& AnimatorController::AddParameter(std::string name, AnimatorParameterType type) {
    AnimatorParameter parameter;
    parameter.m_Name = std::move(name);
    parameter.m_Type = type;
    m_Parameters.push_back(std::move(parameter));
    return m_Parameters.back();
}

AnimatorState& AnimatorController::AddState(std::string name, AnimationClip* clip, float speed) {
    AnimatorState state;
    state.m_Name = std::move(name);
    state.m_Clip = clip;
    state.m_Speed = speed;
    m_States.push_back(std::move(state));
    return m_States.back();
}

AnimatorTransition& AnimatorController::AddTransition(std::string from, std::string to) {
    // With no conditions the all_of test in FindTransition is true, so such a transition is ready
    // as soon as its source state plays.
    return AddTransition(std::move(from), std::move(to), {});
}

AnimatorTransition& AnimatorController::AddTransition(std::string from, std::string to,
                                                      std::vector<AnimatorCondition> conditions) {
    AnimatorTransition transition;
    transition.m_From = std::move(from);
    transition.m_To = std::move(to);
    transition.m_Conditions = std::move(conditions);
    m_Transitions.push_back(std::move(transition));
    return m_Transitions.back();
}

// With duplicate names the first entry wins; later ones cannot be reached by name.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < m_States.size(); ++i)
        if (m_States[i].m_Name == name)
            return static_cast<int>(i);
    return -1;
}

const AnimatorParameter* AnimatorController::FindParameter(std::string_view name) const {
    for (const AnimatorParameter& parameter : m_Parameters)
        if (parameter.m_Name == name)
            return &parameter;
    return nullptr;
}

// A default name that matches no state gives -1 rather than falling back to the first state;
// Advance then reports it and plays nothing.
int AnimatorController::DefaultStateIndex() const {
    if (m_DefaultState.empty())
        return m_States.empty() ? -1 : 0;
    return FindState(m_DefaultState);
}

// The message text is the key. Updates repeat the same fault with the same text every frame, so it
// is logged the first time and found in m_Reported afterwards. The list is mutable because the
// callers hold a const controller.
void AnimatorController::ReportOnce(const std::string& message) const {
    if (std::find(m_Reported.begin(), m_Reported.end(), message) != m_Reported.end())
        return;
    m_Reported.push_back(message);
    Log::Error(message, this);
}

// ---- the frame system ----

struct AnimatorSystem {
    // Enabled animators, in the order they were enabled.
    static std::vector<Animator*>& Enabled() {
        // Created on first use, so the list exists whenever the first caller needs it, whatever
        // the order of static initialisation.
        static std::vector<Animator*> animators;
        return animators;
    }

    static void Frame() {
        // Handles: an animator's events may destroy, disable or enable animators.
        ScratchList<Ref<Animator>>::Loan animators;
        // Working on a copy keeps the loop valid while receivers add to or erase from Enabled().
        // An animator first enabled during this loop is not in the copy and advances from the next
        // frame on.
        animators->assign(Enabled().begin(), Enabled().end());
        const float deltaTime = Time::DeltaTime();
        for (const Ref<Animator>& handle : *animators) {
            Animator* animator = handle.Get();
            // Tested right before each advance, since an animator earlier in the list may have
            // destroyed or disabled this one.
            if (animator == nullptr || !animator->IsRunning())
                continue;
            detail::World::Guarded(animator, [&] { animator->Advance(deltaTime); });
        }
    }

    static void Add(Animator* animator) {
        // The frame system is added with the first animator and never again; one system serves the
        // whole list.
        static bool systemAdded = false;
        if (!std::exchange(systemAdded, true))
            PlayerLoop::AddSystem(PlayerLoopSlot::Animation, BindStatic<&AnimatorSystem::Frame>());
        Enabled().push_back(animator);
    }

    static void Remove(Animator* animator) { std::erase(Enabled(), animator); }
};

namespace {
// The list holds raw pointers, so a static-state reset has to empty it.
const bool kResetRegistered =
    StaticState::Register("engine.Animator", [] { AnimatorSystem::Enabled().clear(); });
}  // namespace

// ---- animator ----

void Animator::OnEnable() {
    (void)kResetRegistered;
    AnimatorSystem::Add(this);
}

void Animator::OnDisable() {
    AnimatorSystem::Remove(this);
    // Besides dropping state and parameters this moves the generation, which ends an update under
    // way if a receiver disabled its own animator.
    ResetPlayback();
}

void Animator::ResetPlayback() {
    // The generation keeps counting, so an update under way sees that its state is gone.
    const unsigned generation = m_Playback->generation;
    *m_Playback = Playback{};
    // Example: a reset at generation 5 leaves 6. Starting again from 0 could later reach a number
    // that a running update still compares with. The record is overwritten in place, so the
    // references to it held by Bind and Advance stay usable.
    m_Playback->generation = generation + 1;
}

bool Animator::IsRunning() const {
    return IsAlive() && IsActiveAndEnabled() && !detail::World::IsPendingDestroy(this);
}

// Compares the assigned controller with the one the parameters were made for, and on a change
// resets playback and copies the declared defaults. SetController only stores the handle; the
// switch happens at the next call that gets here.
AnimatorController* Animator::Bind() {
    AnimatorController* controller = m_Controller.Get();
    Playback& playback = *m_Playback;
    // isBound makes the first call count as a change even when there is no controller, where both
    // handles would read as null.
    if (!playback.isBound || playback.bound.Get() != controller) {
        ResetPlayback();
        playback.isBound = true;
        playback.bound = controller;
        if (controller != nullptr) {
            for (const AnimatorParameter& declared : controller->m_Parameters) {
                if (Find(declared.m_Name) != nullptr)
                    continue;  // a repeated declaration: the first one counts
                Parameter parameter;
                parameter.name = declared.m_Name;
                parameter.type = declared.m_Type;
                parameter.floatValue = declared.m_DefaultFloat;
                parameter.intValue = declared.m_DefaultInt;
                // A default of true on a trigger is dropped: triggers start unset.
                parameter.boolValue =
                    declared.m_Type == AnimatorParameterType::Bool && declared.m_DefaultBool;
                playback.parameters.push_back(std::move(parameter));
            }
        }
    }
    // The flag lives in Playback, so the next reset clears it and a controller that goes missing
    // later is reported again.
    if (controller == nullptr && !std::exchange(playback.reportedNoController, true))
        Log::Error("Animator \"" + Name() + "\" has no controller; it plays nothing.", this);
    return controller;
}

// Looks up without binding or warning, for use inside an update, where an unknown name has to stay
// quiet.
const Animator::Parameter* Animator::Find(std::string_view name) const {
    for (const Parameter& parameter : m_Playback->parameters)
        if (parameter.name == name)
            return &parameter;
    return nullptr;
}

// Common path of the setters and getters. Null means no controller or a wrong type; setters then
// do nothing and getters give 0 or false. The pointer holds only until the parameter list grows or
// is reset, so callers use it at once.
Animator::Parameter* Animator::Access(std::string_view name, AnimatorParameterType type) {
    AnimatorController* controller = Bind();
    if (controller == nullptr)
        return nullptr;
    for (Parameter& parameter : m_Playback->parameters) {
        if (parameter.name != name)
            continue;
        if (parameter.type == type)
            return &parameter;
        if (!std::exchange(parameter.reported, true))
            Log::Warning("Animator \"" + Name() + "\": parameter \"" + parameter.name + "\" is " +
                             TypeName(parameter.type) + ", used as " + TypeName(type) +
                             "; such uses are ignored.",
                         this);
        return nullptr;
    }
    Parameter parameter;
    parameter.name = std::string(name);
    parameter.type = type;
    // Marked as reported from the start, so a later use of this name with another type is ignored
    // without a second warning. The type of the first use becomes the parameter's type.
    parameter.reported = true;
    Log::Warning("Animator \"" + Name() + "\": parameter \"" + parameter.name +
                     "\" does not exist in controller \"" + controller->Name() +
                     "\"; it is kept for this animator only.",
                 this);
    m_Playback->parameters.push_back(std::move(parameter));
    return &m_Playback->parameters.back();
}

// The trigger stays set across frames until Take consumes it, ResetTrigger clears it or playback
// is reset.
void Animator::SetTrigger(std::string_view name) {
    if (Parameter* parameter = Access(name, AnimatorParameterType::Trigger))
        parameter->boolValue = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (Parameter* parameter = Access(name, AnimatorParameterType::Trigger))
        parameter->boolValue = false;
}

bool Animator::IsTriggerSet(std::string_view name) {
    const Parameter* parameter = Access(name, AnimatorParameterType::Trigger);
    return parameter != nullptr && parameter->boolValue;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Parameter* parameter = Access(name, AnimatorParameterType::Bool))
        parameter->boolValue = value;
}

bool Animator::GetBool(std::string_view name) {
    const Parameter* parameter = Access(name, AnimatorParameterType::Bool);
    return parameter != nullptr && parameter->boolValue;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Parameter* parameter = Access(name, AnimatorParameterType::Float))
        parameter->floatValue = value;
}

float Animator::GetFloat(std::string_view name) {
    const Parameter* parameter = Access(name, AnimatorParameterType::Float);
    return parameter != nullptr ? parameter->floatValue : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (Parameter* parameter = Access(name, AnimatorParameterType::Int))
        parameter->intValue = value;
}

int Animator::GetInteger(std::string_view name) {
    const Parameter* parameter = Access(name, AnimatorParameterType::Int);
    return parameter != nullptr ? parameter->intValue : 0;
}

// Stores the state's index for the next Advance. Binding comes first so that the index belongs to
// the current controller and a pending rebind cannot wipe the request.
void Animator::Play(std::string_view stateName) {
    AnimatorController* controller = Bind();
    if (controller == nullptr)
        return;
    const int state = controller->FindState(stateName);
    if (state < 0) {
        Log::Error("Animator \"" + Name() + "\": controller \"" + controller->Name() +
                       "\" has no state \"" + std::string(stateName) + "\" to play.",
                   this);
        return;
    }
    m_Playback->requested = state;
}

// Reads the bound controller, not the assigned one, because the state index belongs to the former.
// The upper bound matters when states were removed since the last update.
std::string Animator::CurrentStateName() const {
    const Playback& playback = *m_Playback;
    const AnimatorController* controller = playback.bound.Get();
    if (controller == nullptr || playback.state < 0 ||
        playback.state >= static_cast<int>(controller->m_States.size()))
        return {};
    return controller->m_States[static_cast<size_t>(playback.state)].m_Name;
}

float Animator::StateTime() const {
    return m_Playback->state >= 0 ? static_cast<float>(m_Playback->time) : 0.0f;
}

float Animator::NormalizedTime() const {
    const Playback& playback = *m_Playback;
    const AnimatorController* controller = playback.bound.Get();
    if (controller == nullptr || playback.state < 0 ||
        playback.state >= static_cast<int>(controller->m_States.size()))
        return 0;
    const AnimationClip* clip =
        controller->m_States[static_cast<size_t>(playback.state)].m_Clip.Get();
    const float length = clip != nullptr ? clip->Length() : 0.0f;
    // Time is not wrapped for looping clips: 5 seconds into a clip of length 2 gives 2.5. The
    // length test also avoids dividing by zero.
    return length > 0 ? static_cast<float>(playback.time / length) : 1.0f;
}

// A condition on an unknown parameter never holds, not even IfNot or NotEqual.
bool Animator::Holds(const AnimatorCondition& condition) const {
    const Parameter* parameter = Find(condition.m_Parameter);
    if (parameter == nullptr)
        return false;
    // If and IfNot need a bool or trigger, Greater and Less a float or integer; a mismatch makes
    // the condition false.
    const bool isFlag = parameter->type == AnimatorParameterType::Bool ||
                        parameter->type == AnimatorParameterType::Trigger;
    float value = 0;
    switch (parameter->type) {
        case AnimatorParameterType::Float:
            value = parameter->floatValue;
            break;
        case AnimatorParameterType::Int:
            value = static_cast<float>(parameter->intValue);
            break;
        case AnimatorParameterType::Bool:
        case AnimatorParameterType::Trigger:
            value = parameter->boolValue ? 1.0f : 0.0f;
            break;
    }
    switch (condition.m_Mode) {
        case AnimatorConditionMode::If:
            return isFlag && parameter->boolValue;
        case AnimatorConditionMode::IfNot:
            return isFlag && !parameter->boolValue;
        case AnimatorConditionMode::Greater:
            return !isFlag && value > condition.m_Threshold;
        case AnimatorConditionMode::Less:
            return !isFlag && value < condition.m_Threshold;
        case AnimatorConditionMode::Equals:
            // Flags take part as 1 or 0, so a true bool equals a threshold of 1.
            return value == condition.m_Threshold;
        case AnimatorConditionMode::NotEqual:
            return value != condition.m_Threshold;
    }
    return false;
}

// Returns the index of the first ready transition in declaration order, or -1. The playing state
// must be a valid index, which Advance ensures before calling.
int Animator::FindTransition(const AnimatorController& controller, bool atEnd) const {
    const int current = m_Playback->state;
    const std::string& currentName = controller.m_States[static_cast<size_t>(current)].m_Name;
    for (size_t i = 0; i < controller.m_Transitions.size(); ++i) {
        const AnimatorTransition& transition = controller.m_Transitions[i];
        // Each call looks at one kind: those that wait for the clip's end, or those that do not.
        if (transition.m_AtEnd != atEnd)
            continue;
        const bool fromAny = transition.m_From.empty();
        if (!fromAny && transition.m_From != currentName)
            continue;
        // Resolved before the conditions are tested, so a bad target is reported even while its
        // conditions do not hold.
        const int target = controller.FindState(transition.m_To);
        if (target < 0) {
            controller.ReportOnce("Animator controller \"" + controller.Name() +
                                  "\": a transition leads to the unknown state \"" +
                                  transition.m_To + "\"; it is never taken.");
            continue;
        }
        // Without this, a ready transition from any state would restart its own target every
        // frame. One that names its source state may still lead back to it.
        if (fromAny && target == current)
            continue;
        if (std::all_of(transition.m_Conditions.begin(), transition.m_Conditions.end(),
                        [this](const AnimatorCondition& c) { return Holds(c); }))
            return static_cast<int>(i);
    }
    return -1;
}

// Triggers are cleared before Enter sends the start events, so a trigger set again by a receiver
// survives for a later transition. Bools and numbers keep their values.
void Animator::Take(const AnimatorController& controller, int transition) {
    const AnimatorTransition& taken = controller.m_Transitions[static_cast<size_t>(transition)];
    const int target = controller.FindState(taken.m_To);
    for (const AnimatorCondition& condition : taken.m_Conditions)
        for (Parameter& parameter : m_Playback->parameters)
            if (parameter.name == condition.m_Parameter &&
                parameter.type == AnimatorParameterType::Trigger)
                parameter.boolValue = false;
    Enter(controller, target);
}

void Animator::Enter(const AnimatorController& controller, int state) {
    Playback& playback = *m_Playback;
    playback.state = state;
    playback.time = 0;
    playback.reportedSpeed = false;
    // Raised before the events go out, so SendEvents records the new number and callers can expect
    // exactly one step.
    ++playback.generation;
    const AnimationClip* clip = controller.m_States[static_cast<size_t>(state)].m_Clip.Get();
    // The result is dropped here; Advance compares the generation and IsRunning itself after every
    // start.
    SendEvents(clip, clip != nullptr ? clip->Length() : 0.0, 0, 0, true);
}

double Animator::Speed(const AnimatorController& controller) {
    Playback& playback = *m_Playback;
    const AnimatorState& state = controller.m_States[static_cast<size_t>(playback.state)];
    double speed = state.m_Speed;
    if (!state.m_SpeedParameter.empty()) {
        // A multiplier that is unknown or not a Float is ignored, leaving m_Speed as it is. With
        // m_Speed 2 and a multiplier of 0.5 the result is 1.
        const Parameter* multiplier = Find(state.m_SpeedParameter);
        if (multiplier != nullptr && multiplier->type == AnimatorParameterType::Float)
            speed *= multiplier->floatValue;
    }
    // A speed past this carries the state's time (read as a float) to infinity within a few
    // frames; at this one it takes months of frames.
    constexpr double kFastestSpeed = 1e31;
    // Written as an accepted range so that a speed that is not a number fails it too, like
    // negative and infinite ones.
    if (speed >= 0 && speed <= kFastestSpeed)
        return speed;
    // Enter clears the flag, so each state start can report once.
    if (!std::exchange(playback.reportedSpeed, true))
        Log::Error("Animator \"" + Name() + "\": state \"" + state.m_Name + "\" has the speed " +
                       ToText(static_cast<float>(speed)) + "; it is held still.",
                   this);
    return 0;
}

void Animator::Advance(float deltaTime) {
    AnimatorController* controller = Bind();
    if (controller == nullptr)
        return;
    Playback& playback = *m_Playback;
    const int stateCount = static_cast<int>(controller->m_States.size());
    // With -1 the block below starts the default state, as on a first update.
    if (playback.state >= stateCount)
        playback.state = -1;  // the controller lost states at run time
    if (playback.requested >= stateCount)
        playback.requested = -1;

    // Enter raises the number by one. Any further step means a receiver caused a reset or rebind,
    // so the local pointers and indices no longer describe what is playing.
    unsigned generation = playback.generation;
    if (playback.requested >= 0 || playback.state < 0) {
        const int target =
            playback.requested >= 0 ? playback.requested : controller->DefaultStateIndex();
        // Cleared before Enter, so that a Play called by a receiver of the start events is kept
        // for the next update.
        playback.requested = -1;
        if (target < 0) {
            controller->ReportOnce(
                "Animator controller \"" + controller->Name() +
                (controller->m_DefaultState.empty()
                     ? std::string("\" has no states")
                     : "\" has no default state \"" + controller->m_DefaultState + "\"") +
                "; animators using it play nothing.");
            return;
        }
        Enter(*controller, target);
        if (playback.generation != generation + 1 || !IsRunning())
            return;
        generation = playback.generation;
    }

    // Runs in the same update as a start, so a state begun just above can be left again at once,
    // after its events at time 0 were sent.
    if (const int transition = FindTransition(*controller, false); transition >= 0) {
        Take(*controller, transition);
        if (playback.generation != generation + 1 || !IsRunning())
            return;
        generation = playback.generation;
    }

    // Looked up here because the start or transition above may have changed the playing state.
    const AnimatorState& state = controller->m_States[static_cast<size_t>(playback.state)];
    const AnimationClip* clip = state.m_Clip.Get();
    const double length = clip != nullptr ? clip->Length() : 0.0;
    const bool loop = clip != nullptr && clip->IsLooping() && length > 0;
    const double from = playback.time;
    double to = from + static_cast<double>(deltaTime) * Speed(*controller);
    // Example: from 0.9 with a step of 0.25 at speed 2 and length 1, time goes to 1.4 and is cut
    // to 1. The next update has from and to both at 1 and sends nothing.
    if (!loop)
        to = std::min(to, length);
    // Stored before sending, so receivers that ask for StateTime see the new time.
    playback.time = to;
    if (to > from) {
        if (!SendEvents(clip, length, from, to, false))
            return;
    }

    // A looping clip's time keeps growing past its length, so this stays true after the first
    // pass. A state without a clip has length 0 and gets here in its first update.
    if (playback.time >= length) {
        if (const int transition = FindTransition(*controller, true); transition >= 0)
            Take(*controller, transition);
    }
}

bool Animator::SendEvents(const AnimationClip* clip, double length, double from, double to,
                          bool includeStart) {
    // True lets the update go on; no receiver has run, so nothing can have changed.
    if (clip == nullptr || clip->m_Events.empty())
        return true;
    // A looping clip of length 0 is handled as one that does not loop, which keeps the division
    // below away from zero.
    const bool loop = clip->IsLooping() && length > 0;
    ScratchList<DueEvent>::Loan dueLoan;
    std::vector<DueEvent>& due = *dueLoan;
    for (size_t i = 0; i < clip->m_Events.size(); ++i) {
        const ClipEvent& event = clip->m_Events[i];
        const double time = clip->EventTime(event);
        double at = time;
        double pass = 0;
        // At a state start, events clamped to 0 are due. In a clip of length 0 that is every
        // event, since EventTime clamps to the length.
        if (includeStart) {
            if (time > 0)
                continue;
        } else if (!loop) {
            // Open at `from`, because an event exactly there was sent by the previous update or
            // the state start.
            if (!(time > from && time <= to))
                continue;
        } else {
            // The first pass whose crossing of this time lies after `from`; later crossings in
            // the same frame are not sent again.
            pass = std::max(0.0, std::floor((from - time) / length) + 1);
            // Length 2, event at 0.5, from 1 to 2.6: floor(0.25) + 1 gives pass 1 and a crossing
            // at 2.5, which is due. An event at 0 with from 0 gets pass 1 at 2, since the start
            // already sent pass 0.
            at = pass * length + time;
            // Rounding in the division can leave the crossing at or before `from`; moving on one
            // pass avoids sending it twice.
            if (at <= from) {
                pass += 1;
                at = pass * length + time;
            }
            if (at > to)
                continue;
        }
        due.push_back(DueEvent{at, pass, i, event.m_FunctionName, event.m_ObjectParameter});
    }
    // The pass decides when an end and a start coincide: with length 2, the event at 2 of pass 0
    // goes before the event at 0 of pass 1, both at 2.
    std::sort(due.begin(), due.end(), [](const DueEvent& a, const DueEvent& b) {
        if (a.at != b.at)
            return a.at < b.at;
        if (a.pass != b.pass)
            return a.pass < b.pass;
        return a.index < b.index;
    });

    const unsigned generation = m_Playback->generation;
    // Copied up front, since the clip is not read again once receivers run.
    const std::string clipName = clip->Name();
    for (const DueEvent& event : due) {
        // Checked before each send: a receiver that disables the animator or causes a rebind drops
        // the remaining events.
        if (m_Playback->generation != generation || !IsRunning())
            return false;
        if (AnimationEvents::Send(GetSceneObject(), event.name, event.argument.Get()) == 0)
            Log::Error("Animation event \"" + event.name + "\" of clip \"" + clipName +
                           "\" has no receiver on \"" + Name() + "\".",
                       this);
    }
    // Covers the last receiver, after which the loop makes no further check.
    return m_Playback->generation == generation && IsRunning();
}

}  // namespace engine
