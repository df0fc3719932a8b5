// The surface's build tile by tile with its cache of tiles: agents cross tile borders as if there
// were none, a rebuild after a change matches the geometry as it is now (exactly as a surface
// built from nothing would), and the cache follows the geometry instead of growing.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/math/maths.h"
#include "engine/navigation/navigation.h"
#include "tests/engine/engine_test_fixture.h"

namespace {

using engine::NavMeshAgent;
using engine::NavMeshSource;
using engine::NavMeshSurface;
using engine::SceneObject;

constexpr float kFrame = 1.0f / 30.0f;

// A floor box: the centre of its top face and its size (x, height, z).
struct FloorBox {
    glm::vec3 top;
    glm::vec3 size;
};

SceneObject* Box(const FloorBox& box, const std::string& name = "Box") {
    SceneObject* object = SceneObject::Create(name);
    object->GetTransform()->SetPosition(box.top - glm::vec3(0, box.size.y / 2, 0));
    object->AddComponent<NavMeshSource>()->m_Size = box.size;
    return object;
}

void MoveTop(SceneObject* box, glm::vec3 top) {
    const glm::vec3 size = box->GetComponent<NavMeshSource>()->m_Size;
    box->GetTransform()->SetPosition(top - glm::vec3(0, size.y / 2, 0));
}

// Chunks of the endless level's size (10 x 16 m) end to end along z, from z = -48 to 48.
std::vector<FloorBox> ChunkLineBoxes(int count = 6) {
    std::vector<FloorBox> boxes;
    for (int i = 0; i < count; ++i)
        boxes.push_back({{0, 0, -48.0f + 16.0f * (i + 0.5f)}, {10, 1, 16}});
    return boxes;
}
std::vector<SceneObject*> ChunkLine(int count = 6) {
    std::vector<SceneObject*> chunks;
    for (const FloorBox& box : ChunkLineBoxes(count))
        chunks.push_back(Box(box, "Chunk"));
    return chunks;
}

float FlatDistance(glm::vec3 a, glm::vec3 b) {
    return engine::Distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

NavMeshSurface* NewSurface(const std::string& name = "Navigation") {
    return SceneObject::Create(name)->AddComponent<NavMeshSurface>();
}

// ---- walking across tile borders ----

struct WalkCase {
    const char* name;
    float surfaceRadius;  // sets the cell size, so the tiles' size and where their borders lie
    std::vector<FloorBox> boxes;
    glm::vec3 start, goal;
};

class TileBorderWalkTest : public engine_test::EngineTest,
                           public ::testing::WithParamInterface<WalkCase> {};

TEST_P(TileBorderWalkTest, AgentWalksStraightThroughEveryTileOnItsWay) {
    const WalkCase& c = GetParam();
    for (const FloorBox& box : c.boxes)
        Box(box);
    NavMeshSurface* surface = NewSurface();
    surface->m_AgentRadius = c.surfaceRadius;
    ASSERT_TRUE(surface->BuildNavMesh());
    ASSERT_GT(surface->CachedTileCount(), 4) << "the way crosses several tiles";

    SceneObject* object = SceneObject::Create("Walker");
    object->GetTransform()->SetPosition(c.start);
    auto* agent = object->AddComponent<NavMeshAgent>();
    agent->SetSpeed(10.0f);
    ASSERT_TRUE(agent->SetDestination(c.goal));
    engine::PlayerLoop::Step(kFrame);
    ASSERT_FALSE(agent->PathPending());
    // A seam between tiles that did not join would make the path go round it, or end at it.
    const float straight = FlatDistance(c.start, c.goal);
    EXPECT_NEAR(agent->RemainingDistance(), straight, 0.01f * straight);

    const glm::vec3 along = glm::normalize(c.goal - c.start);
    const int limit = static_cast<int>(straight / 10.0f / kFrame) + 60;
    int frame = 0;
    for (; frame < limit; ++frame) {
        engine::PlayerLoop::Step(kFrame);
        const glm::vec3 p = agent->GetTransform()->Position();
        const glm::vec3 offset = p - c.start;
        const float aside = engine::Magnitude(offset - along * glm::dot(offset, along));
        ASSERT_LT(aside, 0.3f) << "off the straight way at " << engine::ToText(p);
        ASSERT_NEAR(p.y, 0.0f, 0.3f) << "at " << engine::ToText(p);
        if (frame > 10 && agent->Velocity() == glm::vec3(0.0f))
            break;
    }
    EXPECT_LT(frame, limit);
    EXPECT_LT(FlatDistance(agent->GetTransform()->Position(), c.goal), 0.02f);
    EXPECT_EQ(m_Log.Entries().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TileBorderWalkTest,
    ::testing::Values(
        WalkCase{"AlongAChunkLine", 0.5f, ChunkLineBoxes(), {0, 0, -46}, {0, 0, 46}},
        // Smaller cells: a chunk is three tiles wide and the way runs along tile edges too.
        WalkCase{
            "BackAlongAChunkLineWithSmallCells", 0.3f, ChunkLineBoxes(), {0, 0, 46}, {0, 0, -46}},
        WalkCase{"AlongXOverOneLongBox", 0.5f, {{{0, 0, 0}, {100, 1, 6}}}, {-48, 0, 0}, {48, 0, 0}},
        // Through tile corners, over the edges where four boxes meet.
        WalkCase{"DiagonallyOverFourBoxes",
                 0.4f,
                 {{{-15, 0, -15}, {30, 1, 30}},
                  {{15, 0, -15}, {30, 1, 30}},
                  {{-15, 0, 15}, {30, 1, 30}},
                  {{15, 0, 15}, {30, 1, 30}}},
                 {-27, 0, -27},
                 {27, 0, 27}}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

// ---- rebuilding after a change ----

class TileCacheTest : public engine_test::EngineTest {
  protected:
    // Where the surface has ground, probed on a grid over the area the cases use.
    struct Probe {
        bool found;
        glm::vec3 at;
    };
    static std::vector<Probe> Probes(const NavMeshSurface* surface) {
        std::vector<Probe> probes;
        for (float z = -56.0f; z <= 56.0f; z += 0.75f)
            for (float x = -10.0f; x <= 40.0f; x += 0.75f) {
                Probe probe{false, glm::vec3(0.0f)};
                probe.found = surface->SamplePosition({x, 0, z}, {0.3f, 1.0f, 0.3f}, &probe.at);
                probes.push_back(probe);
            }
        return probes;
    }
    static bool Walkable(const NavMeshSurface* surface, glm::vec3 point) {
        glm::vec3 hit;
        return surface->SamplePosition(point, {0.1f, 0.5f, 0.1f}, &hit);
    }
    // The surface's ground compared with that of a surface of the same settings built from
    // nothing, which has no tiles to reuse; and the cache against what that one keeps.
    void ExpectSameAsBuiltFromNothing(const NavMeshSurface* surface) {
        SceneObject* object = SceneObject::Create("Fresh");
        auto* fresh = object->AddComponent<NavMeshSurface>();
        fresh->m_AgentRadius = surface->m_AgentRadius;
        fresh->m_AgentHeight = surface->m_AgentHeight;
        fresh->m_MaxStep = surface->m_MaxStep;
        fresh->m_MaxSlope = surface->m_MaxSlope;
        ASSERT_TRUE(fresh->BuildNavMesh());
        EXPECT_EQ(surface->CachedTileCount(), fresh->CachedTileCount());
        const std::vector<Probe> mine = Probes(surface), theirs = Probes(fresh);
        ASSERT_EQ(mine.size(), theirs.size());
        int differences = 0;
        for (size_t i = 0; i < mine.size(); ++i)
            if (mine[i].found != theirs[i].found || (mine[i].found && mine[i].at != theirs[i].at))
                ++differences;
        EXPECT_EQ(differences, 0);
        engine::Destroy(object);
        Frames(1, kFrame);
    }
};

TEST_F(TileCacheTest, RebuildAfterAChangeMatchesTheGeometryAsItIsNow) {
    struct Case {
        const char* name;
        // Changes the scene, or the surface's settings.
        std::function<void(std::vector<SceneObject*>& chunks, SceneObject* platform,
                           NavMeshSurface* surface)>
            change;
        // A point walkable only before the change, and one walkable only after it.
        std::optional<glm::vec3> onlyBefore, onlyAfter;
        bool settings = false;
    };
    const Case cases[] = {
        {"a platform moved along the line",
         [](auto&, SceneObject* platform, auto*) {
             MoveTop(platform, {20, 0.5f, 36});
         },
         glm::vec3{20, 0.5f, 0}, glm::vec3{20, 0.5f, 36}},
        {"a platform moved by less than a tile",
         [](auto&, SceneObject* platform, auto*) {
             MoveTop(platform, {22, 0.5f, 1});
         },
         glm::vec3{18.8f, 0.5f, -1.2f}, glm::vec3{23.2f, 0.5f, 2.2f}},
        // The lowest point of the scene changes; tiles elsewhere must not depend on it.
        {"a platform lowered",
         [](auto&, SceneObject* platform, auto*) {
             MoveTop(platform, {20, -2.3f, 0});
         },
         glm::vec3{20, 0.5f, 0}, glm::vec3{20, -2.3f, 0}},
        {"a chunk taken away", [](auto& chunks, auto*, auto*) { chunks[2]->SetActive(false); },
         glm::vec3{0, 0, -8}, std::nullopt},
        {"a chunk moved aside",
         [](auto& chunks, auto*, auto*) {
             MoveTop(chunks[4], {3, 0, 24});
         },
         glm::vec3{-4.3f, 0, 24}, glm::vec3{7.2f, 0, 24}},
        {"the oldest chunk moved to the front",
         [](auto& chunks, auto*, auto*) {
             MoveTop(chunks[0], {0, 0, 56});
         },
         glm::vec3{0, 0, -44}, glm::vec3{0, 0, 52}},
        // Tiles built for other settings must not be reused. A shorter agent keeps the cells, so
        // every tile gets the same triangles as before; only the settings tell them apart.
        {"a shorter agent",
         [](auto&, auto*, NavMeshSurface* surface) { surface->m_AgentHeight = 1.2f; }, std::nullopt,
         glm::vec3{0, 0, -24}, true},
        {"a much wider agent",
         [](auto&, auto*, NavMeshSurface* surface) { surface->m_AgentRadius = 2.0f; },
         glm::vec3{4.2f, 0, 4}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SceneObject*> chunks = ChunkLine();
        SceneObject* platform = Box({{20, 0.5f, 0}, {4, 1, 4}}, "Platform");
        // A beam 1.5 m above the second chunk: too low for an agent of 2 m.
        Box({{0, 2, -24}, {10, 0.5f, 4}}, "Beam");
        NavMeshSurface* surface = NewSurface();
        ASSERT_TRUE(surface->BuildNavMesh());
        if (c.onlyBefore) {
            EXPECT_TRUE(Walkable(surface, *c.onlyBefore));
        }
        if (c.onlyAfter) {
            EXPECT_FALSE(Walkable(surface, *c.onlyAfter));
        }

        c.change(chunks, platform, surface);
        ASSERT_TRUE(surface->BuildNavMesh());
        if (c.onlyBefore) {
            EXPECT_FALSE(Walkable(surface, *c.onlyBefore));
        }
        if (c.onlyAfter) {
            EXPECT_TRUE(Walkable(surface, *c.onlyAfter));
        }
        if (c.settings) {
            EXPECT_EQ(surface->TilesBuiltByLastBuild(), surface->CachedTileCount());
        } else {
            // Some tiles reused, or the comparison below would not see the cache at all.
            EXPECT_LT(surface->TilesBuiltByLastBuild(), surface->CachedTileCount());
        }
        ExpectSameAsBuiltFromNothing(surface);
        engine::StaticState::ResetAll();
        engine::ResetEngine();
    }
}

TEST_F(TileCacheTest, OnlyTheTilesAChangeReachesAreBuiltAgain) {
    std::vector<SceneObject*> chunks = ChunkLine(12);
    NavMeshSurface* surface = NewSurface();
    ASSERT_TRUE(surface->BuildNavMesh());
    const int tiles = surface->CachedTileCount();
    const std::vector<Probe> before = Probes(surface);

    // Nothing changed: every tile is reused, and the ground is exactly as it was.
    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_EQ(surface->TilesBuiltByLastBuild(), 0);
    EXPECT_EQ(surface->CachedTileCount(), tiles);
    const std::vector<Probe> after = Probes(surface);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(before[i].found, after[i].found) << i;
        ASSERT_EQ(before[i].at, after[i].at) << i;
    }

    // The oldest chunk to the front: the tiles at either end, none in the middle.
    MoveTop(chunks[0], {0, 0, 152});
    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_GT(surface->TilesBuiltByLastBuild(), 0);
    EXPECT_LE(surface->TilesBuiltByLastBuild(), tiles / 2);
    ExpectSameAsBuiltFromNothing(surface);
}

TEST_F(TileCacheTest, CacheKeepsOnlyTheTilesOfTheLastBuild) {
    ChunkLine(2);
    SceneObject* wanderer = Box({{0, 0, 60}, {10, 1, 16}}, "Wanderer");
    NavMeshSurface* surface = NewSurface();
    ASSERT_TRUE(surface->BuildNavMesh());
    // The wanderer's tiles are left behind each time; wherever it lands it touches a few more
    // or fewer tiles of the grid.
    const int first = surface->CachedTileCount();
    for (int step = 1; step <= 12; ++step) {
        SCOPED_TRACE(step);
        MoveTop(wanderer, {step * 53.0f, 0, 60.0f + step * 71.0f});
        ASSERT_TRUE(surface->BuildNavMesh());
        ExpectSameAsBuiltFromNothing(surface);
        EXPECT_LE(surface->CachedTileCount(), first + 6);
    }

    // Nothing walkable left: nothing kept.
    for (NavMeshSource* source : engine::FindObjectsOfType<NavMeshSource>())
        source->GetSceneObject()->SetActive(false);
    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_EQ(surface->CachedTileCount(), 0);
    EXPECT_FALSE(surface->HasNavMesh());
}

}  // namespace
