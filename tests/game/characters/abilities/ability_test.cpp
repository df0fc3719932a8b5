/*
 * Checks how an ability is paid for, activated, cooled down, reset and refused, and how a
 * container ties abilities to a character. A case builds an energy resource and an ability through
 * the fixture, steps frames of a tenth of a second, and compares energy, state and a shared
 * journal with what it expects. The energy, the task, the ability's hooks and its event listeners
 * write to that one journal, so the order of its lines is the order of effects. Set-up can write
 * there too, so cases clear it just before the step they measure.
 */
#include "game/characters/abilities/ability.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "game/characters/abilities/abilities_container.h"
#include "tests/game/characters/abilities/ability_test_support.h"

namespace ability_test {

using Kelm::Framework::GenericEventSystem::BaseEvent;
using Kelm::Framework::GenericEventSystem::EventList;
using Kelm::Quillmarch::AbilityManaging::AbilitiesContainer;
using Kelm::Quillmarch::AbilityManaging::AbilityAsset;
using Kelm::Quillmarch::AbilityManaging::AbilityLink;

// Journals its own hooks, its events and the calls of its owner.
class NotedAbility : public Ability {
  public:
    // Without this call the journal lacks the "OnActivate" and "OnBecomeReady" lines; the
    // "DoOn..." lines come from the overridden hooks and need no listener.
    void Listen() {
        OnActivate.AddListener(engine::Bind<&NotedAbility::NoteActivate>(this));
        OnBecomeReady.AddListener(engine::Bind<&NotedAbility::NoteReady>(this));
    }
    void NoteActivate() { Note("OnActivate " + Name()); }
    void NoteReady() { Note("OnBecomeReady " + Name()); }
    // The note comes before the base call, so whatever the reset causes, such as the cancelling of
    // a task, is journalled after this line.
    void ResetValues() override {
        Note("ResetValues " + Name());
        Ability::ResetValues();
    }
    // Here the base runs first. A reset made inside the base call would therefore be journalled
    // ahead of this line, and the container case relies on seeing it after.
    void OnCharacterEnable(Character* character) override {
        Ability::OnCharacterEnable(character);
        Note("OnCharacterEnable " + Name() + " " + engine::ToText(character));
    }
    void OnCharacterDisable(Character* character) override {
        Ability::OnCharacterDisable(character);
        Note("OnCharacterDisable " + Name() + " " + engine::ToText(character));
    }

