/*
 * Points an existing audio source at the boss clip and restarts it, offered as an action so that
 * an event can trigger it; the clip that was set before is not remembered, so nothing here
 * switches back to it.
 */
#include "game/level_run/audio/background_event.h"

#include <fmt/format.h>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/text.h"

namespace Kelm::Quillmarch::Audio {

void BackgroundEvent::PlayBossBackground() {
    engine::AudioSource* source = m_Source.Get();
    if (source == nullptr) {
        engine::Log::Error(fmt::format("{0}: no audio source is set; the boss music is not played.",
                                       engine::ToText(this)),
                           this);
        return;
    }
    source->SetClip(m_BossFightBackground.Get());
    source->Play();
}

void BackgroundEvent::AddActions(Framework::GenericEventSystem::ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&BackgroundEvent::PlayBossBackground>(this));
}

}  // namespace Kelm::Quillmarch::Audio
