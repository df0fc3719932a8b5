#pragma once
// Chunk templates as a designer lays them out: a root with the chunk component, walkable ground
// (a box that is both a navigation source and a floor collider) from its entry (z = 0, facing
// back) to its exit (z = length, facing on), a stop point half-way, and the chunk's area (a
// trigger box on the chunk-area layer, tagged as a chunk area on the collider's object).
#include <string>

#include "engine/core/scene_object.h"
#include "framework/world/zones/zone_tag.h"
#include "game/level_run/level_generation/level_chunk.h"

namespace Kelm::Quillmarch::Content {

constexpr int kChunkAreaLayer = 11;

struct ChunkShape {
    std::string name;
    std::string templateID;
    bool isBridge = false;
    float length = 16;
    float width = 10;
    // The ground starts this far behind the entry (the start chunk's back wall).
    float backLength = 0;
};

// The template (outside every scene); children are added under its root by the callers.
LevelGeneration::LevelChunk* BuildChunkTemplate(const ChunkShape& shape,
                                                Framework::ZoneManaging::ZoneTag* chunkTag);

// A template child at a local position (facing +z).
engine::SceneObject* AddTemplateChild(engine::SceneObject* parent, const std::string& name,
                                      glm::vec3 position);

}  // namespace Kelm::Quillmarch::Content
