// The boss health bar: it follows the linked fighter's health as a share of its maximum, starts
// without a live boss without failing, and lets go of the fighter it followed.
#include "game/ui/in_level/character_asset_health_bar.h"

#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "tests/game/characters/character_test_support.h"

namespace character_asset_health_bar_test {
namespace {

using Kelm::Quillmarch::CharacterControlling::CharacterAsset;
using Kelm::Quillmarch::CharacterControlling::CharacterLink;
using Kelm::Quillmarch::UI::InLevel::CharacterAssetHealthBar;

class HealthBarTest : public character_test::CharacterTest {
  protected:
    void SetUp() override {
        CharacterTest::SetUp();
        m_Link = engine::DataAsset::Create<CharacterAsset>("BossCharacter");
    }
    void LinkBoss() {
        m_Boss = MakeCharacter("Boss");
        m_Fighter->SetMaxHealth(200);
        engine::SceneObject* object = m_Boss->GetSceneObject();
        object->SetActive(false);
        auto* link = object->AddComponent<CharacterLink>();
        link->m_Character = m_Boss;
        link->m_CharacterAsset = m_Link;
        object->SetActive(true);
        Frames(1);
    }
    CharacterAssetHealthBar* MakeBar() {
        engine::SceneObject* object = engine::SceneObject::Create("BossBar");
        object->SetActive(false);
        m_Slider = object->AddComponent<engine::Slider>();
        auto* bar = object->AddComponent<CharacterAssetHealthBar>();
        bar->m_Character = m_Link;
        bar->m_HealthBar = m_Slider;
        object->SetActive(true);
        Frames(1);
        return bar;
    }

    CharacterAsset* m_Link = nullptr;
    Kelm::Quillmarch::CharacterControlling::Character* m_Boss = nullptr;
    engine::Slider* m_Slider = nullptr;
};

TEST_F(HealthBarTest, FollowsTheLinkedFightersHealthShare) {
    LinkBoss();
    CharacterAssetHealthBar* bar = MakeBar();
    ASSERT_EQ(bar->Followed(), m_Fighter);
    m_Fighter->SetHealth(150);
    EXPECT_FLOAT_EQ(m_Slider->Value(), 0.75f);
    m_Fighter->GetDamage(100);
    EXPECT_FLOAT_EQ(m_Slider->Value(), m_Fighter->Health() / 200.0f);
}

// Mended: without a live boss at start the bar reports it and follows nothing, instead of
// failing on the absent character.
TEST_F(HealthBarTest, StartWithoutALiveBossIsReportedAndHarmless) {
    CharacterAssetHealthBar* bar = MakeBar();
    EXPECT_EQ(bar->Followed(), nullptr);
    bool warned = false;
    for (const auto& entry : m_Log.Entries())
        warned |= entry.level == engine::LogLevel::Warning &&
                  entry.message.find("CharacterAssetHealthBar") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_TRUE(Errors().empty());
    LinkBoss();  // a boss linked later is not followed by this bar
    m_Fighter->SetHealth(20);
    EXPECT_EQ(m_Slider->Value(), 0.0f);
    engine::Destroy(bar->GetSceneObject());
    Frames(1);
}

TEST_F(HealthBarTest, DestroyingTheBarOrTheBossFirstLeavesNoListener) {
    LinkBoss();
    CharacterAssetHealthBar* bar = MakeBar();
    const size_t listening = m_Fighter->m_OnSetHealth.ListenerCount();
    engine::Destroy(bar->GetSceneObject());
    Frames(1);
    EXPECT_EQ(m_Fighter->m_OnSetHealth.ListenerCount(), listening - 1);
    m_Fighter->SetHealth(10);  // no bar to call

    bar = MakeBar();
    engine::Destroy(m_Boss->GetSceneObject());
    Frames(1);
    engine::Destroy(bar->GetSceneObject());
    Frames(1);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace character_asset_health_bar_test
