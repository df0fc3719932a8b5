/*
 * Answers how long an animation lasts and whether it loops, and starts it on an animator. A single
 * animation reads both answers from its clip and sends one animator command; a random one forwards
 * all three calls to the member it picked. Initialize therefore has to run before the others on a
 * random animation, and the pick holds until the next Initialize. Missing clips, selections or
 * animators are logged and answered with neutral values instead of being dereferenced.
 */
#include "game/characters/animation/character_animation.h"

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/math/random.h"

namespace Kelm::Quillmarch::CharacterControlling {

// Logs on each query without a clip, not just the first; callers still have to handle the null.
const engine::AnimationClip* CharacterAnimation::ClipOrReport() const {
    const engine::AnimationClip* clip = m_Clip.Get();
    if (clip == nullptr)
        engine::Log::Error("Character animation \"" + Name() + "\" has no clip.", this);
    return clip;
}

float CharacterAnimation::Duration() const {
    const engine::AnimationClip* clip = ClipOrReport();
    return clip != nullptr ? clip->Length() : 0.0f;
}

bool CharacterAnimation::IsLoop() const {
    const engine::AnimationClip* clip = ClipOrReport();
    return clip != nullptr && clip->IsLooping();
}

void CharacterAnimation::Play(engine::Animator* animator) {
    if (!engine::IsAlive(animator)) {
        engine::Log::Error("Character animation \"" + Name() + "\" was played without an animator.",
                           this);
        return;
    }
    // Each known order returns from its case, so the error below is reached only by a stored
    // number outside the enum, such as 7. Leaving out a default label lets compilers warn when a
    // new order has no case.
    switch (m_AnimationOrder) {
        case AnimationOrder::Trigger:
            animator->SetTrigger(m_TargetName);
            return;
        case AnimationOrder::Bool:
            animator->SetBool(m_TargetName, m_BoolValue);
            return;
        case AnimationOrder::Float:
            animator->SetFloat(m_TargetName, m_FloatValue);
            return;
        case AnimationOrder::Int:
            animator->SetInteger(m_TargetName, m_IntValue);
            return;
        case AnimationOrder::Animation:
            animator->Play(m_TargetName);
            return;
    }
    engine::Log::Error("Character animation \"" + Name() + "\" has the unknown order " +
                           engine::ToText(static_cast<int>(m_AnimationOrder)) + ".",
                       this);
}

void RandomCharacterAnimation::Initialize() {
    const int count = static_cast<int>(m_Animations.size());
    // The upper bound is exclusive: three entries give 0, 1 or 2. For an empty list count is 0, so
    // an index of 0 already fails the test below and throws before the list is read.
    const int index = engine::Random::Range(0, count);
    if (index >= count)
        throw engine::ArgumentOutOfRangeException(
            "index",
            "Index was out of range. Must be non-negative and less than the size of the "
            "collection.");
    m_SelectedAnimation = m_Animations[static_cast<size_t>(index)];
}

// Duration, IsLoop and Play all go through here, so they speak of the same member between two
// Initialize calls.
BaseCharacterAnimation* RandomCharacterAnimation::SelectedOrReport() const {
    BaseCharacterAnimation* selected = m_SelectedAnimation->Get();
    if (selected == nullptr)
        engine::Log::Error("Random character animation \"" + Name() +
                               "\" has no selected animation (not initialized, or the chosen "
                               "entry is empty).",
                           this);
    return selected;
}

float RandomCharacterAnimation::Duration() const {
    BaseCharacterAnimation* selected = SelectedOrReport();
    return selected != nullptr ? selected->Duration() : 0.0f;
}

bool RandomCharacterAnimation::IsLoop() const {
    BaseCharacterAnimation* selected = SelectedOrReport();
    return selected != nullptr && selected->IsLoop();
}

void RandomCharacterAnimation::Play(engine::Animator* animator) {
    if (BaseCharacterAnimation* selected = SelectedOrReport())
        selected->Play(animator);
}

}  // namespace Kelm::Quillmarch::CharacterControlling
