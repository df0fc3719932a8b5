/*
 * Passes play, pause and stop requests from wired actions on to a list of particle systems, in
 * list order. Unset entries are skipped and an empty list does nothing.
 */
#include "framework/wiring/extensions/particle_emitter.h"

#include "engine/core/delegate.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

void ParticleEmitter::AddActions(ActionList list) {
    list.Add(engine::Bind<&ParticleEmitter::Play>(this));
    list.Add(engine::Bind<&ParticleEmitter::Pause>(this));
    list.Add(engine::Bind<&ParticleEmitter::Stop>(this));
}

void ParticleEmitter::Play() {
    for (size_t i = 0; i < m_Particles.size(); ++i)
        if (engine::ParticleSystem* particles = m_Particles[i].Get())
            particles->Play(m_AffectChildrenParticles);
}

void ParticleEmitter::Pause() {
    for (size_t i = 0; i < m_Particles.size(); ++i)
        if (engine::ParticleSystem* particles = m_Particles[i].Get())
            particles->Pause(m_AffectChildrenParticles);
}

// Only stopping reads m_ClearParticlesOnStop; m_AffectChildrenParticles goes along with all three
// requests and is read at each call, so changing it affects the next request.
void ParticleEmitter::Stop() {
    for (size_t i = 0; i < m_Particles.size(); ++i)
        if (engine::ParticleSystem* particles = m_Particles[i].Get())
            particles->Stop(m_AffectChildrenParticles, m_ClearParticlesOnStop);
}

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
