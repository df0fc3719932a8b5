/*
 * Drives a slider from a fighter's health event: Start resolves the link once and subscribes,
 * OnSetHealth turns each reported health into a share of the maximum, and OnDestroy unsubscribes
 * from that same fighter.
 */
#include "game/ui/in_level/character_asset_health_bar.h"

#include "engine/core/delegate.h"
#include "engine/core/log.h"

namespace Kelm::Quillmarch::UI::InLevel {

void CharacterAssetHealthBar::Start() {
    auto* link = m_Character.Get();
    CharacterControlling::Character* character = link != nullptr ? link->GetCharacter() : nullptr;
    CharacterControlling::CharacterFighter* fighter =
        character != nullptr ? character->Fighter() : nullptr;
    if (fighter == nullptr) {
        engine::Log::Warning(
            "CharacterAssetHealthBar: the linked character is not live, so the health bar "
            "follows nothing.",
            this);
        return;
    }
    fighter->m_OnSetHealth.AddListener(engine::Bind<&CharacterAssetHealthBar::OnSetHealth>(this));
    m_Followed = fighter;
}

void CharacterAssetHealthBar::OnDestroy() {
    // The fighter may be destroyed before the bar; the reference then yields null and there is
    // nothing to unsubscribe from.
    if (auto* fighter = m_Followed.Get())
        fighter->m_OnSetHealth.RemoveListener(
            engine::Bind<&CharacterAssetHealthBar::OnSetHealth>(this));
    m_Followed = nullptr;
}

void CharacterAssetHealthBar::OnSetHealth(float health) {
    auto* fighter = m_Followed.Get();
    auto* slider = m_HealthBar.Get();
    if (fighter == nullptr || slider == nullptr)
        return;
    // Health 30 with a maximum of 120 sets the slider to 0.25.
    slider->SetValue(health / fighter->MaxHealth());
}

}  // namespace Kelm::Quillmarch::UI::InLevel
