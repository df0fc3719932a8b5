#pragma once
// Set dressing of chunks: props placed by chance from authored lists, and a trigger that removes
// pushable props that fall into it.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"

namespace Kelm::Quillmarch::EnvironmentGeneration {

// Menu "KELM/Quillmarch/Environment".
class EnviromentsTemplates : public engine::DataAsset {
  public:
    std::vector<engine::Ref<engine::SceneObject>> m_small;
    std::vector<engine::Ref<engine::SceneObject>> m_onWall;
    std::vector<engine::Ref<engine::SceneObject>> m_big;
    std::vector<engine::Ref<engine::SceneObject>> m_onFog;
    std::vector<engine::Ref<engine::SceneObject>> m_tower;

    const std::vector<engine::Ref<engine::SceneObject>>& SmallObjects() const { return m_small; }
    const std::vector<engine::Ref<engine::SceneObject>>& OnWallObjects() const { return m_onWall; }
    const std::vector<engine::Ref<engine::SceneObject>>& BigObjects() const { return m_big; }
    const std::vector<engine::Ref<engine::SceneObject>>& OnFogObjects() const { return m_onFog; }
    const std::vector<engine::Ref<engine::SceneObject>>& Tower() const { return m_tower; }
};

class EnviromentGenerator : public engine::Behaviour {
  public:
    enum class GeneratorType { small = 0, big = 1, onWall = 2, onFog = 3, tower = 4 };

    engine::Ref<EnviromentsTemplates> m_envTemplates;
    GeneratorType m_generatorType = GeneratorType::small;
    // The chance in percent that a prop is placed.
    float m_appearingProbibility = 100;

  protected:
    // Places at most one prop, as a child, at this object's pose.
    void Start() override;
};

// On a trigger: a pushable prop that enters it is destroyed.
class PropsDestroyer : public engine::Behaviour {
  protected:
    void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace Kelm::Quillmarch::EnvironmentGeneration
