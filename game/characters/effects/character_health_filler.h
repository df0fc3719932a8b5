#pragma once
// Fills the linked character's health up to its maximum over a short tween, writing the health on
// every step so that health displays follow the fill.
#include "engine/animation/tween.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "framework/events/eventable_behaviour.h"
#include "game/characters/core/character_link.h"

namespace Kelm::Quillmarch::CharacterControlling {

class CharacterHealthFiller : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    engine::Ref<CharacterAsset> m_Character;
    float m_Duration = 1;
    engine::Ease m_Ease = engine::Ease::OutQuad;

    // Tweens the fighter's health from its current value to its maximum; does nothing while a
    // fill runs. Without a linked character with a fighter it logs why and does nothing.
    void StartFilling();
    // The running fill; a default (inactive) handle when idle.
    const engine::TweenHandle& Filling() const { return m_Filling.Get(); }

    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  private:
    // The linked fighter, or null after logging what is missing.
    CharacterFighter* LinkedFighter() const;
    void SetHealth(float value);
    void ReleaseTween();

    // The running fill; a default handle when idle. The tween is targeted at this component, so
    // destroying it ends the fill.
    engine::Transient<engine::TweenHandle> m_Filling;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
