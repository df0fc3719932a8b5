/*
 * Places a random prop when the object starts, and destroys pushable objects at a trigger. The
 * generator picks a list by its type, rolls the chance and then picks an entry; a failed roll, an
 * empty list or an unset entry leaves the spot bare.
 */
#include "game/level_run/environment_generation/enviroment_generator.h"

#include "engine/math/random.h"
#include "game/characters/combat/character_pusher.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::EnvironmentGeneration {

void EnviromentGenerator::Start() {
    const EnviromentsTemplates* templates = m_envTemplates.operator->();
    const std::vector<engine::Ref<engine::SceneObject>>* list = &templates->m_small;
    switch (m_generatorType) {
        case GeneratorType::big:
            list = &templates->m_big;
            break;
        case GeneratorType::onWall:
            list = &templates->m_onWall;
            break;
        case GeneratorType::onFog:
            list = &templates->m_onFog;
            break;
        case GeneratorType::tower:
            list = &templates->m_tower;
            break;
        default:
            break;
    }
    // The comparison below is strict, so a probability of 0 fails even on a roll of 0, and 30
    // passes on rolls 0 to 29.
    const int chance = engine::Random::Range(0, 100);
    if (!(m_appearingProbibility > static_cast<float>(chance)))
        return;
    const int pick = engine::Random::Range(0, 100);
    // An empty list has to leave here, because the modulo below would divide by zero.
    if (list->empty())
        return;
    // The pick is taken modulo the count, not drawn over it: low indexes come a little more
    // often when the count does not divide 100, as authored levels expect.
    const engine::SceneObject* prop = (*list)[static_cast<size_t>(pick) % list->size()].Get();
    if (prop == nullptr)
        return;
    engine::Transform* transform = GetTransform();
    engine::Instantiate(prop, transform->Position(), transform->Rotation(), transform);
}

void PropsDestroyer::OnTriggerEnter(engine::Collider* other) {
    // A collider can belong to a body on another object; the body's object is then the one tested
    // and destroyed.
    engine::Rigidbody* body = other->AttachedRigidbody();
    engine::SceneObject* owner = body != nullptr ? body->GetSceneObject() : other->GetSceneObject();
    if (owner->GetComponent<CharacterControlling::PushComponent>() != nullptr)
        engine::Destroy(owner);
}

}  // namespace Kelm::Quillmarch::EnvironmentGeneration