  protected:
    void DoOnActivate() override { Note("DoOnActivate " + Name()); }
    void DoOnBecomeReady() override { Note("DoOnBecomeReady " + Name()); }
};

TEST_F(AbilityTest, ActivatesOnlyWhenTheEnergyCoversThePrice) {
    struct Case {
        float energy;
        int required;
        bool activated;
        float left;
    };
    // The price is an inclusive bound: 30 covers 30 and leaves 0, while 29.9 is refused and stays
    // 29.9. A price of 0 can be paid from an empty resource.
    const std::vector<Case> cases = {
        {30, 30, true, 0},
        {29.9f, 30, false, 29.9f},
        {100, 30, true, 70},
        {0, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.energy << " vs " << c.required);
        // Each case gets a fresh resource and ability, so no cool-down or payment carries over;
        // the owning character is made once and shared.
        FloatResource* energy = MakeEnergy(c.energy);
        auto* ability = MakeAbility<NotedAbility>(energy, c.required, 1);
        ability->Listen();
        EXPECT_EQ(ability->IsReady(), c.activated);
        Journal().clear();
        EXPECT_EQ(ability->TryActivate(), c.activated);
        EXPECT_EQ(energy->GetValue(), c.left);
        if (c.activated) {
            // The energy is paid before the hook runs, and the hook runs before the listeners, so
            // both see the reduced value. In the case of 0 against 0 the energy line still
            // appears, although the value does not change.
            EXPECT_EQ(Journal(), (Lines{"energy " + engine::ToText(c.left), "DoOnActivate Ability",
                                        "OnActivate Ability"}));
        } else {
            EXPECT_TRUE(Journal().empty());
        }
        // The cool-down begins inside the successful call; no frame has passed yet.
        EXPECT_EQ(ability->IsCoolingDown(), c.activated);
    }
    // Too little energy is an ordinary refusal and is not logged as an error.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AbilityTest, CoolsDownAfterActivationAndRefusesWithoutPayingMeanwhile) {
    FloatResource* energy = MakeEnergy(100);
    auto* ability = MakeAbility<NotedAbility>(energy, 30, 1);
    ability->Listen();
    ASSERT_TRUE(ability->TryActivate());
    Journal().clear();

    Frames(9);  // 0.9 s
    EXPECT_FALSE(ability->IsReady());
    EXPECT_FALSE(ability->TryActivate());
    // Still the 70 left by the first activation: the refused attempt took nothing, although 70
    // would cover another 30.
    EXPECT_EQ(energy->GetValue(), 70);
    EXPECT_TRUE(Journal().empty());

    // Eleven frames make 1.1 s. The tenth alone would sit right on the 1 s limit, where a sum of
    // 0.1 steps can round to either side.
    Frames(2);
    EXPECT_EQ(Journal(), (Lines{"DoOnBecomeReady Ability", "OnBecomeReady Ability"}));
    EXPECT_FALSE(ability->IsCoolingDown());
    EXPECT_TRUE(ability->IsReady());
    EXPECT_TRUE(ability->TryActivate());
    // The second activation pays again: 70 - 30 = 40.
    EXPECT_EQ(energy->GetValue(), 40);
}

TEST_F(AbilityTest, PerformsItsTaskDirectlyForTheOwner) {
    FloatResource* energy = MakeEnergy(100);
    auto* ability = MakeAbility<NotedAbility>(energy, 10, 1);
    ability->Listen();
    FrameTask* task = MakeTask("Task", 0, 3);
    ability->m_CharacterTask = task;
    Journal().clear();

    ASSERT_TRUE(ability->TryActivate());
    // The task starts after the payment but before the hook and the event, so a listener of
    // OnActivate finds it already running.
    EXPECT_EQ(Journal(),
              (Lines{"energy 90", "start Task", "DoOnActivate Ability", "OnActivate Ability"}));
    EXPECT_TRUE(task->IsRunning());
    // Not through the owner's queue.
    EXPECT_EQ(m_Fighter->TaskRunner()->CurrentTask(), nullptr);
    EXPECT_FALSE(m_Fighter->IsAttacking());
}

TEST_F(AbilityTest, RefusesWithoutSideEffectsWhenTheOwnerIsDead) {
    FloatResource* energy = MakeEnergy(100);
    auto* ability = MakeAbility<NotedAbility>(energy, 10, 1);
    ability->Listen();
    FrameTask* task = MakeTask("Task", 0, 3);
    ability->m_CharacterTask = task;
    // The owner dies only after MakeAbility has run its first frame, because the character's start
    // resets the fighter. With 100 energy against a price of 10, death is the one reason left to
    // refuse.
    m_Fighter->Die();
    Journal().clear();

    EXPECT_FALSE(ability->IsReady());
    EXPECT_FALSE(ability->TryActivate());
    EXPECT_EQ(energy->GetValue(), 100);
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(ability->IsCoolingDown());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AbilityTest, ResetEndsTheCoolDownAndCancelsTheTask) {
    FloatResource* energy = MakeEnergy(100);
    auto* ability = MakeAbility<NotedAbility>(energy, 10, 1);
    ability->Listen();
    FrameTask* task = MakeTask("Task", 0, -1);
    ability->m_CharacterTask = task;
    ASSERT_TRUE(ability->TryActivate());
    Journal().clear();

    ability->ResetValues();
    // The reset ends the cool-down silently: the journal has the lines of the cancelled task but
    // no "OnBecomeReady".
    EXPECT_EQ(Journal(),
              (Lines{"ResetValues Ability", "DoOnCancel Task", "cancel Task", "end Task"}));
    EXPECT_FALSE(ability->IsCoolingDown());
    EXPECT_TRUE(ability->IsReady());
    // 1.5 s runs past the point where the 1 s cool-down would have ended, so a timer that outlived
    // the reset would show up in the next check.
    Frames(15);
    EXPECT_TRUE(Only("OnBecomeReady").empty());
}

TEST_F(AbilityTest, DisablingEndsTheCoolDownWithoutBecomingReadyLater) {
    FloatResource* energy = MakeEnergy(100);
    auto* ability = MakeAbility<NotedAbility>(energy, 10, 1);
    ability->Listen();
    ASSERT_TRUE(ability->TryActivate());
    ability->SetEnabled(false);
    EXPECT_FALSE(ability->IsCoolingDown());
    Frames(15);
    EXPECT_TRUE(Only("OnBecomeReady").empty());

    // Activation works at once after enabling, so nothing of the old cool-down is left over; the
    // 90 energy remaining covers the price of 10.
    ability->SetEnabled(true);
    EXPECT_TRUE(ability->TryActivate());
}

TEST_F(AbilityTest, ACoolDownThatIsNoLengthOfTimeEndsOnTheNextFrame) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float duration;
        bool reported;
    };
    // 0 is a valid length and is not reported. A negative number and NaN are reported once and
    // then treated as 0.
    for (const Case& c : {Case{0, false}, Case{-2, true}, Case{nan, true}}) {
        SCOPED_TRACE(c.duration);
        m_Log.Clear();
        FloatResource* energy = MakeEnergy(100);
        Ability* ability = MakeAbility(energy, 10, c.duration);
        ASSERT_TRUE(ability->TryActivate());
        // Even a cool-down of 0 is not over within the activating call; it takes one frame to end.
        EXPECT_TRUE(ability->IsCoolingDown());
        Frames(1);
        EXPECT_FALSE(ability->IsCoolingDown());
        EXPECT_EQ(Errors().size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_NE(Errors()[0].find("The cool-down duration " + engine::ToText(c.duration) +
                                       " is not a length of time; 0 is used."),
                      std::string::npos);
        }
    }
}

