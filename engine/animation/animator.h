#pragma once
// The animation player: an animator on a scene object runs the states of an animator controller
// (a data asset), driven by named parameters, and sends the events of the playing clip to the
// object's components.
//
// When: every animator that is active and enabled (and not waiting for destruction) advances
// once per frame in the PlayerLoopSlot::Animation system, after Update and the routines resumed
// this frame and before LateUpdate, in the order the animators were enabled, by the scaled frame
// time (Time::DeltaTime). Commands given during Update or routines are therefore seen in the
// same frame; commands given later (LateUpdate, tweens) in the next one.
//
// One update of an animator:
//   1. A state requested by Play starts (from its start); without a playing state the
//      controller's default state starts. A state that starts sends its events at time 0.
//   2. The first transition (in declaration order) from the playing state, or from any state,
//      whose conditions all hold and that does not wait for the clip's end, starts its target
//      state; the triggers it tests are consumed. A transition from any state never restarts the
//      state that is playing (its trigger stays set until it can be used).
//   3. Playback time moves by the frame time times the state's speed (times its multiplier
//      parameter); every clip event whose time lies in (previous time, new time] is sent once,
//      in time order. A clip that does not loop stops at its end, so a long frame sends each of
//      its remaining events once. A looping clip sends each event once per crossing, but at most
//      once per frame, so an extreme speed or frame time cannot hold up the frame.
//   4. Once the clip has played to its end (for a looping clip: its first pass), the first
//      end-of-clip transition from the playing state (or any state) whose conditions hold starts
//      its target state.
// At most one transition of each kind is taken per update. A speed that is negative or not a
// finite number is reported once per state start and holds the state still (as speed 0 does).
//
// Parameters: the controller declares them (with a type and default); values are kept per
// animator. Setting or reading a name the controller does not declare is reported once per name
// as a warning and the value is kept all the same (a later read gives it back); a read of a name
// never set gives 0 or false. A set of the wrong type is reported once per name and ignored.
// Without a controller, commands and updates report the missing controller once (until one is
// assigned) and do nothing else. Play of a state the controller does not have is an error in
// the log and changes nothing.
//
// Disabling the animator (or deactivating its object) drops its playing state and parameter
// values: enabled again, it starts over from the default state with the declared defaults.
// Assigning another controller does the same.
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string m_Name;
    AnimatorParameterType m_Type = AnimatorParameterType::Float;
    float m_DefaultFloat = 0;
    int m_DefaultInt = 0;
    bool m_DefaultBool = false;
};

enum class AnimatorConditionMode {
    If,       // a trigger is set, or a bool is true
    IfNot,    // a bool is false
    Greater,  // a float or integer is greater than the threshold
    Less,     // a float or integer is less than the threshold
    Equals,   // an integer (or float) equals the threshold
    NotEqual,
};

struct AnimatorCondition {
    AnimatorConditionMode m_Mode = AnimatorConditionMode::If;
    std::string m_Parameter;
    float m_Threshold = 0;
};

struct AnimatorState {
    std::string m_Name;
    // Absent: a state of length 0 without events.
    Ref<AnimationClip> m_Clip;
    float m_Speed = 1;
    // When set, the float parameter of this name multiplies m_Speed.
    std::string m_SpeedParameter;
};

struct AnimatorTransition {
    // Empty: from any state.
    std::string m_From;
    std::string m_To;
    // All must hold; none: always.
    std::vector<AnimatorCondition> m_Conditions;
    // Taken only once the playing clip has reached its end.
    bool m_AtEnd = false;
};

class AnimatorController : public DataAsset {
  public:
    std::vector<AnimatorParameter> m_Parameters;
    std::vector<AnimatorState> m_States;
    // The state an animator starts in; empty: the first state.
    std::string m_DefaultState;
    std::vector<AnimatorTransition> m_Transitions;

    AnimatorController() = default;

    // Authoring helpers; each returns the new entry for further settings (valid until the next
    // entry of that list is added).
    AnimatorParameter& AddParameter(std::string name, AnimatorParameterType type);
    AnimatorState& AddState(std::string name, AnimationClip* clip, float speed = 1);
    AnimatorTransition& AddTransition(std::string from, std::string to);
    AnimatorTransition& AddTransition(std::string from, std::string to,
                                      std::vector<AnimatorCondition> conditions);

    // -1 when there is none.
    int FindState(std::string_view name) const;
    const AnimatorParameter* FindParameter(std::string_view name) const;
    // The index of the default state, or -1 (no states, or the named one does not exist).
    int DefaultStateIndex() const;

    // Logs a fault of this controller's data at error level, once per controller and message.
    void ReportOnce(const std::string& message) const;

  private:
    mutable std::vector<std::string> m_Reported;
};

class Animator : public Behaviour {
  public:
    // Authored.
    Ref<AnimatorController> m_Controller;

    Animator() = default;
    Animator(const Animator& other) = default;

    AnimatorController* Controller() const { return m_Controller.Get(); }
    void SetController(AnimatorController* controller) { m_Controller = controller; }

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name);
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name);
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name);
    // Whether the trigger is set (waiting to be consumed).
    bool IsTriggerSet(std::string_view name);

    // Starts the named state from its start at the animator's next update (a second request
    // before it replaces the first).
    void Play(std::string_view stateName);

    // The playing state's name; empty before the first update and after a reset.
    std::string CurrentStateName() const;
    // Playback seconds (clip time) since the playing state started.
    float StateTime() const;
    // StateTime over the clip's length: 1 at the end of a clip that does not loop, counting up
    // through the passes of a looping one; 1 for a clip of length 0; 0 without a playing state.
    float NormalizedTime() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Parameter {
        std::string name;
        AnimatorParameterType type = AnimatorParameterType::Float;
        float floatValue = 0;
        int intValue = 0;
        bool boolValue = false;  // bools and triggers
        bool reported = false;   // an undeclared or mistyped use was logged
    };
    struct Playback {
        Ref<AnimatorController> bound;  // the controller the parameters were made for
        bool isBound = false;
        bool reportedNoController = false;
        std::vector<Parameter> parameters;
        int state = -1;
        double time = 0;
        int requested = -1;
        bool reportedSpeed = false;
        // Moves on with every state start and rebinding: a clip event receiver may start
        // another state or assign another controller while the update is under way.
        unsigned generation = 0;
    };
    friend struct AnimatorSystem;

    // The controller, rebinding when it changed; null (reported once) when there is none.
    AnimatorController* Bind();
    Parameter* Access(std::string_view name, AnimatorParameterType type);
    const Parameter* Find(std::string_view name) const;
    bool Holds(const AnimatorCondition& condition) const;
    int FindTransition(const AnimatorController& controller, bool atEnd) const;
    void Take(const AnimatorController& controller, int transition);
    void Enter(const AnimatorController& controller, int state);
    double Speed(const AnimatorController& controller);
    void Advance(float deltaTime);
    // Sends the events of the state's clip in (from, to]; false when the update must end.
    bool SendEvents(const AnimationClip* clip, double length, double from, double to,
                    bool includeStart);
    bool IsRunning() const;
    void ResetPlayback();

    Transient<Playback> m_Playback;
};

}  // namespace engine
