/*
 * Builds a level chunk as a template: a root with child objects for the ground, the trigger area,
 * the terminals and the marker points. BuildChunkTemplate derives the positions from the
 * ChunkShape and stores the children's transforms and the area box in the chunk component, while
 * AddTemplateChild creates and places each child.
 */
#include "game/content/chunk_templates.h"

#include "engine/math/maths.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "game/content/character_kit.h"

namespace Kelm::Quillmarch::Content {

using LevelGeneration::LevelChunk;

engine::SceneObject* AddTemplateChild(engine::SceneObject* parent, const std::string& name,
                                      glm::vec3 position) {
    engine::SceneObject* child = engine::SceneObject::CreateTemplate(name);
    // Parent first, then position: the local position is meant relative to this parent.
    child->GetTransform()->SetParent(parent->GetTransform(), false);
    child->GetTransform()->SetLocalPosition(position);
    return child;
}

LevelChunk* BuildChunkTemplate(const ChunkShape& shape,
                               Framework::ZoneManaging::ZoneTag* chunkTag) {
    engine::SceneObject* root = engine::SceneObject::CreateTemplate(shape.name);
    auto* chunk = root->AddComponent<LevelChunk>();
    chunk->templateID = Framework::PrimaryResourceSystem::UniqueID(shape.templateID);
    chunk->isBridge = shape.isBridge;

    // The ground runs from -backLength to length along z. With length 16 and backLength 4, total
    // is 20 and middle is 6, so the box covers z from -4 to 16.
    const float total = shape.length + shape.backLength;
    const float middle = (shape.length - shape.backLength) / 2;
    // The box is 1 high, so a centre at y -0.5 puts its top at y 0, level with the terminals.
    engine::SceneObject* ground = AddTemplateChild(root, "Ground", {0, -0.5f, middle});
    ground->SetLayer(kGroundLayer);
    const glm::vec3 size(shape.width, 1, total);
    ground->AddComponent<engine::NavMeshSource>()->m_Size = size;
    ground->AddComponent<engine::BoxCollider>()->SetSize(size);

    engine::SceneObject* area = AddTemplateChild(root, "Area", {0, 1, middle});
    area->SetLayer(kChunkAreaLayer);
    auto* areaBox = area->AddComponent<engine::BoxCollider>();
    // Height 2 around y 1 makes the area stand on the ground's surface, from y 0 to 2, over the
    // same width and length.
    areaBox->SetSize({shape.width, 2, total});
    areaBox->SetIsTrigger(true);
    area->AddComponent<Framework::ZoneManaging::ZoneTagger>()->m_Tag = chunkTag;
    chunk->m_Area = areaBox;

    engine::SceneObject* entry = AddTemplateChild(root, "Entry", {0, 0, 0});
    // The entry is turned to -z while the exit keeps +z, so both terminals face out of the chunk.
    entry->GetTransform()->SetLocalRotation(engine::LookRotation({0, 0, -1}));
    engine::SceneObject* exit = AddTemplateChild(root, "Exit", {0, 0, shape.length});
    chunk->m_TerminalsDown = {entry->GetTransform()};
    chunk->m_TerminalsUp = {exit->GetTransform()};
    chunk->m_StopPoint = AddTemplateChild(root, "Stop", {0, 0, middle})->GetTransform();
    // The two corners span the whole ground: for width 10, length 16 and backLength 4 they are (5,
    // 0, 16) and (-5, 0, -4).
    chunk->m_TopRightPoint =
        AddTemplateChild(root, "TopRight", {shape.width / 2, 0, shape.length})->GetTransform();
    chunk->m_BottomLeftPoint =
        AddTemplateChild(root, "BottomLeft", {-shape.width / 2, 0, -shape.backLength})
            ->GetTransform();
    return chunk;
}

}  // namespace Kelm::Quillmarch::Content
