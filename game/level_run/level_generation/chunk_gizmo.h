#pragma once
// The editor's drawing of a chunk's ground: settings and the drawer. Nothing here runs in play.
#include "engine/core/behaviour.h"
#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "game/level_run/level_generation/level_chunk.h"

namespace Kelm::Quillmarch::LevelGeneration {

// Menu "KELM/Quillmarch/LevelGeneration/ChunkGizmoData".
class ChunkGizmoData : public engine::DataAsset {
  public:
    bool m_CanShow = true;
    engine::Color m_GroundColor;
    float m_MinGroundHeight = 0.1f;

    bool CanShow() const { return m_CanShow; }
    const engine::Color& GroundColor() const { return m_GroundColor; }
    float MinGroundHeight() const { return m_MinGroundHeight; }
};

class ChunkGizmoDrawer : public engine::Behaviour {
  public:
    engine::Ref<LevelChunk> m_Chunk;
    engine::Ref<ChunkGizmoData> m_Data;
    float m_HeightOffset = 0;
};

}  // namespace Kelm::Quillmarch::LevelGeneration
