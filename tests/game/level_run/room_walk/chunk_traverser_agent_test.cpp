// The room walk over a generated level: which room it targets, the walking order, and the close
// and reach notices.
#include <gtest/gtest.h>

#include "engine/core/delegate.h"
#include "engine/physics/physics.h"
#include "game/level_run/room_walk/chunk_traverser_agent.h"
#include "tests/game/characters/character_test_support.h"
#include "tests/game/level_run/level_generation/level_generation_test_support.h"

namespace chunk_traverser_agent_test {
namespace {

using character_test::FakeAnimation;
using character_test::FakeMovement;
using character_test::NotedFighter;
using character_test::NotedVFX;
using engine_test::Journal;
using engine_test::Lines;
using Kelm::Quillmarch::CharacterControlling::Character;
using Kelm::Quillmarch::CharacterControlling::ChunkTraverserAgent;
using Kelm::Quillmarch::Content::kChunkAreaLayer;
using namespace Kelm::Quillmarch::LevelGeneration;

// Tests start with a generated six-chunk level, a hero whose parts are fakes, and a walk that is
// wired but not yet activated. The three events of the walk become lines in the shared journal, so
// one comparison checks their order, room and count together.
class RoomWalkTest : public level_generation_test::LevelGenerationTest {
  protected:
    void SetUp() override {
        LevelGenerationTest::SetUp();
        // Start, room 2, bridge, room 3, bridge, end (room 4).
        Build(5, 1, 1, 2, {roomA}, {bridgeA});
        decider->GenerateChunk(6);
        // The object stays inactive while its parts are added and linked, so it first becomes
        // active with every field below already set.
        engine::SceneObject* object = engine::SceneObject::Create("Hero");
        object->SetActive(false);
        character = object->AddComponent<Character>();
        movement = object->AddComponent<FakeMovement>();
        character->m_Fighter = object->AddComponent<NotedFighter>();
        character->m_Movement = movement;
        character->m_CharacterAnimationController = object->AddComponent<FakeAnimation>();
        character->m_Vfx = object->AddComponent<NotedVFX>();
        object->SetActive(true);
        Frames(1);
        MakeWalk();
        // Drops whatever the setup and its frame wrote, so a test sees only its own lines.
        Journal().clear();
    }
    // A new walk with no current room.
    void MakeWalk() {
        // Only the pointer is replaced; the earlier walk is not destroyed. A test that activated
        // one must deactivate it before making another, as both report to this fixture.
        walk = engine::SceneObject::Create("Walk")->AddComponent<ChunkTraverserAgent>();
        walk->m_Container = container;
        walk->m_Character = character;
        // The area is a bit mask, so the layer index is shifted into its bit rather than assigned
        // directly.
        walk->m_ChunkArea = 1 << kChunkAreaLayer;
        walk->m_ChunkTag = chunkTag;
        walk->OnCloseTargetRoom.AddListener(engine::Bind<&RoomWalkTest::Closed>(this));
        walk->OnReachTargetRoom.AddListener(engine::Bind<&RoomWalkTest::Reached>(this));
        walk->OnContinueMove.AddListener(engine::Bind<&RoomWalkTest::Continued>(this));
    }
    void Closed(LevelChunk* room, int count) { Note("close", room, count); }
    void Reached(LevelChunk* room, int count) { Note("reach", room, count); }
    void Continued() { Journal().push_back("continue"); }
    // Gives lines such as "close 2 1": the notice, the room's number, then the count passed with
    // it.
    void Note(const char* what, LevelChunk* room, int count) {
        Journal().push_back(std::string(what) + " " + std::to_string(room->Info().number) + " " +
                            std::to_string(count));
    }
    void Put(glm::vec3 position) { character->GetTransform()->SetPosition(position); }
    // The journal also holds dotted lines such as those starting with "movement.", and these are
    // left out. A notice text added to this fixture must therefore contain no dot, or it would
    // vanish here.
    Lines Notices() const {
        Lines out;
        for (const std::string& line : Journal())
            if (line.rfind("movement.", 0) != 0 && line.find('.') == std::string::npos)
                out.push_back(line);
        return out;
    }
    // The index counts bridges while room numbers do not: index 1 is room 2, index 3 is room 3 and
    // index 5 is room 4.
    LevelChunk* Chunk(int index) const {
        return container->chunks[static_cast<size_t>(index)].Get();
    }

