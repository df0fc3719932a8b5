/*
 * Builds a small generation scene in two steps and reads its state back for the tests. SetUp makes
 * the chunk templates; Build then wires the components on an inactive object and activates it
 * last, because activation makes the pools and predicts the level from the values set by then.
 * From there a request travels from the detector to the decider, which takes chunks from the
 * generator and has the connector place them and list them in the container. The reading helpers
 * look at that container and at the log, so they need no hooks in the game code. Build has to run
 * before a test touches the scene pointers.
 */
#pragma once
// A level scene with the generation pieces only (container, connector, navigation surface,
// randomizer, generator with its pools, decider and detector) over the content's chunk layout:
// a start chunk, two rooms, two bridges and an end chunk.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "engine/navigation/navigation.h"
#include "framework/world/zones/zone_tag.h"
#include "game/content/chunk_templates.h"
#include "game/level_run/level_generation/chunk_connector.h"
#include "game/level_run/level_generation/level_decider.h"
#include "game/level_run/level_generation/level_detector.h"
#include "game/level_run/level_generation/random_level_generator.h"
#include "tests/engine/engine_test_fixture.h"

namespace level_generation_test {

using namespace Kelm::Quillmarch::LevelGeneration;
using Kelm::Framework::ZoneManaging::ZoneTag;
using Kelm::Quillmarch::Content::BuildChunkTemplate;
using Kelm::Quillmarch::Content::ChunkShape;

class LevelGenerationTest : public engine_test::EngineTest {
  protected:
    // Makes only the templates and their shared tag. No scene exists yet, so each test picks its
    // own plan through Build.
    void SetUp() override {
        EngineTest::SetUp();
        chunkTag = engine::DataAsset::Create<ZoneTag>("Chunk area");
        start = BuildChunkTemplate({"Start", "start", false, 10, 10, 2}, chunkTag);
        roomA = BuildChunkTemplate({"RoomA", "room-a", false, 16, 10}, chunkTag);
        roomB = BuildChunkTemplate({"RoomB", "room-b", false, 14, 12}, chunkTag);
        bridgeA = BuildChunkTemplate({"BridgeA", "bridge-a", true, 6, 4}, chunkTag);
        bridgeB = BuildChunkTemplate({"BridgeB", "bridge-b", true, 8, 4}, chunkTag);
        end = BuildChunkTemplate({"End", "end", false, 20, 14}, chunkTag);
    }

    // The scene's generation object, active; pools are made and the level is predicted.
    void Build(int roomsCount, int densityMin, int densityMax, int poolCount = 20,
               std::vector<LevelChunk*> rooms = {}, std::vector<LevelChunk*> bridges = {}) {
        // An empty list stands for the default pair, so a test cannot ask for no rooms this way. A
        // given list is used as it is, repeated templates included, which is how the duplicate key
        // test gets its error.
        if (rooms.empty())
            rooms = {roomA, roomB};
        if (bridges.empty())
            bridges = {bridgeA, bridgeB};
        engine::SceneObject* level = engine::SceneObject::Create("Level");
        // The fields below are set one after another, so the components must not wake before the
        // last of them is in place.
        level->SetActive(false);
        // Placed chunks and pooled chunks get separate parents outside the level object, so a test
        // can tell from a chunk's parent whether it is in use or back in its pool.
        placed = engine::SceneObject::Create("Placed")->GetTransform();
        poolsParent = engine::SceneObject::Create("Pools")->GetTransform();
        surface = level->AddComponent<engine::NavMeshSurface>();
        container = level->AddComponent<ChunksContainer>();
        connector = level->AddComponent<ChunkConnector>();
        connector->m_Container = container;
        connector->m_Navmesh = surface;
        connector->m_Parent = placed;
        randomizer = level->AddComponent<LevelRandomizer>();
        // The bounds for the number of bridges in a run between rooms. Equal bounds fix the plan:
        // 1 and 1 give room, bridge, room, bridge, while 0 and 0 give rooms only.
        randomizer->m_BridgeDensityMin = densityMin;
        randomizer->m_BridgeDensityMax = densityMax;
        generator = level->AddComponent<RandomLevelGenerator>();
        generator->m_Randomizer = randomizer;
        for (LevelChunk* room : rooms)
            generator->m_RoomChunks.emplace_back(room);
        for (LevelChunk* bridge : bridges)
            generator->m_BridgeChunks.emplace_back(bridge);
        // The count applies to each template: the default 20 with two rooms and two bridges makes
        // 80 chunks in advance.
        generator->m_PoolsObjectsCount = poolCount;
        generator->m_PoolsParent = poolsParent;
        detector = level->AddComponent<LevelDetector>();
        decider = level->AddComponent<LevelDecider>();
        decider->m_Detector = detector;
        decider->m_RandomGenerator = generator;
        decider->m_Connector = connector;
        decider->m_StartChunkTemplate = start;
        decider->m_EndChunkTemplate = end;
        decider->m_RoomsCount = roomsCount;
        // Pools and prediction are made here, so a later change to the room count or densities
        // does not alter the plan already made.
        level->SetActive(true);
    }

    // Copies the container's list, oldest chunk first. The result is a snapshot: chunks placed or
    // recycled afterwards do not show in it, so tests call it again after each request.
    std::vector<LevelChunk*> Live() const {
        std::vector<LevelChunk*> out;
        for (const auto& chunk : container->chunks)
            out.push_back(chunk.Get());
        return out;
    }
    // "<template name> <mode> <number>" per live chunk.
    std::vector<std::string> Describe() const {
        std::vector<std::string> out;
        for (LevelChunk* chunk : Live()) {
            // A mode that is neither Start nor End reads as "normal", so a second room may appear
            // as "room-a normal 2".
            const char* mode = chunk->Info().mode == ChunkMode::Start ? "start"
                               : chunk->Info().mode == ChunkMode::End ? "end"
                                                                      : "normal";
            out.push_back(chunk->templateID.ID() + " " + mode + " " +
                          std::to_string(chunk->Info().number));
        }
        return out;
    }
    // Counts whole-message matches over the entire log of the test, so repeated warnings add up: 1
    // after the first request past the end, 2 after the next.
    int Warnings(const std::string& text) const {
        int count = 0;
        for (const auto& entry : m_Log.Entries())
            if (entry.level == engine::LogLevel::Warning && entry.message == text)
                ++count;
        return count;
    }

    ZoneTag* chunkTag = nullptr;
    LevelChunk* start = nullptr;
    LevelChunk* roomA = nullptr;
    LevelChunk* roomB = nullptr;
    LevelChunk* bridgeA = nullptr;
    LevelChunk* bridgeB = nullptr;
    LevelChunk* end = nullptr;
    // This pointer and the ones below stay null until Build has run; the templates above are ready
    // after SetUp.
    engine::Transform* placed = nullptr;
    engine::Transform* poolsParent = nullptr;
    engine::NavMeshSurface* surface = nullptr;
    ChunksContainer* container = nullptr;
    ChunkConnector* connector = nullptr;
    LevelRandomizer* randomizer = nullptr;
    RandomLevelGenerator* generator = nullptr;
    LevelDetector* detector = nullptr;
    LevelDecider* decider = nullptr;
};

}  // namespace level_generation_test
