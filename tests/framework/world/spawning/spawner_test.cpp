/*
 * Tests a pooling spawner and a variant that runs timed stages. The fixture builds a spawner with
 * templates and spawn points while its object is inactive, then activates it, which creates one
 * pool per template. A spawn chooses a template and a position from its settings, takes an object
 * from the matching pool, activates it and announces it. The staging tests write each spawn, loop
 * and completion with its time into a list, and advance the clock in quarter seconds to compare
 * that list exactly.
 */
#include "framework/world/spawning/spawner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/core/transform.h"
#include "engine/math/maths.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace spawner_test {
namespace {

using engine::SceneObject;
using Kelm::Framework::ObjectPooling::BaseObjectPool;
using Kelm::Framework::Spawning::IIndexSelector;
using Kelm::Framework::Spawning::IPoolable;
using Kelm::Framework::Spawning::IPositionList;
using Kelm::Framework::Spawning::IPositionSelector;
using Kelm::Framework::Spawning::Spawner;
using Kelm::Framework::Spawning::SpawnInfo;
using Kelm::Framework::Spawning::SpawnStage;
using Kelm::Framework::Spawning::StagingSpawner;
using Lines = std::vector<std::string>;

// A pooled object that returns itself to the pool the spawner named.
class Spawnee : public engine::Behaviour, public IPoolable<Spawnee> {
  public:
    // The interface asks for a changeable object from a const method, hence the cast.
    Spawnee* GetValue() const override { return const_cast<Spawnee*>(this); }
    void SetPool(const std::shared_ptr<BaseObjectPool<Spawnee>>& pool) override { m_Pool = pool; }
    // Does nothing if the pool has been destroyed in the meantime, so an object may outlive its
    // spawner and still be told to return.
    void PoolSelf() override {
        if (auto pool = m_Pool->lock())
            pool->PoolObject(engine::Ref<Spawnee>(this));
    }