TEST_F(AbilityTest, MisconfiguredAbilitiesRefuseWithAnErrorAndCostNothing) {
    FloatResource* energy = MakeEnergy(100);

    Ability* noEnergy = MakeAbility(nullptr, 0, 1, "No energy");
    EXPECT_FALSE(noEnergy->IsReady());
    EXPECT_FALSE(noEnergy->TryActivate());

    Ability* notATask = MakeAbility(energy, 10, 1, "Not a task");
    // The task field accepts any component, here a transform, so the wrong type can only be
    // noticed when the ability is activated.
    notATask->m_CharacterTask = engine::SceneObject::Create("Plain")->GetTransform();
    EXPECT_FALSE(notATask->TryActivate());
    // The task is checked before anything is spent: neither a cool-down nor a payment follows.
    EXPECT_FALSE(notATask->IsCoolingDown());

    // Built by hand because MakeAbility would give it an owner. The energy is set so that the
    // missing owner is what gets reported.
    auto* ownerless = engine::SceneObject::Create("Ownerless")->AddComponent<Ability>();
    ownerless->m_EnergyBar = energy;
    EXPECT_FALSE(ownerless->IsReady());
    EXPECT_FALSE(ownerless->TryActivate());

    EXPECT_EQ(energy->GetValue(), 100);
    const std::vector<std::string> errors = Errors();
    // Five calls on three abilities log three errors, so asking IsReady and then TryActivate does
    // not report the same fault twice.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("has no energy resource"), std::string::npos);
    EXPECT_NE(errors[1].find("Plain (engine.Transform) is not a task"), std::string::npos);
    EXPECT_NE(errors[2].find("has no owner"), std::string::npos);
}

