#pragma once
// Playing, pausing and stopping particle systems from wiring.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/render/particle_system.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

// [0] Play, [1] Pause, [2] Stop, on every set system of the list (with the systems of their
// child objects when m_AffectChildrenParticles). Unset and destroyed entries are skipped.
class ParticleEmitter : public engine::Behaviour, public IMultipleEventHandler {
  public:
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    void Play();
    void Pause();
    // Stops emission; the living particles age out, or are cleared at once with
    // m_ClearParticlesOnStop.
    void Stop();

    std::vector<engine::Ref<engine::ParticleSystem>> m_Particles;
    bool m_AffectChildrenParticles = true;
    bool m_ClearParticlesOnStop = false;

  protected:
    void OnDestroy() override { m_OnDestroy.Fire(this); }

  private:
    DestroyNotice m_OnDestroy;
};

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
