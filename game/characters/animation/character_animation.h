#pragma once
// Animation assets that a character plays: a clip with the one animator command that starts it,
// and a random choice among several such assets.
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "game/characters/core/character_interfaces.h"

namespace Kelm::Quillmarch::CharacterControlling {

// The animator command an animation sends; the numbers are stored in authored data.
enum class AnimationOrder {
    Trigger = 0,
    Bool = 1,
    Float = 2,
    Int = 3,
    Animation = 4,
};

// Menu "KELM/Quillmarch/Character/Character animation", default file "New character animation".
class CharacterAnimation : public BaseCharacterAnimation {
  public:
    engine::Ref<engine::AnimationClip> m_Clip;
    AnimationOrder m_AnimationOrder = AnimationOrder::Trigger;
    // The animator parameter or state name.
    std::string m_TargetName;
    bool m_BoolValue = false;
    float m_FloatValue = 0;
    int m_IntValue = 0;

    // The clip's length and loop flag; without a clip (logged) 0 and false.
    float Duration() const override;
    bool IsLoop() const override;
    void Initialize() override {}
    // Sends one command by m_AnimationOrder: set the trigger, the bool, the float or the integer
    // parameter m_TargetName, or play the state m_TargetName. An absent animator is logged.
    void Play(engine::Animator* animator) override;

  private:
    const engine::AnimationClip* ClipOrReport() const;
};

// Menu "KELM/Quillmarch/Character/Random character animation", default file "New random character
// animation".
class RandomCharacterAnimation : public BaseCharacterAnimation {
  public:
    std::vector<engine::Ref<BaseCharacterAnimation>> m_Animations;

    // Selects a member uniformly with the engine's random source (one draw); an empty list throws
    // engine::ArgumentOutOfRangeException for the index, as a list read out of range does.
    void Initialize() override;
    // The selected member's; before any selection, or when the selected entry is empty, an
    // error is logged and the answers are 0, false and no command.
    float Duration() const override;
    bool IsLoop() const override;
    void Play(engine::Animator* animator) override;

    BaseCharacterAnimation* SelectedAnimation() const { return m_SelectedAnimation->Get(); }

  private:
    BaseCharacterAnimation* SelectedOrReport() const;

    engine::Transient<engine::Ref<BaseCharacterAnimation>> m_SelectedAnimation;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
