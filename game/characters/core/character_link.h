#pragma once
// The link pair that lets templates and assets reach a live character: the link component
// registers its character into the asset, which forwards walking orders while one is linked.
#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "framework/foundation/links/component_link.h"
#include "framework/foundation/links/data_asset_link.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::CharacterControlling {

// Menu "KELM/Quillmarch/Character/CharacterAssetLink", default file "New character asset link".
class CharacterAsset : public Framework::ComponentAssetLinking::DataAssetLink<Character> {
  public:
    // The linked character, or null while none is registered.
    Character* GetCharacter() const { return LinkedObject(); }

    // Each does nothing while no character is linked.
    void Move(glm::vec3 point);
    void Move(glm::vec3 point, float distance);
    void Move(engine::Transform* target);
    void Move(engine::Transform* target, float distance);
    void StopMove();

    // The four Move forms; StopMove is not published.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  private:
    bool LinkedComponentIsEmpty() const { return LinkedObject() == nullptr; }
};

class CharacterLink : public Framework::ComponentAssetLinking::ComponentLink<Character> {
  public:
    engine::Ref<Character> m_Character;
    engine::Ref<CharacterAsset> m_CharacterAsset;

    Character* LinkedObject() const override { return m_Character.Get(); }

  protected:
    Framework::ComponentAssetLinking::DataAssetLink<Character>* LinkedDataAsset() const override {
        return m_CharacterAsset.Get();
    }
};

}  // namespace Kelm::Quillmarch::CharacterControlling
