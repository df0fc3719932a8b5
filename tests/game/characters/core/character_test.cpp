/*
 * Checks that Character passes calls on to its fighter, movement, animation and effects parts in a
 * fixed order. The test parts write each call they receive to the journal, so most tests make one
 * call on the character and compare the lines that follow. Other tests cover how walking and
 * attacking share the character, what a dead or partly assembled character does, and that a copy
 * is bound to its own parts. Many expected lists include the health bar, because the character
 * listens to its fighter's health.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/characters/character_test_support.h"

namespace character_facade_test {

using namespace character_test;
using foundation_test::ActionArgTypes;
using foundation_test::ActionNames;
using foundation_test::PublishedActions;
using Kelm::Framework::GenericEventSystem::BaseEvent;
using Kelm::Framework::GenericEventSystem::EventList;

// Its methods do almost nothing, because the test only looks at which animation asset reaches the
// animation part.
class DieAnimation : public BaseCharacterAnimation {
  public:
    float Duration() const override { return 1; }
    bool IsLoop() const override { return false; }
    void Initialize() override {}
    void Play(engine::Animator*) override {}
};

class FacadeTest : public CharacterTest {
  protected:
    // A started character with a cleared journal.
    Character* Started() {
        Character* character = MakeCharacter();
        Frames(1);
        Journal().clear();
        return character;
    }

  public:
    // Public because the test bodies are classes derived from this one, and C++ does not let them
    // name a protected member as &FacadeTest::OnDamage.
    void OnDamage(float applied, float health) {
        Note("damage " + engine::ToText(applied) + " " + engine::ToText(health));
    }
};

TEST_F(FacadeTest, EnableDisableAndStartCallThePartsInOrder) {
    Character* character = MakeCharacter();
    // The parts are enabled while the character is made, before any frame has run.
    EXPECT_EQ(Journal(), (Lines{"fighter.OnCharacterEnable", "movement.OnCharacterEnable",
                                "animation.OnCharacterEnable", "vfx.OnCharacterEnable"}));
    Journal().clear();
    Frames(1);
    // The start resets; the fighter's health write reaches the health bar.
    EXPECT_EQ(Journal(),
              (Lines{"movement.ResetValues", "fighter.ResetValues", "vfx.UpdateHealthBar 1",
                     "animation.ResetValues", "vfx.ResetValues"}));
    Journal().clear();
    character->SetEnabled(false);
    EXPECT_EQ(Journal(), (Lines{"fighter.OnCharacterDisable", "movement.OnCharacterDisable",
                                "animation.OnCharacterDisable", "vfx.OnCharacterDisable"}));
    // Disabling does not unbind the parts: each can still reach its character.
    EXPECT_EQ(m_Movement->GetCharacter(), character);

    // Disabled, the character no longer listens to its fighter.
    Journal().clear();
    // The write would give an "UpdateHealthBar" line if the character were still subscribed.
    m_Fighter->SetHealth(10);
    EXPECT_EQ(Journal(), Lines{});
}

TEST_F(FacadeTest, ResetValuesCallsThePartsInOrder) {
    Character* character = Started();
    character->ResetValues();
    // The bar line sits between the fighter and the animation because the fighter's reset writes
    // its health, and that write is passed on at once.
    EXPECT_EQ(Journal(),
              (Lines{"movement.ResetValues", "fighter.ResetValues", "vfx.UpdateHealthBar 1",
                     "animation.ResetValues", "vfx.ResetValues"}));
}

TEST_F(FacadeTest, HitUpdatesTheBarAndShowsTheRawDamage) {
    Character* character = Started();
    // With a defense of 50 a hit of 40 takes 20, so health goes from 100 to 80 and the bar to 0.8.
    // The effect gets the raw 40 together with the remaining 80.
    m_Fighter->m_Defense = 50;
    character->GetDamage(40);
    EXPECT_EQ(Journal(), (Lines{"vfx.UpdateHealthBar 0.8", "vfx.EnableGetDamageEffect 40 80"}));
}

TEST_F(FacadeTest, DeathListenersRunBeforeTheDamageNotice) {
    Character* character = Started();
    auto* die = engine::DataAsset::Create<DieAnimation>("Die");
    character->m_DieAnimation = die;
    m_Fighter->m_OnGetDamage.AddListener(engine::Bind<&FacadeTest::OnDamage>(this));
    m_Movement->moving = true;
    // Health stops at 0, yet the notices carry the full 500. The bar is updated first, then
    // everything that belongs to the death runs, and only then do the damage listeners hear of the
    // hit.
    character->GetDamage(500);
    EXPECT_EQ(
        Journal(),
        (Lines{"vfx.UpdateHealthBar 0", "movement.StopMove", "movement.EnableNavMesh False",
               "animation.Play Die (character_facade_test.DieAnimation)",
               "vfx.EnableHealthBar False", "damage 500 0", "vfx.EnableGetDamageEffect 500 0"}));
}

TEST_F(FacadeTest, ZeroMaximumGivesAnEmptyBar) {
    Started();
    // Both health and maximum are 0 here. A plain division would be 0 / 0, which is not a number,
    // so the bar needs a value of its own for this case.
    m_Fighter->SetMaxHealth(0);
    EXPECT_EQ(Only("vfx.UpdateHealthBar"), Lines{"vfx.UpdateHealthBar 0"});
}

TEST_F(FacadeTest, MoveFormsUseTheDefaultDistanceAndTheTargetsPosition) {
    Character* character = Started();
    engine::Transform* target = engine::SceneObject::Create("Goal")->GetTransform();
    target->SetPosition({1, 2, 3});
    character->Move(glm::vec3(4, 0, 0));
    character->Move(glm::vec3(5, 0, 0), 1.5f);
    character->Move(target);
    character->Move(target, 2);
    // A call without a distance uses 0.2. A point is passed on with a null target, while a
    // transform is passed on together with the position it has at the time of the call.
    EXPECT_EQ(Only("movement.StartMoving"),
              (Lines{"movement.StartMoving null (4.00, 0.00, 0.00) 0.2",
                     "movement.StartMoving null (5.00, 0.00, 0.00) 1.5",
                     "movement.StartMoving Goal (engine.Transform) (1.00, 2.00, 3.00) 0.2",
                     "movement.StartMoving Goal (engine.Transform) (1.00, 2.00, 3.00) 2"}));
}

TEST_F(FacadeTest, MoveToAMissingTransformIsRefused) {
    Character* character = Started();
    // The cast selects the overload for a transform.
    character->Move(static_cast<engine::Transform*>(nullptr));
    character->Move(static_cast<engine::Transform*>(nullptr), 1);
    // The refusal happens in the character, before the movement part is called; each of the two
    // calls logs its own error.
    EXPECT_EQ(Journal(), Lines{});
    EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(FacadeTest, AttackingWhileWalkingResumesTheWalkOnceWhenTheQueueRunsEmpty) {
    Character* character = Started();
    character->Move(glm::vec3(9, 0, 0), 1);
    // Drops the line of the first walk, so that the "StartMoving" found later can only come from
    // the resumed one.
    Journal().clear();
    m_Movement->stoppingDistance = 0.7f;  // the agent's current stopping distance
    // The first attack stops the walk and remembers it. The second finds the character already
    // attacking, so there is only one "StopMove" and one stored target.
    character->StartAttack(MakeTask("A", 0, 1), TaskInterruption::Queue);
    character->StartAttack(MakeTask("B", 0, 1), TaskInterruption::Queue);
    EXPECT_FALSE(m_Movement->moving);
    EXPECT_TRUE(character->m_IsAttackingWhileMoving.Get());
    Frames(10);
    // The resumed walk uses 0.7, the distance the agent had when the attack began, and not the 1
    // given to Move.
    EXPECT_EQ(Only("movement."),
              (Lines{"movement.StopMove", "movement.ChangeTarget null (9.00, 0.00, 0.00) 0.7",
                     "movement.StartMoving null (9.00, 0.00, 0.00) 0.7"}));
    EXPECT_FALSE(character->m_IsAttackingWhileMoving.Get());
    // A later empty queue does not restart it again.
    m_Movement->moving = false;
    character->StartAttack(MakeTask("C", 0, 1), TaskInterruption::Queue);
    Frames(5);
    // The count is still 1 after C: the remembered walk was used up by the first resume and its
    // flag cleared.
    EXPECT_EQ(Only("movement.StartMoving").size(), 1u);
}

TEST_F(FacadeTest, MoveWhileBusyOnlyRetargetsUntilTheQueueRunsEmpty) {
    Character* character = Started();
    character->StartAttack(MakeTask("A", 0, 2), TaskInterruption::Queue);
    character->Move(glm::vec3(3, 0, 0), 1);
    // A is still running, so the new target is only stored. The walk itself starts when the queue
    // runs empty, with the stored point and distance.
    EXPECT_EQ(Only("movement."), Lines{"movement.ChangeTarget null (3.00, 0.00, 0.00) 1"});
    Frames(10);
    EXPECT_EQ(Only("movement.StartMoving"),
              Lines{"movement.StartMoving null (3.00, 0.00, 0.00) 1"});
}

TEST_F(FacadeTest, DeadCharacterNeitherMovesNorAttacks) {
    Character* character = Started();
    m_Fighter->Die();
    // Dying writes lines of its own, which would hide whether the two calls below add any.
    Journal().clear();
    character->Move(glm::vec3(1, 0, 0));
    character->StartAttack(MakeTask("A", 0), TaskInterruption::Queue);
    EXPECT_EQ(Journal(), Lines{});
    EXPECT_FALSE(m_Fighter->IsAttacking());
}

TEST_F(FacadeTest, MissingPartIsReportedAndTheOthersStillBind) {
    engine::SceneObject* object = engine::SceneObject::Create("Lonely");
    // The object is inactive while the fighter is assigned, so enabling happens once, with that
    // part already in place.
    object->SetActive(false);
    auto* character = object->AddComponent<Character>();
    character->m_Fighter = object->AddComponent<NotedFighter>();
    object->SetActive(true);
    EXPECT_EQ(Only("fighter."), Lines{"fighter.OnCharacterEnable"});
    // One error for each unassigned part, in a fixed order. The fighter has none, and its enable
    // line shows that a gap elsewhere does not stop the binding.
    EXPECT_EQ(Errors(),
              (Lines{"Lonely (Kelm.Quillmarch.CharacterControlling.Character): the movement part "
                     "is not assigned.",
                     "Lonely (Kelm.Quillmarch.CharacterControlling.Character): the animation part "
                     "is not assigned.",
                     "Lonely (Kelm.Quillmarch.CharacterControlling.Character): the effects part "
                     "is not assigned."}));
}

TEST_F(FacadeTest, PublishesFourActionsAndNoEvents) {
    Character* character = Started();
    std::vector<BaseEvent*> events;
    character->AddEvents(EventList(events));
    EXPECT_TRUE(events.empty());
    auto actions = PublishedActions(*character);
    // The order is part of the contract checked here, and the call below relies on it: index 3 is
    // Push.
    EXPECT_EQ(ActionNames(actions), (Lines{"Move", "StopMove", "GetDamage", "Push"}));
    EXPECT_EQ(ActionArgTypes(actions), (Lines{"Vector3", "", "float", "Vector3"}));
    foundation_test::CallAction(actions[3], glm::vec3(0, 1, 0));
    EXPECT_EQ(Journal(), Lines{"movement.Push (0.00, 1.00, 0.00)"});
}

TEST_F(FacadeTest, InstantiatedCharacterBindsItsOwnParts) {
    Character* original = Started();
    Character* copy = engine::Instantiate(original);
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->Fighter()->GetSceneObject(), copy->GetSceneObject());
    // References inside the copied object must lead to the copy. Otherwise a hit on the copy would
    // reach the original's fighter, and both would share one task queue.
    EXPECT_EQ(copy->Fighter()->GetCharacter(), copy);
    EXPECT_NE(copy->Fighter()->TaskRunner(), original->Fighter()->TaskRunner());
}

}  // namespace character_facade_test
