#pragma once
// Sound component tests: the source pool made from its template in the template folder, as the
// game's authored data has it, and tones made in code.
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/data/resources.h"
#include "framework/presentation/audio/audio_source_pool.h"
#include "tests/engine/audio/audio_test_support.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace audio_component_test {

using Kelm::Framework::Audio::AudioSourcePool;
using namespace audio_test;

class AudioComponentTest : public foundation_test::FoundationTest {
  protected:
    // The pool's template: capacity sources made in advance, parked under the pool's object.
    AudioSourcePool* MakePool(int capacity = 2) {
        engine::SceneObject* sourceTemplate = engine::SceneObject::CreateTemplate("Source");
        auto* source = sourceTemplate->AddComponent<engine::AudioSource>();
        source->m_PlayOnAwake = false;
        engine::SceneObject* poolTemplate = engine::SceneObject::CreateTemplate("Audio Pool");
        auto* pool = poolTemplate->AddComponent<AudioSourcePool>();
        pool->m_Template = source;
        pool->m_Capacity = capacity;
        pool->m_PoolParent = poolTemplate->GetTransform();
        engine::Resources::RegisterTemplate("Prefabs/Audio/AudioSourcePool", poolTemplate);
        return AudioSourcePool::Instance();
    }
    // A source of its own on a scene object.
    static engine::AudioSource* MakeSource(engine::AudioClip* clip, bool loop = false) {
        engine::SceneObject* object = engine::SceneObject::Create("Speaker");
        auto* source = object->AddComponent<engine::AudioSource>();
        source->m_PlayOnAwake = false;
        source->m_Clip = clip;
        source->m_Loop = loop;
        return source;
    }
    static bool IsPooled(engine::AudioSource* source) {
        return !source->GetSceneObject()->ActiveSelf() && source->Clip() == nullptr;
    }
    static void Frames(int count, float seconds = 0.1f) { FoundationTest::Frames(count, seconds); }
};

}  // namespace audio_component_test
