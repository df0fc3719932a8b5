#pragma once
// Particle systems. State only, no drawing: a system emits particles at a steady rate while
// playing, each lives a fixed time, and the playback commands act on the system alone or with
// the systems in its child objects.
//
// States: stopped (no emission; living particles still age out), playing (emitting, particles
// age), paused (frozen). Play starts a stopped system afresh and resumes a paused one; Pause
// freezes a playing one; Stop ends emission and, with clear, removes the living particles at
// once. A system that does not loop stops emitting after its duration and reads stopped once its
// last particle is gone. Time is the scaled frame time, stepped in Update.
#include <vector>

#include "engine/core/behaviour.h"

namespace engine {

class ParticleSystem : public Behaviour {
  public:
    // Authored. Rates, lifetimes and durations must be finite and not negative, the particle
    // cap not negative; other values are treated as 0 and reported once per system.
    bool m_PlayOnAwake = true;  // play each time the system becomes active and enabled
    bool m_Looping = true;
    float m_Duration = 5.0f;       // seconds of emission per cycle
    float m_EmissionRate = 10.0f;  // particles per second
    float m_StartLifetime = 5.0f;  // seconds
    int m_MaxParticles = 1000;

    ParticleSystem() = default;
    // A copy starts stopped, without particles.
    ParticleSystem(const ParticleSystem& other);

    // withChildren: also the systems in the child objects (inactive ones included).
    void Play(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);

    bool IsPlaying() const { return m_State == State::Playing; }
    bool IsPaused() const { return m_State == State::Paused; }
    bool IsStopped() const { return m_State == State::Stopped; }
    // Playing and still within its emission time.
    bool IsEmitting() const;
    // Living particles.
    int ParticleCount() const { return static_cast<int>(m_Ages.size()); }
    // Seconds of play since the system was started afresh.
    float PlaybackTime() const { return m_Time; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    enum class State { Stopped, Playing, Paused };

    std::vector<ParticleSystem*> Targets(bool withChildren);
    void PlaySelf();
    void StopSelf(bool clear);
    void Step(float seconds);
    // The authored value, or 0 with a report when it is unusable.
    float Checked(float value, const char* name);

    State m_State = State::Stopped;
    float m_Time = 0.0f;
    float m_EmitCarry = 0.0f;  // fraction of a particle owed to the next step
    std::vector<float> m_Ages;
    bool m_Reported = false;
};

}  // namespace engine
