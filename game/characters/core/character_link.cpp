/*
 * Passes walking orders given to an asset on to the character linked to it, so the caller needs no
 * reference to that character. The link is looked up on each call, and an order given while none
 * is linked is dropped, not kept for later.
 */
#include "game/characters/core/character_link.h"

namespace Kelm::Quillmarch::CharacterControlling {

void CharacterAsset::Move(glm::vec3 point) {
    if (!LinkedComponentIsEmpty())
        LinkedObject()->Move(point);
}

void CharacterAsset::Move(glm::vec3 point, float distance) {
    if (!LinkedComponentIsEmpty())
        LinkedObject()->Move(point, distance);
}

void CharacterAsset::Move(engine::Transform* target) {
    if (!LinkedComponentIsEmpty())
        LinkedObject()->Move(target);
}

void CharacterAsset::Move(engine::Transform* target, float distance) {
    if (!LinkedComponentIsEmpty())
        LinkedObject()->Move(target, distance);
}

void CharacterAsset::StopMove() {
    if (!LinkedComponentIsEmpty())
        LinkedObject()->StopMove();
}

void CharacterAsset::AddActions(Framework::GenericEventSystem::ActionList list) {
    DataAssetLink::AddActions(list);
    // Move has four overloads, so each cast picks one by its parameter types; the bare name would
    // be ambiguous as a template argument.
    list.Add(engine::Bind<static_cast<void (CharacterAsset::*)(glm::vec3)>(&CharacterAsset::Move)>(
        this));
    list.Add(engine::Bind<static_cast<void (CharacterAsset::*)(glm::vec3, float)>(
                 &CharacterAsset::Move)>(this));
    list.Add(engine::Bind<static_cast<void (CharacterAsset::*)(engine::Transform*)>(
                 &CharacterAsset::Move)>(this));
    list.Add(engine::Bind<static_cast<void (CharacterAsset::*)(engine::Transform*, float)>(
                 &CharacterAsset::Move)>(this));
}

}  // namespace Kelm::Quillmarch::CharacterControlling