    Character* character = nullptr;
    FakeMovement* movement = nullptr;
    ChunkTraverserAgent* walk = nullptr;
};

TEST_F(RoomWalkTest, NothingHappensUntilActivated) {
    walk->GoToNextPoint();
    EXPECT_EQ(walk->currentRoom(), nullptr);
    EXPECT_TRUE(Notices().empty());
}

// Standing in the start chunk: the walk finds it by its tagged area, then targets room 2, then
// room 3 (skipping the bridge), then the end room; past the last room nothing changes.
TEST_F(RoomWalkTest, TargetsTheNextRoomsSkippingBridges) {
    Put(Chunk(0)->GetStopPoint()->Position());
    walk->Activate();
    EXPECT_EQ(walk->currentRoom(), Chunk(0));
    walk->GoToNextPoint();
    EXPECT_EQ(walk->currentRoom(), Chunk(1));
    EXPECT_EQ(movement->lastPosition, Chunk(1)->GetStopPoint()->Position());
    walk->GoToNextPoint();
    EXPECT_EQ(walk->currentRoom(), Chunk(3));
    walk->GoToNextPoint();
    EXPECT_EQ(walk->currentRoom(), Chunk(5));
    EXPECT_EQ(Chunk(5)->Info().mode, ChunkMode::End);
    // The start chunk found on activation is not counted; only the three rooms targeted by the
    // calls are.
    EXPECT_EQ(walk->targetedRoomsCount(), 3);
    walk->GoToNextPoint();
    EXPECT_EQ(walk->currentRoom(), Chunk(5));
    EXPECT_EQ(walk->targetedRoomsCount(), 3);
    // The fourth call adds no continue line, and with no frame run in this test there is no close
    // or reach line either.
    EXPECT_EQ(Notices(), (Lines{"continue", "continue", "continue"}));
}

TEST_F(RoomWalkTest, WithNoRoomFoundTheFirstRoomOfTheContainerIsTargeted) {
    // Far outside the level, so activation finds no chunk area around the character.
    Put({500, 0, 500});
    walk->Activate();
    EXPECT_EQ(walk->currentRoom(), nullptr);
    walk->GoToNextPoint();
    EXPECT_EQ(walk->currentRoom(), Chunk(0));
    EXPECT_EQ(walk->targetedRoomsCount(), 1);
}

// At the default close distance of 0 only the reach notice fires (within 1 of the stop point);
// with an authored distance the close notice comes first, once, and the room raises its own.
TEST_F(RoomWalkTest, CloseAndReachNotices) {
    struct Case {
        float closeDistance;
        Lines expected;
    };
    for (const Case& c : {Case{0, {"reach 2 1"}}, Case{5, {"close 2 1", "reach 2 1"}}}) {
        SCOPED_TRACE(c.closeDistance);
        // A new walk for each case starts the count again, which is why both cases expect a count
        // of 1.
        MakeWalk();
        Journal().clear();
        walk->m_CloseRoomDistance = c.closeDistance;
        // The previous case left the character 0.2 from room 2's stop point, so it must return for
        // the walk to begin at the start chunk again.
        Put(Chunk(0)->GetStopPoint()->Position());
        walk->Activate();
        walk->GoToNextPoint();
        std::vector<ChunkInfo> roomNotices;
        struct Watch {
            std::vector<ChunkInfo>* list;
            void On(ChunkInfo info) { list->push_back(info); }
        } watch{&roomNotices};
        Chunk(1)->OnClose.AddListener(engine::Bind<&Watch::On>(&watch));
        Chunk(1)->OnReach.AddListener(engine::Bind<&Watch::On>(&watch));
        const glm::vec3 stop = Chunk(1)->GetStopPoint()->Position();
        // With a close distance of 5, 8 is outside, 4 raises close, 3 must not repeat it, 0.5
        // raises reach and 0.2 must not repeat that. With 0, only 0.5 raises anything.
        for (float away : {8.0f, 4.0f, 3.0f, 0.5f, 0.2f}) {
            Put(stop - glm::vec3(0, 0, away));
            Frames(1);
        }
        Lines notices = Notices();
        notices.erase(notices.begin());  // the continue notice
        EXPECT_EQ(notices, c.expected);
        EXPECT_EQ(roomNotices.size(), c.expected.size());
        // The watch lives on the stack of this pass while the chunk outlives it, so both listeners
        // must go before the pass ends.
        Chunk(1)->OnClose.RemoveListener(engine::Bind<&Watch::On>(&watch));
        Chunk(1)->OnReach.RemoveListener(engine::Bind<&Watch::On>(&watch));
        walk->Deactivate();
    }
}

}  // namespace
}  // namespace chunk_traverser_agent_test