TEST_F(AbilityTest, PublishesActivateThenBecomeReady) {
    Ability* ability = MakeAbility(MakeEnergy(0), 0, 1);
    std::vector<BaseEvent*> events;
    ability->AddEvents(EventList(events));
    // Compares addresses in order: the list must hold the ability's own event members, activation
    // first.
    EXPECT_EQ(events, (std::vector<BaseEvent*>{&ability->OnActivate, &ability->OnBecomeReady}));
    EXPECT_EQ(Ability::MaxEnergy, 100);
}

TEST_F(AbilityTest, TheLinkRegistersTheAbilityIntoItsAsset) {
    Ability* ability = MakeAbility(MakeEnergy(0), 0, 1);
    auto* asset = engine::DataAsset::Create<AbilityAsset>("Rage asset");
    engine::SceneObject* object = ability->GetSceneObject();
    // The object stays inactive while the link's fields are filled, so the link is first enabled
    // with both its ability and its asset in place.
    object->SetActive(false);
    auto* link = object->AddComponent<AbilityLink>();
    link->m_Ability = ability;
    link->m_Asset = asset;
    object->SetActive(true);
    EXPECT_EQ(asset->LinkedObject(), ability);
    engine::Destroy(object);
    // The asset outlives the object; after the destruction and one frame it must no longer point
    // to the ability.
    Frames(1);
    EXPECT_EQ(asset->LinkedObject(), nullptr);
}

class ContainerTest : public AbilityTest {
  protected:
    // A container on the character's object over the given slots (null for an empty one).
    AbilitiesContainer* MakeContainer(Character* character, std::vector<Ability*> slots) {
        engine::SceneObject* object = engine::SceneObject::Create("Abilities");
        // Adding the component to an active object would enable it before its character and slots
        // are set. SetActive(true) below is what makes the container bind its abilities.
        object->SetActive(false);
        auto* container = object->AddComponent<AbilitiesContainer>();
        container->m_Character = character;
        for (Ability* slot : slots)
            container->m_Abilities.emplace_back(slot);
        object->SetActive(true);
        return container;
    }
};

TEST_F(ContainerTest, BindsAndResetsEveryAbilityInOrderAtEnableAndLetsGoAtDisable) {
    FloatResource* energy = MakeEnergy(100);
    auto* first = MakeAbility<NotedAbility>(energy, 10, 1, "First");
    auto* second = MakeAbility<NotedAbility>(energy, 10, 1, "Second");
    // Leaves the first ability cooling down, so that the container's reset has something to end.
    ASSERT_TRUE(first->TryActivate());
    Journal().clear();

    AbilitiesContainer* container = MakeContainer(m_Owner, {first, nullptr, second});
    // Each ability is bound and reset before the next one is touched, and the empty slot between
    // them is skipped without an error.
    EXPECT_EQ(
        Journal(),
        (Lines{"OnCharacterEnable First Hero (Kelm.Quillmarch.CharacterControlling.Character)",
               "ResetValues First",
               "OnCharacterEnable Second Hero (Kelm.Quillmarch.CharacterControlling.Character)",
               "ResetValues Second"}));
    EXPECT_FALSE(first->IsCoolingDown());
    EXPECT_EQ(first->GetCharacter(), m_Owner);

    Journal().clear();
    container->SetEnabled(false);
    // Disabling lets go in the same order but does not reset the abilities.
    EXPECT_EQ(
        Journal(),
        (Lines{"OnCharacterDisable First Hero (Kelm.Quillmarch.CharacterControlling.Character)",
               "OnCharacterDisable Second Hero (Kelm.Quillmarch.CharacterControlling.Character)"}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ContainerTest, WithoutACharacterItReportsAndLeavesTheAbilitiesOwnerless) {
    FloatResource* energy = MakeEnergy(100);
    auto* ability = MakeAbility<NotedAbility>(energy, 10, 1);
    // MakeAbility has already given the ability an owner, so the null checked below shows that the
    // container took it away.
    MakeContainer(nullptr, {ability});
    // Counted before TryActivate, because activating an ownerless ability logs an error of its
    // own.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("No character is set"), std::string::npos);
    EXPECT_EQ(ability->GetCharacter(), nullptr);
    EXPECT_FALSE(ability->TryActivate());
}

}  // namespace ability_test