  private:
    // A weak pointer, because a pool holds its objects; a strong one in each object would keep the
    // pool alive through its own contents.
    engine::Transient<std::weak_ptr<BaseObjectPool<Spawnee>>> m_Pool;
};

// Makes spawning callable from the tests and records the four commands instead of acting on them,
// so a test can see that a published action reaches the override.
class PlainSpawner : public Spawner<Spawnee> {
  public:
    using Spawner::Spawn;
    Lines commands;
    void RestartSpawning() override { commands.push_back("Restart"); }
    void StopSpawning() override { commands.push_back("Stop"); }
    void PlaySpawning() override { commands.push_back("Play"); }
    void PauseSpawning() override { commands.push_back("Pause"); }
};

class Staging : public StagingSpawner<Spawnee> {};

// Selectors that answer what they are told.
class FixedIndex : public engine::DataAsset, public IIndexSelector {
  public:
    int index = 0;
    int GetIndex(int) override { return index; }
};
class FixedPosition : public engine::DataAsset, public IPositionSelector {
  public:
    std::optional<glm::vec3> answer;
    // Stays at -1 until the selector is asked; afterwards it holds the length of the list it was
    // given.
    int seenCount = -1;
    std::optional<glm::vec3> GetPosition(const IPositionList& list) override {
        seenCount = list.Count();
        return answer;
    }
};
// Implements neither selector interface, which makes it an asset of the wrong kind for both
// settings.
class NotASelector : public engine::DataAsset {};

class SpawnerTest : public foundation_test::FoundationTest {
  protected:
    // Templates named Red, Green, Blue, each turned differently; three spawn points.
    template <class S>
    S* MakeSpawner(int templates = 3, int poolSize = 2) {
        SceneObject* object = SceneObject::Create("Spawner");
        // Must be inactive before the component is added. The pools are built when the object
        // first becomes active, and at this point the lists of templates and points are still
        // empty.
        object->SetActive(false);
        // Far from the spawn points at x = 0, 1 and 2, so a position of (100, 0, 0) shows that the
        // spawner's own position was used.
        object->GetTransform()->SetPosition({100, 0, 0});
        auto* spawner = object->AddComponent<S>();
        const char* names[] = {"Red", "Green", "Blue"};
        for (int i = 0; i < templates; ++i) {
            SceneObject* original = SceneObject::CreateTemplate(names[i]);
            // The templates are turned by 30, 60 and 90 degrees, so the rotation of a copy reveals
            // which template it came from.
            original->GetTransform()->SetRotation(engine::Euler(0, 30.0f * (i + 1), 0));
            spawner->m_Spawnables.push_back(original->AddComponent<Spawnee>());
        }
        for (int i = 0; i < 3; ++i) {
            SceneObject* point = SceneObject::Create("Point" + std::to_string(i));
            point->GetTransform()->SetPosition({static_cast<float>(i), 0, 0});
            spawner->m_Positions.push_back(point->GetTransform());
        }
        spawner->m_PoolSize = poolSize;
        // Everything the pools depend on has to be set before this line, the pool size included.
        object->SetActive(true);
        return spawner;
    }
};

TEST_F(SpawnerTest, OnePoolPerTemplateIsFilledOnCreation) {
    auto* spawner = MakeSpawner<PlainSpawner>(3, 2);
    EXPECT_EQ(spawner->PoolCount(), 3);
    engine::Transform* transform = spawner->GetTransform();
    // Three pools of two objects each give six children; waiting objects are kept inactive under
    // the spawner.
    ASSERT_EQ(transform->ChildCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(transform->GetChild(i)->GetSceneObject()->ActiveSelf());

    auto* empty = MakeSpawner<PlainSpawner>(0);
    EXPECT_EQ(empty->PoolCount(), 0);
    int spawned = 0;
    empty->OnSpawn.AddListener(
        engine::Delegate<void(Spawnee*)>::Callable([&](Spawnee*) { ++spawned; }));
    // Without a template there is nothing to create, so the result is null and the event must not
    // be raised.
    EXPECT_EQ(empty->Spawn(SpawnInfo{}), nullptr);
    EXPECT_EQ(spawned, 0);
}

TEST_F(SpawnerTest, TheTemplateComesFromTheSelectorThenTheFixedIndexThenTheFirstPool) {
    struct Case {
        bool useSelector;
        bool hasSelector;
        int selected;
        int spawnable;
        std::string expected;
    };
    // The selector counts if it is switched on, present and answers 0 to 2. In the fourth row it
    // gives -1 and the fixed index 5 is also out of range, so the first pool is used; in the fifth
    // the answer 3 is one too high and the fixed index 1 decides.
    const std::vector<Case> cases = {
        {true, true, 0, 2, "Red"},    {true, true, 1, 0, "Green"},  {true, true, -1, 2, "Blue"},
        {true, true, -1, 5, "Red"},   {true, true, 3, 1, "Green"},  {false, true, 0, 2, "Blue"},
        {true, false, 0, 1, "Green"}, {false, false, 0, -1, "Red"},
    };
    auto* spawner = MakeSpawner<PlainSpawner>();
    auto* selector = engine::DataAsset::Create<FixedIndex>("Fixed");
    for (const Case& c : cases) {
        selector->index = c.selected;
        SpawnInfo info;
        info.m_UseSpawnableSelector = c.useSelector;
        // When this is skipped the setting stays empty while the switch may still be on, which is
        // the case of a selector that was not assigned.
        if (c.hasSelector)
            info.m_SpawnableSelector = selector;
        info.m_Spawnable = c.spawnable;
        // None of the eight objects is returned, so Red and Green are each asked for three times
        // from pools of two; the third one is a new copy.
        Spawnee* spawned = spawner->Spawn(info);
        ASSERT_NE(spawned, nullptr);
        // Pooled copies carry the template's plain name, without the "(Clone)" ending that the
        // spawn action's copies have.
        EXPECT_EQ(spawned->Name(), c.expected)
            << c.useSelector << c.hasSelector << " " << c.selected << " " << c.spawnable;
    }
}

TEST_F(SpawnerTest, ThePositionComesFromTheSelectorThenTheSpawnPointThenTheSpawner) {
    struct Case {
        bool useSelector;
        std::optional<glm::vec3> answer;
        int position;
        glm::vec3 expected;
    };
    // A fixed index of 5 or -1 names no spawn point, so the spawner's own position is the last
    // resort.
    const std::vector<Case> cases = {
        {true, glm::vec3(7, 8, 9), 1, {7, 8, 9}},
        {true, std::nullopt, 2, {2, 0, 0}},  // nothing to choose: the fixed point
        {false, glm::vec3(7, 8, 9), 1, {1, 0, 0}},
        {false, std::nullopt, 5, {100, 0, 0}},
        {false, std::nullopt, -1, {100, 0, 0}},
    };
    auto* spawner = MakeSpawner<PlainSpawner>();
    auto* selector = engine::DataAsset::Create<FixedPosition>("Fixed");
    for (const Case& c : cases) {
        selector->answer = c.answer;
        SpawnInfo info;
        info.m_UsePositionSelector = c.useSelector;
        // Set in every row, even where the switch is off, so those rows prove that the switch
        // alone decides.
        info.m_PositionSelector = selector;
        info.m_Position = c.position;
        Spawnee* spawned = spawner->Spawn(info);
        EXPECT_EQ(engine::ToText(spawned->GetTransform()->Position()), engine::ToText(c.expected))
            << c.useSelector << " " << c.position;
    }
    // The selector was handed the list of the three spawn points. The value dates from the rows
    // with the switch on, as the others don't ask it.
    EXPECT_EQ(selector->seenCount, 3);
    // A spawn point that moves after the setup must move its entry in the list too.
    spawner->m_Positions[1]->SetPosition({-4, 0, 0});
    EXPECT_EQ(engine::ToText(spawner->Positions().At(1)), "(-4.00, 0.00, 0.00)")
        << "read at each access";
}

TEST_F(SpawnerTest, ASpawnPlacesTurnsActivatesAndAnnouncesAPooledObject) {
    // One object per pool, so a second spawn of the same template finds the pool empty.
    auto* spawner = MakeSpawner<PlainSpawner>(3, 1);
    std::vector<Spawnee*> announced;
    spawner->OnSpawn.AddListener(
        engine::Delegate<void(Spawnee*)>::Callable([&](Spawnee* s) { announced.push_back(s); }));
    SpawnInfo info;
    info.m_Spawnable = 1;
    info.m_Position = 2;
    Spawnee* first = spawner->Spawn(info);
    EXPECT_TRUE(first->GetSceneObject()->ActiveInHierarchy());
    EXPECT_EQ(first->GetTransform()->Parent(), nullptr) << "taken out of the pool parent";
    // Index 1 is the green template, turned by 30 * 2 = 60 degrees.
    EXPECT_TRUE(engine::Approximately(first->GetTransform()->Rotation(), engine::Euler(0, 60, 0)));
    EXPECT_EQ(announced, (std::vector<Spawnee*>{first}));

    Spawnee* second = spawner->Spawn(info);  // the pool is empty: a new copy
    EXPECT_NE(second, first);
    // The object goes back without help from the spawner: it is deactivated and placed under the
    // spawner again, ready for the next request. The second copy stays in use.
    first->PoolSelf();
    EXPECT_FALSE(first->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(first->GetTransform()->Parent(), spawner->GetTransform());
    EXPECT_EQ(spawner->Spawn(info), first) << "the last returned is taken first";
}

TEST_F(SpawnerTest, ASelectorOfTheWrongKindIsAnInvalidCast) {
    auto* spawner = MakeSpawner<PlainSpawner>();
    SpawnInfo info;
    info.m_UseSpawnableSelector = true;
    info.m_SpawnableSelector = engine::DataAsset::Create<NotASelector>("Wrong");
    EXPECT_THROW(spawner->Spawn(info), engine::InvalidCastException);
    // Switched off so that the wrong spawnable selector from the first half can't throw again; the
    // exception below must come from the position selector.
    info.m_UseSpawnableSelector = false;
    info.m_UsePositionSelector = true;
    // This asset is a valid selector, but for indexes, so being some kind of selector is not
    // enough.
    info.m_PositionSelector = engine::DataAsset::Create<FixedIndex>("IndexOnly");
    EXPECT_THROW(spawner->Spawn(info), engine::InvalidCastException);
}

TEST_F(SpawnerTest, PublishesTheFourCommandsThroughTheOverrides) {
    auto* spawner = MakeSpawner<PlainSpawner>();
    foundation_test::Actions actions = foundation_test::PublishedActions(*spawner);
    EXPECT_EQ(foundation_test::ActionNames(actions),
              (Lines{"RestartSpawning", "StopSpawning", "PlaySpawning", "PauseSpawning"}));
    // The actions are called in their published order, which is why the recorded commands can be
    // compared as an ordered list.
    for (const auto& action : actions)
        foundation_test::CallAction(action);
    EXPECT_EQ(spawner->commands, (Lines{"Restart", "Stop", "Play", "Pause"}));

    std::vector<Kelm::Framework::GenericEventSystem::BaseEvent*> events;
    auto* staging = MakeSpawner<Staging>();
    staging->AddEvents(Kelm::Framework::GenericEventSystem::EventList(events));
    EXPECT_EQ(events,
              (std::vector<Kelm::Framework::GenericEventSystem::BaseEvent*>{
                  &staging->OnSpawn, &staging->OnCompleteLoops, &staging->OnCompleteEachLoop}));

    int notices = 0;
    using Handler = Kelm::Framework::GenericEventSystem::IMultipleEventHandler;
    static_cast<Handler*>(spawner)->AddOnDestroy(
        Handler::DestroyHandler::Callable([&](Handler* h) { notices += h == spawner ? 1 : 100; }));
    engine::Destroy(spawner->GetSceneObject());
    engine::PlayerLoop::Step(0.1f);
    EXPECT_EQ(notices, 1);
}

// ---- staging ----

class StagingTest : public SpawnerTest {
  protected:
    // Two stages: template 0 then 1, idle 1 s then 2 s.
    Staging* MakeStaging(int loops) {
        // A full loop lasts 1 + 2 = 3 seconds. The third template is not used by any stage.
        auto* staging = MakeSpawner<Staging>(3, 1);
        SpawnStage first;
        first.m_SpawnInfo.m_Spawnable = 0;
        first.m_IdleTime = 1;
        SpawnStage second;
        second.m_SpawnInfo.m_Spawnable = 1;
        second.m_IdleTime = 2;
        staging->m_Stages = {first, second};
        staging->m_StageLoops = loops;
        // Each listener puts the time in front of its line, so one comparison covers order and
        // timing together. Quarter seconds are exact in binary, so the times print without
        // rounding errors.
        staging->OnSpawn.AddListener(engine::Delegate<void(Spawnee*)>::Callable(
            [this](Spawnee* s) { m_Events.push_back(At() + " " + s->Name()); }));
        staging->OnCompleteEachLoop.AddListener(
            engine::Delegate<void()>::Callable([this] { m_Events.push_back(At() + " loop"); }));
        staging->OnCompleteLoops.AddListener(
            engine::Delegate<void()>::Callable([this] { m_Events.push_back(At() + " done"); }));
        return staging;
    }
    // The sequence's clock: the time since the spawning started.
    std::string At() const { return engine::ToText(engine::Time::GameTime() - m_Start); }
    // Call it right before the command that starts the spawning. Without it the times count from
    // the start of the game clock, as m_Start is 0.
    void StartAt() { m_Start = engine::Time::GameTime(); }

    Lines m_Events;
    float m_Start = 0;
};

TEST_F(StagingTest, StagesSpawnInOrderOnTheirTimesAndLoop) {
    Staging* staging = MakeStaging(2);
    // A frame passes without any command, to show that activation alone does not begin the stages.
    engine::PlayerLoop::Step(0.25f);
    EXPECT_TRUE(m_Events.empty()) << "nothing starts by itself";
    StartAt();
    staging->RestartSpawning();
    // 28 frames make 7 seconds, one more than the two loops need, so anything raised after the
    // completion at 6 would show up in the list.
    Frames(28, 0.25f);  // the sequence's first update is at 0.25: stage 0 spawns there
    EXPECT_EQ(m_Events,
              (Lines{"0.25 Red", "1 Green", "3 loop", "3 Red", "4 Green", "6 loop", "6 done"}));
    EXPECT_FALSE(staging->IsSpawning());
    // The stage is back at the first one after the end, not left at the last one that spawned.
    EXPECT_EQ(staging->CurrentStage(), 0);
}

TEST_F(StagingTest, PauseAndPlayContinueWithTheSameStage) {
    Staging* staging = MakeStaging(1);
    StartAt();
    staging->PlaySpawning();  // no sequence yet: starts one
    // Brings the clock to 1 second, the moment the second stage spawns; the pause follows at once.
    Frames(4, 0.25f);
    staging->PauseSpawning();
    const int stage = staging->CurrentStage();
    // 2.5 seconds pass while paused, up to 3.5, and add nothing to the list.
    Frames(10, 0.25f);
    EXPECT_EQ(m_Events, (Lines{"0.25 Red", "1 Green"}));
    staging->PlaySpawning();
    EXPECT_EQ(staging->CurrentStage(), stage);
    Frames(12, 0.25f);
    // Resumed at 3.5 with the full two seconds left, the loop ends at 5.5. Counting the paused
    // time would have ended it at 3.
    EXPECT_EQ(m_Events, (Lines{"0.25 Red", "1 Green", "5.5 loop", "5.5 done"}))
        << "the two seconds of the second stage's idle time after the pause";
}

TEST_F(StagingTest, RestartInTheMiddleStartsFromTheFirstStageWithoutCompleting) {
    Staging* staging = MakeStaging(1);
    StartAt();
    staging->RestartSpawning();
    Frames(4, 0.25f);
    // Restarts at 1 second, in the middle of the loop. The first stage spawns again one frame
    // later, at 1.25, and the abandoned run reports neither a loop nor a completion.
    staging->RestartSpawning();
    EXPECT_EQ(staging->CurrentStage(), 0);
    Frames(1, 0.25f);
    EXPECT_EQ(m_Events, (Lines{"0.25 Red", "1 Green", "1.25 Red"}));

    staging->StopSpawning();
    // Runs the clock to 3.75, well past the time at which the restarted sequence would have
    // finished.
    Frames(10, 0.25f);
    EXPECT_EQ(m_Events.size(), 3u) << "stopped: no completion, no spawns";
    // Commands on a stopped or finished sequence reach nothing; Play starts afresh.
    staging->PauseSpawning();
    staging->StopSpawning();
    staging->PlaySpawning();
    Frames(1, 0.25f);
    // Playing after a stop begins with the first stage instead of resuming, so the next line is
    // red and not green.
    EXPECT_EQ(m_Events.back(), "4 Red");
    // Goes on to 9 seconds, beyond the end of the sequence, so the following commands meet a
    // finished one.
    Frames(20, 0.25f);
    EXPECT_EQ(m_Events.back(), "6.75 done") << "started at 3.75, three seconds long";
    staging->PauseSpawning();  // the ended sequence's handle reaches nothing
    staging->PlaySpawning();   // so this starts a new one
    Frames(1, 0.25f);
    EXPECT_EQ(m_Events.back(), "9.25 Red");
}

TEST_F(StagingTest, NoTemplatesOrNoStagesStartNothing) {
    // Has a stage but no templates, so the missing templates alone must prevent the start.
    auto* bare = MakeSpawner<Staging>(0);
    SpawnStage stage;
    bare->m_Stages = {stage};
    bare->RestartSpawning();
    EXPECT_FALSE(bare->IsSpawning());

    Staging* staging = MakeStaging(1);
    staging->RestartSpawning();
    EXPECT_TRUE(staging->IsSpawning());
    // The list is emptied while the sequence runs, so its callbacks have to look up their stage
    // each time and cope with not finding it.
    staging->m_Stages.clear();
    staging->RestartSpawning();  // does nothing: the running sequence goes on
    EXPECT_TRUE(staging->IsSpawning());
    // Eight half seconds make 4, longer than the 3 seconds of the loop, so the sequence also
    // passes its end with the stages gone.
    Frames(8, 0.5f);  // its stage callbacks find no stages and spawn nothing
    EXPECT_TRUE(m_Events.empty() || m_Events.back().find("done") != std::string::npos);
}

}  // namespace
}  // namespace spawner_test
