/*
 * Plays a particle system whose particles are nothing more than remaining lifetimes in m_Ages. The
 * playback commands change the state of each system that Targets returns; Update then passes the
 * frame time to Step, which ages particles, emits new ones and ends a finished run. Authored
 * values are checked when Step reads them, so they may change during play.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"

namespace engine {

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Behaviour(other),
      m_PlayOnAwake(other.m_PlayOnAwake),
      m_Looping(other.m_Looping),
      m_Duration(other.m_Duration),
      m_EmissionRate(other.m_EmissionRate),
      m_StartLifetime(other.m_StartLifetime),
      m_MaxParticles(other.m_MaxParticles) {}

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
    if (!withChildren || !GetSceneObject())
        return {this};
    return GetSceneObject()->GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* system : Targets(withChildren))
        system->PlaySelf();
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* system : Targets(withChildren))
        if (system->m_State == State::Playing)
            system->m_State = State::Paused;
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    for (ParticleSystem* system : Targets(withChildren))
        system->StopSelf(clear);
}

void ParticleSystem::PlaySelf() {
    // Only a stopped system rewinds; a paused one resumes with its time and carry intact.
    // Particles left by a Stop without clear live on into the new run.
    if (m_State == State::Stopped) {
        m_Time = 0.0f;
        m_EmitCarry = 0.0f;
    }
    m_State = State::Playing;
}

void ParticleSystem::StopSelf(bool clear) {
    m_State = State::Stopped;
    if (clear)
        m_Ages.clear();
}

bool ParticleSystem::IsEmitting() const {
    return m_State == State::Playing && (m_Looping || m_Time < m_Duration);
}

float ParticleSystem::Checked(float value, const char* name) {
    if (std::isfinite(value) && value >= 0.0f)
        return value;
    // One flag serves all the settings, so after the first report other bad values turn into 0
    // silently.
    if (!m_Reported) {
        m_Reported = true;
        Log::Error(
            fmt::format("{0}: {1} must be a finite number of at least 0, not {2}; 0 is used.",
                        ToText(this), name, ToText(value)),
            this);
    }
    return 0.0f;
}

void ParticleSystem::OnEnable() {
    if (m_PlayOnAwake)
        PlaySelf();
}

void ParticleSystem::OnDisable() {
    StopSelf(true);
}

void ParticleSystem::Update() {
    Step(Time::DeltaTime());
}

void ParticleSystem::Step(float seconds) {
    if (m_State == State::Paused || seconds <= 0.0f)
        return;
    // Each particle holds the time it has left, so a later change of the lifetime leaves the
    // living ones alone.
    for (float& left : m_Ages)
        left -= seconds;
    // Ageing comes before the state check so that a stopped system's particles still die out, and
    // before emission so that newborn ones keep their full lifetime.
    std::erase_if(m_Ages, [](float left) { return left <= 0.0f; });

    if (m_State != State::Playing)
        return;
    float duration = Checked(m_Duration, "the duration");
    float window = seconds;
    // Only the part of the step inside the duration emits: with a duration of 5, a time of 4.9 and
    // a step of 0.25, the window is 0.1. This needs m_Time from before it advances.
    if (!m_Looping)
        window = std::clamp(duration - m_Time, 0.0f, seconds);
    m_Time += seconds;

    float lifetime = Checked(m_StartLifetime, "the start lifetime");
    float owed = m_EmitCarry + Checked(m_EmissionRate, "the emission rate") * window;
    float whole = std::floor(owed);
    // A rate of 10 over 0.25 seconds owes 2.5 particles: two are due now and 0.5 is carried. An
    // infinite amount carries nothing, since infinity minus infinity is NaN.
    m_EmitCarry = std::isfinite(owed) ? owed - whole : 0.0f;
    int cap = m_MaxParticles;
    if (cap < 0) {
        Checked(static_cast<float>(cap), "the particle cap");
        cap = 0;
    }
    if (lifetime > 0.0f) {
        // Room is negative when the cap was lowered below the living count, and then none are
        // born. Clamping in double brings a huge count into range before the cast to int.
        // Particles that find no room are dropped, not owed.
        double room = static_cast<double>(cap) - static_cast<double>(m_Ages.size());
        int born =
            static_cast<int>(std::clamp(static_cast<double>(whole), 0.0, std::max(room, 0.0)));
        m_Ages.insert(m_Ages.end(), static_cast<size_t>(born), lifetime);
    }

    if (!m_Looping && m_Time >= duration && m_Ages.empty())
        m_State = State::Stopped;
}

}  // namespace engine
