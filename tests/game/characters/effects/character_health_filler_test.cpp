/*
 * Checks a component that raises a character's health to its maximum over time by means of a
 * tween. The fixture links filler and character through a shared asset, and a listener notes every
 * health write, so each test reads the steps of the fill as "set" lines. Tests that need a
 * character call MakeLinkedCharacter before they start a fill. The tween count at the end of a
 * test shows that no fill is left running.
 */
#include "game/characters/effects/character_health_filler.h"

#include <gtest/gtest.h>

#include "engine/animation/tween.h"
#include "engine/core/data_asset.h"
#include "game/characters/core/character_link.h"
#include "tests/game/characters/character_test_support.h"

namespace character_health_filler_test {

using namespace character_test;
using Kelm::Framework::GenericEventSystem::BaseEvent;
using Kelm::Framework::GenericEventSystem::EventList;

class FillerTest : public CharacterTest {
  public:
    void OnSetHealth(float health) { Note("set " + engine::ToText(health)); }

  protected:
    void SetUp() override {
        CharacterTest::SetUp();
        m_Asset = engine::DataAsset::Create<CharacterAsset>("Player link");
        m_Filler = engine::SceneObject::Create("Filler")->AddComponent<CharacterHealthFiller>();
        // The asset has no character yet, which the test for the missing link relies on.
        m_Filler->m_Character = m_Asset;
    }
    // A linked character whose health is `health` of 100, with its health notices journalled.
    void MakeLinkedCharacter(float health) {
        Character* character = MakeCharacter();
        engine::SceneObject* object = character->GetSceneObject();
        // The link is added while the object is inactive, so both its fields are set before it is
        // enabled and can register the character with the asset.
        object->SetActive(false);
        auto* link = object->AddComponent<CharacterLink>();
        link->m_Character = character;
        link->m_CharacterAsset = m_Asset;
        object->SetActive(true);
        Frames(1);  // the start resets the health to full
        // The health is set before the listener is added, so this write leaves no "set" line in
        // the journal.
        m_Fighter->SetHealth(health);
        m_Fighter->m_OnSetHealth.AddListener(engine::Bind<&FillerTest::OnSetHealth>(this));
    }
    // Quarter-second frames: the default one-second fill takes exactly four.
    static void Quarters(int count) { Frames(count, 0.25f); }

    CharacterAsset* m_Asset = nullptr;
    CharacterHealthFiller* m_Filler = nullptr;
};

TEST_F(FillerTest, FillsToTheMaximumWithTheDefaultEaseSettingHealthEachStep) {
    EXPECT_EQ(m_Filler->m_Duration, 1);
    EXPECT_EQ(m_Filler->m_Ease, engine::Ease::OutQuad);
    MakeLinkedCharacter(40);
    m_Filler->StartFilling();
    EXPECT_TRUE(m_Filler->Filling().IsActive());
    // Three quarters leave the one-second fill unfinished. The next two are one frame more than it
    // needs, and that spare frame must not write the health again.
    Quarters(3);
    EXPECT_TRUE(m_Filler->Filling().IsActive());
    Quarters(2);
    // Out-quad at each quarter of 40 -> 100.
    EXPECT_EQ(Only("set "), (Lines{"set 66.25", "set 85", "set 96.25", "set 100"}));
    EXPECT_EQ(m_Fighter->Health(), 100);
    EXPECT_EQ(m_Filler->Filling(), engine::TweenHandle());  // cleared on completion
    EXPECT_EQ(engine::Tween::Count(), 0);
}

TEST_F(FillerTest, StartWhileFillingDoesNothingAndAFinishedFillCanRunAgain) {
    MakeLinkedCharacter(40);
    m_Filler->m_Ease = engine::Ease::Linear;
    m_Filler->StartFilling();
    Quarters(1);
    m_Filler->StartFilling();  // still running: not restarted from 55
    Quarters(3);
    // Linear steps of 15 from 40. A restart from 55 would have made the next step 66.25 instead of
    // 70.
    EXPECT_EQ(Only("set "), (Lines{"set 55", "set 70", "set 85", "set 100"}));
    EXPECT_EQ(engine::Tween::Count(), 0);

    // The listener is still subscribed and notes this write as well, so the journal is cleared
    // after it and not before.
    m_Fighter->SetHealth(60);
    Journal().clear();
    m_Filler->StartFilling();
    Quarters(4);
    // The second fill measures from the health at its own start: 40 points are missing, so each
    // quarter adds 10.
    EXPECT_EQ(Only("set "), (Lines{"set 70", "set 80", "set 90", "set 100"}));
}

TEST_F(FillerTest, PublishesOnlyStartFilling) {
    std::vector<BaseEvent*> events;
    m_Filler->AddEvents(EventList(events));
    EXPECT_TRUE(events.empty());
    auto actions = foundation_test::PublishedActions(*m_Filler);
    ASSERT_EQ(foundation_test::ActionNames(actions), (Lines{"StartFilling"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(actions), (Lines{""}));

    MakeLinkedCharacter(50);
    // Half a second is two quarter frames, so 50 rises to 100 in two steps of 25. The action is
    // called after the fields are changed and must use their current values.
    m_Filler->m_Duration = 0.5f;
    m_Filler->m_Ease = engine::Ease::Linear;
    foundation_test::CallAction(actions[0]);
    Quarters(2);
    EXPECT_EQ(Only("set "), (Lines{"set 75", "set 100"}));
}

TEST_F(FillerTest, MissingLinkOrCharacterIsLoggedAndStartsNothing) {
    m_Filler->StartFilling();  // a link asset with no character registered
    m_Filler->m_Character = nullptr;
    m_Filler->StartFilling();  // no link asset at all
    EXPECT_FALSE(m_Filler->Filling().IsActive());
    EXPECT_EQ(engine::Tween::Count(), 0);
    // The two calls are told apart in the log: between them they leave one warning and one error.
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(FillerTest, FillEndsWhenTheFillerOrTheCharacterGoes) {
    MakeLinkedCharacter(40);
    m_Filler->StartFilling();
    // The destruction takes effect only after the current frame, which is why one step still comes
    // through and the other two quarters add nothing.
    engine::Destroy(m_Filler->GetSceneObject());
    Quarters(3);
    EXPECT_EQ(Only("set "), (Lines{"set 66.25"}));  // the frame of the request still steps
    EXPECT_EQ(engine::Tween::Count(), 0);

    // The first filler is gone, so a second one on the same asset is needed to test the other
    // side.
    auto* filler = engine::SceneObject::Create("Filler 2")->AddComponent<CharacterHealthFiller>();
    filler->m_Character = m_Asset;
    filler->StartFilling();
    // This removes the whole character, since the fighter sits on the same object. The running
    // fill must end without writing to it, which the empty error log confirms.
    engine::Destroy(m_Fighter->GetSceneObject());
    Quarters(3);
    EXPECT_FALSE(filler->Filling().IsActive());
    EXPECT_EQ(engine::Tween::Count(), 0);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace character_health_filler_test
