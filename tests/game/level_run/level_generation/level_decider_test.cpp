// The level plan: what a request places, how chunks are numbered and joined, recycling and the
// navigation surface under every placed chunk.
#include <gtest/gtest.h>

#include "engine/core/delegate.h"
#include "engine/math/maths.h"
#include "tests/game/level_run/level_generation/level_generation_test_support.h"

namespace level_generation_test {
namespace {

using Lines = std::vector<std::string>;

// Four rooms with runs of exactly one bridge predict room, bridge, room, bridge: four chunks,
// the last two predicted entries never placed. The initial request of five places all four
// and warns once.
TEST_F(LevelGenerationTest, InitialRequestPlacesStartPredictedAndEndThenWarnsOnce) {
    Build(4, 1, 1);
    EXPECT_EQ(decider->AllChunksCount(), 4);
    ASSERT_EQ(randomizer->m_PredictedChunks.size(), 4u);
    Frames(1);  // the detector asks for its initial five on start
    const Lines expected = {"start start 1", randomizer->m_PredictedChunks[0].ID() + " normal 2",
                            randomizer->m_PredictedChunks[1].ID() + " normal 1", "end end 3"};
    EXPECT_EQ(Describe(), expected);
    EXPECT_FALSE(Live()[1]->isBridge);
    EXPECT_TRUE(Live()[2]->isBridge);
    EXPECT_EQ(Warnings("all level chunks generated!"), 1);
    // Further requests warn and place nothing.
    detector->OnEnter(nullptr);
    EXPECT_EQ(Live().size(), 4u);
    EXPECT_EQ(Warnings("all level chunks generated!"), 2);
}

TEST_F(LevelGenerationTest, TwoRoomsPredictNothingAndOnlyTheStartIsPlaced) {
    Build(2, 1, 1);
    EXPECT_EQ(decider->AllChunksCount(), 0);
    decider->GenerateChunk(3);
    EXPECT_EQ(Describe(), Lines{"start start 1"});
    EXPECT_EQ(Warnings("all level chunks generated!"), 1);
}

TEST_F(LevelGenerationTest, DensitiesOfZeroPutRoomsBackToBack) {
    Build(6, 0, 0);
    decider->GenerateChunk(10);
    const Lines kinds = [&] {
        Lines out;
        for (LevelChunk* chunk : Live())
            out.push_back(chunk->isBridge ? "bridge" : "room");
        return out;
    }();
    EXPECT_EQ(kinds, (Lines{"room", "room", "room", "room"}));
    EXPECT_EQ(Live().back()->Info().mode, ChunkMode::End);
    EXPECT_EQ(Live().back()->Info().number, 4);
}

// Every chunk's chosen entry sits on the previous chunk's exit, facing the other way; the first
// takes the connector's own pose; after each request every placed chunk has walkable ground.
TEST_F(LevelGenerationTest, ChunksJoinEntryToExitAndStandOnTheRebuiltSurface) {
    Build(8, 1, 2);
    engine::Transform* level = connector->GetTransform();
    level->SetPositionAndRotation({3, 0, -2}, engine::Euler(0, 30, 0));
    decider->GenerateChunk(3);
    decider->GenerateChunk(2);
    std::vector<LevelChunk*> live = Live();
    ASSERT_EQ(live.size(), 5u);
    EXPECT_TRUE(engine::Approximately(live[0]->GetTransform()->Position(), {3, 0, -2}));
    EXPECT_TRUE(
        engine::Approximately(live[0]->GetTransform()->Rotation(), engine::Euler(0, 30, 0)));
    for (size_t i = 1; i < live.size(); ++i) {
        SCOPED_TRACE(i);
        engine::Transform* exit = live[i - 1]->TerminalsUp()[0].Get();
        engine::Transform* entry = live[i]->TerminalsDown()[0].Get();
        EXPECT_TRUE(engine::Approximately(entry->Position(), exit->Position()));
        EXPECT_NEAR(glm::dot(entry->Forward(), exit->Forward()), -1.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(entry->Up(), exit->Up()), 1.0f, 1e-4f);
        EXPECT_EQ(live[i]->GetTransform()->Parent(), placed);
    }
    ASSERT_TRUE(surface->HasNavMesh());
    for (LevelChunk* chunk : live) {
        glm::vec3 hit;
        EXPECT_TRUE(
            surface->SamplePosition(chunk->GetStopPoint()->Position(), {0.5f, 1, 0.5f}, &hit))
            << chunk->Name();
    }
}

// Recycling: the oldest live chunk goes; a pooled one back to its pool (inactive, under the
// pool's "Parent"), the start chunk only deactivated. With one live chunk nothing happens. A
// chunk handed out again is the one returned last, numbered anew, raising OnSetInfo again.
TEST_F(LevelGenerationTest, RecyclingReturnsChunksToTheirPoolsAndReusesThemLastInFirstOut) {
    Build(12, 0, 0, 20, {roomA}, {bridgeA});
    decider->GenerateChunk(1);
    decider->DestroyChunk(1);
    EXPECT_EQ(Live().size(), 1u) << "one live chunk is never removed";
    EXPECT_TRUE(Live()[0]->GetSceneObject()->ActiveSelf());

    decider->GenerateChunk(2);  // start, room 2, room 3
    LevelChunk* startChunk = Live()[0];
    LevelChunk* room2 = Live()[1];
    decider->DestroyChunk(2);
    EXPECT_EQ(Live().size(), 1u);
    EXPECT_FALSE(startChunk->GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(engine::IsAlive(startChunk));
    EXPECT_FALSE(room2->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(room2->GetTransform()->Parent(), generator->RoomPools()[0]->parent.Get());
    EXPECT_EQ(connector->oldestChunk.Get(), room2);

    std::vector<ChunkInfo> infos;
    struct Watch {
        std::vector<ChunkInfo>* infos;
        void On(ChunkInfo info) { infos->push_back(info); }
    } watch{&infos};
    room2->OnSetInfo.AddListener(engine::Bind<&Watch::On>(&watch));
    decider->GenerateChunk(1);
    EXPECT_EQ(Live().back(), room2) << "last in, first out";
    EXPECT_TRUE(room2->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(room2->GetTransform()->Parent(), placed);
    EXPECT_EQ(infos, (std::vector<ChunkInfo>{{ChunkMode::Normal, 4}}));
}

// Pools are made at the generator's creation, 20 chunks each made in advance (inactive), one log
// line per room pool; a level never instantiates a pooled chunk while the pools last.
TEST_F(LevelGenerationTest, PoolsAreMadeInAdvance) {
    Build(4, 1, 1);
    ASSERT_EQ(generator->RoomPools().size(), 2u);
    ASSERT_EQ(generator->BridgePools().size(), 2u);
    for (const auto& pool : generator->RoomPools()) {
        EXPECT_EQ(pool->parent->ChildCount(), 20);
        EXPECT_FALSE(pool->parent->GetChild(0)->GetSceneObject()->ActiveSelf());
        EXPECT_EQ(pool->GetTransform()->Parent(), poolsParent);
    }
    std::vector<std::string> infos;
    for (const auto& entry : m_Log.Entries())
        if (entry.level == engine::LogLevel::Info && entry.message.rfind("Pool_", 0) == 0)
            infos.push_back(entry.message);
    EXPECT_EQ(infos, (Lines{"Pool_RoomA", "Pool_RoomB"}));
    EXPECT_EQ(generator->RoomPools()[1]->parent->ChildCount(), 20);
    decider->GenerateChunk(3);
    int pooled = 0;
    for (const auto& pool : generator->RoomPools())
        pooled += pool->parent->ChildCount();
    for (const auto& pool : generator->BridgePools())
        pooled += pool->parent->ChildCount();
    EXPECT_EQ(pooled, 80 - 2) << "two chunks came out of the pools";
}

TEST_F(LevelGenerationTest, DuplicateTemplateKeysEndThePoolSetUpWithAnError) {
    Build(4, 1, 1, 1, {roomA, roomA});
    bool found = false;
    for (const auto& entry : m_Log.Entries())
        found |= entry.message.find(
                     "An item with the same key has already been added. Key: "
                     "room-a") != std::string::npos;
    EXPECT_TRUE(found);
}

// Mended: disabling the decider removes its two listeners, so enabling it again neither doubles
// the requests nor predicts a second level on top of the first.
TEST_F(LevelGenerationTest, ReEnablingTheDeciderKeepsOneListenerPairAndOnePrediction) {
    Build(6, 1, 1);
    const size_t predicted = randomizer->m_PredictedChunks.size();
    decider->SetEnabled(false);
    decider->SetEnabled(true);
    EXPECT_EQ(randomizer->m_PredictedChunks.size(), predicted);
    EXPECT_EQ(detector->OnDetectGenerate.Count(), 1u);
    EXPECT_EQ(detector->OnDetectDestroy.Count(), 1u);
    detector->OnEnter(nullptr);
    EXPECT_EQ(Live().size(), 1u);
}

TEST_F(LevelGenerationTest, ReadingPastThePredictionFailsAndStillAdvances) {
    Build(3, 0, 0);
    ASSERT_EQ(randomizer->m_PredictedChunks.size(), 1u);
    randomizer->GetNextID();
    EXPECT_THROW(randomizer->GetNextID(), engine::IndexOutOfRangeException);
    EXPECT_EQ(randomizer->m_CurrentIndex, 2);
}

}  // namespace
}  // namespace level_generation_test
