#pragma once
// The boss's health bar: a slider following the health of the character a link asset names.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/ui_elements.h"
#include "game/characters/core/character_fighter.h"
#include "game/characters/core/character_link.h"

namespace Kelm::Quillmarch::UI::InLevel {

class CharacterAssetHealthBar : public engine::Behaviour {
  public:
    engine::Ref<CharacterControlling::CharacterAsset> m_Character;
    engine::Ref<engine::Slider> m_HealthBar;

    // The fighter whose health the bar follows, or null.
    CharacterControlling::CharacterFighter* Followed() const { return m_Followed.Get(); }

  protected:
    // Follows the linked character's health. A link naming no live character (the boss not
    // spawned yet, or already gone) is reported and the bar follows nothing.
    void Start() override;
    void OnDestroy() override;

  private:
    void OnSetHealth(float health);

    // The fighter listened to at start: the one unsubscribed later, even if the link has moved
    // on to another character since.
    engine::Ref<CharacterControlling::CharacterFighter> m_Followed;
};

}  // namespace Kelm::Quillmarch::UI::InLevel
