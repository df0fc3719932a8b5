/*
 * Drives the effects part of a character inside a stepped scene and checks what it leaves on the
 * health bar, damage text, body materials, trails and log. MakeHero wires the real part to fake
 * movement and animation and to a fighter, and the first frame after it lets the part start and
 * reset itself, so the tests set up their special references before that frame. Hits then arrive
 * either through the character, passing the fighter on the way, or straight at the part. The flash
 * lives in the engine's shared tween list, which the tests count to see when it has ended.
 */
#include "game/characters/effects/character_vfx.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/animation/tween.h"
#include "engine/math/maths.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui_elements.h"
#include "tests/game/characters/character_test_support.h"

namespace character_vfx_test {

using namespace character_test;
using engine::Color;
using engine::SceneObject;
using Kelm::Quillmarch::UI::ColorRange;
using Kelm::Quillmarch::UI::CustomeSlider;

// An animation asset that does nothing. The trail tests make two assets of this one type and
// expect different sets to react, so a set is matched by the asset itself and not by its class.
class Swing : public BaseCharacterAnimation {
  public:
    float Duration() const override { return 1; }
    bool IsLoop() const override { return false; }
    void Initialize() override {}
    void Play(engine::Animator*) override {}
};

// Three frames make 0.15 s, half of the 0.3 s flash, so the peak and the end of the flash fall
// exactly on a frame.
constexpr float kFrame = 0.05f;

class VfxTest : public CharacterTest {
  protected:
    // A character with the real effects part: a canvas with the bar (slider and fill image) and
    // the damage text, a body with two materials, an attack trail and a warning effect.
    Character* MakeHero() {
        SceneObject* object = SceneObject::Create("Hero");
        // The object stays inactive while it is put together, so the parts come to life with their
        // references already filled in. Activated earlier, they would start from null fields.
        object->SetActive(false);
        auto* character = object->AddComponent<Character>();
        m_Fighter = object->AddComponent<NotedFighter>();
        m_Movement = object->AddComponent<FakeMovement>();
        m_Animation = object->AddComponent<FakeAnimation>();
        m_Effects = object->AddComponent<CharacterVFX>();
        character->m_Fighter = m_Fighter;
        character->m_Movement = m_Movement;
        character->m_CharacterAnimationController = m_Animation;
        character->m_Vfx = m_Effects;

        m_Canvas = Child("Canvas", object)->AddComponent<engine::Canvas>();
        m_Canvas->SetRenderMode(engine::RenderMode::WorldSpace);  // a bar over the character
        SceneObject* bar = Child("Bar", m_Canvas->GetSceneObject());
        m_Slider = bar->AddComponent<engine::Slider>();
        m_Bar = bar->AddComponent<CustomeSlider>();
        m_Bar->m_TargetSlider = m_Slider;
        m_Fill = Child("Fill", bar)->AddComponent<engine::Image>();
        m_Text = Child("Damage", m_Canvas->GetSceneObject())->AddComponent<engine::Text>();
        // Hidden at first, so a test that finds the text active knows that a hit switched it on.
        m_Text->GetSceneObject()->SetActive(false);

        m_Body = Child("Body", object)->AddComponent<engine::MeshRenderer>();
        m_Skin = engine::MakeRc<engine::Material>("Skin");
        m_Armour = engine::MakeRc<engine::Material>("Armour");
        // Two slots, so that a flash written to just the first material of the body is noticed.
        m_Body->SetSharedMaterials({m_Skin, m_Armour});
        m_Trail = Child("Trail", object)->AddComponent<engine::TrailRenderer>();
        m_Trail->GetSceneObject()->SetActive(false);
        m_Warning = Child("Warning", object);
        m_Warning->SetActive(false);

        m_Effects->m_Canvas = m_Canvas;
        m_Effects->m_HealthBar = m_Bar;
        m_Effects->m_DamageText = m_Text;
        m_Effects->m_Renderer = m_Body;
        m_Effects->m_AttackTrail = m_Trail;
        m_Effects->m_WarningEffect = m_Warning;
        // Any value but 0.3 would do to show that the reset ran: left at 1, the rise would take
        // 0.5 s, ten frames in place of three.
        m_Effects->m_DamageEffectDuration = 1;  // the reset on start makes it 0.3
        object->SetActive(true);
        return character;
    }
    static SceneObject* Child(const char* name, SceneObject* parent) {
        SceneObject* child = SceneObject::Create(name);
        child->GetTransform()->SetParent(parent->GetTransform(), false);
        return child;
    }
    // The flash value on the body's own materials (NaN before any was written).
    float Lerp() const {
        const auto& materials = m_Effects->m_DefultMaterials.Get();
        // The size is checked before the first index, so a part that has not yet taken its
        // materials gives NaN and not an out-of-range read. NaN also fails a comparison with 0, so
        // a flash that was not written cannot pass for one that has faded.
        if (materials.size() != 2 || !materials[0]->HasFloat(CharacterVFX::kRimLightLerp))
            return std::numeric_limits<float>::quiet_NaN();
        float first = materials[0]->GetFloat(CharacterVFX::kRimLightLerp);
        // Both slots must carry the same value at every reading; a difference fails the calling
        // test but lets it go on.
        EXPECT_EQ(first, materials[1]->GetFloat(CharacterVFX::kRimLightLerp));
        return first;
    }
    // Counts entries at error level alone. A scene without a main camera logs a warning, and most
    // tests here have no camera, so counting all entries would fail them.
    int Errors() const {
        int count = 0;
        for (const auto& entry : m_Log.Entries())
            count += entry.level == engine::LogLevel::Error;
        return count;
    }

    CharacterVFX* m_Effects = nullptr;
    engine::Canvas* m_Canvas = nullptr;
    engine::Slider* m_Slider = nullptr;
    CustomeSlider* m_Bar = nullptr;
    engine::Image* m_Fill = nullptr;
    engine::Text* m_Text = nullptr;
    engine::MeshRenderer* m_Body = nullptr;
    engine::Rc<engine::Material> m_Skin;
    engine::Rc<engine::Material> m_Armour;
    engine::TrailRenderer* m_Trail = nullptr;
    SceneObject* m_Warning = nullptr;
};

TEST_F(VfxTest, TheFlashRisesToOneInHalfTheResetDurationAndFallsBackInTheOtherHalf) {
    Character* hero = MakeHero();
    Frames(1, kFrame);
    EXPECT_EQ(m_Effects->m_DamageEffectDuration, 0.3f);
    ASSERT_EQ(m_Effects->m_DefultMaterials->size(), 2u);
    EXPECT_NE(m_Effects->m_DefultMaterials.Get()[0], m_Skin);  // the body's own instances

    // The maximum health is 100 here, so a hit of 5 leaves the hero alive and the flash is allowed
    // to start.
    hero->GetDamage(5);
    EXPECT_TRUE(std::isnan(Lerp()));  // nothing before the tween's first step
    // Out-quad steps at thirds of 0.15 s: 5/9, 8/9, 1; then down by the same steps.
    const float expected[] = {5.0f / 9, 8.0f / 9, 1, 4.0f / 9, 1.0f / 9, 0, 0};
    // Out-quad at progress t is 1 - (1 - t)^2: 1/3 gives 5/9 and 2/3 gives 8/9. The fall takes the
    // same steps away from 1, giving 4/9 and 1/9. The seventh frame lies after the end and shows
    // that the value rests at 0.
    for (float value : expected) {
        Frames(1, kFrame);
        EXPECT_NEAR(Lerp(), value, 1e-5f);
    }
    EXPECT_EQ(engine::Tween::Count(), 0);
    EXPECT_FALSE(m_Skin->HasFloat(CharacterVFX::kRimLightLerp));  // shared materials untouched
    EXPECT_EQ(Errors(), 0);
}

// A second hit adds a tween and does not replace the running one. The second starts one frame
// later and needs six frames, so eight are enough for both; it also finishes last, and its final
// write leaves the shared value at 0.
TEST_F(VfxTest, HitsInQuickSuccessionFlashSideBySide) {
    Character* hero = MakeHero();
    Frames(1, kFrame);
    hero->GetDamage(5);
    Frames(1, kFrame);
    hero->GetDamage(5);
    EXPECT_EQ(engine::Tween::Count(), 2);
    Frames(8, kFrame);
    EXPECT_EQ(engine::Tween::Count(), 0);
    EXPECT_EQ(Lerp(), 0);
}

// The fraction is cut off, not rounded, and the result is then raised to 1: 7.9 gives 7, 0.4 gives
// 0 and so 1, -3.5 gives -3 and so 1. The value 3e9 is exact in a float but above 2147483647, so
// the conversion must go through something wider than a 32-bit int.
TEST_F(VfxTest, TheDamageNumberIsTheHitTruncatedTowardZeroAndAtLeastOne) {
    struct Case {
        float damage;
        const char* text;
    };
    const Case cases[] = {{0.4f, "1"}, {7.9f, "7"},  {12, "12"},
                          {0, "1"},    {-3.5f, "1"}, {3e9f, "3000000000"}};
    MakeHero();
    Frames(1, kFrame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        // Text and visibility are put back before each case. Otherwise -3.5 would pass on the "1"
        // left behind by the case of 0.
        m_Text->SetText("");
        m_Text->GetSceneObject()->SetActive(false);
        m_Effects->EnableGetDamageEffect(c.damage, 50);
        EXPECT_EQ(m_Text->GetText(), c.text);
        EXPECT_TRUE(m_Text->GetSceneObject()->ActiveSelf());
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(VfxTest, AHitThroughTheCharacterShowsItsNumberAndAKillingHitShowsNothing) {
    Character* hero = MakeHero();
    Frames(1, kFrame);
    hero->GetDamage(7.9f);
    EXPECT_EQ(m_Text->GetText(), "7");
    // Lets the first flash, six frames long, run out, so the tween count checked further down
    // speaks for the killing hit alone.
    Frames(8, kFrame);
    m_Text->SetText("");
    m_Text->GetSceneObject()->SetActive(false);

    hero->GetDamage(500);
    EXPECT_EQ(m_Text->GetText(), "");
    EXPECT_FALSE(m_Text->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(engine::Tween::Count(), 0);                 // no flash
    EXPECT_FALSE(m_Bar->GetSceneObject()->ActiveSelf());  // the death hides the bar
}

// Converting NaN or an infinity to an integer is undefined in C++, so such damage has to be turned
// away before the number is made. The whole effect is dropped, flash included, and one error is
// logged per call.
TEST_F(VfxTest, NonFiniteDamageShowsNothingAndIsReported) {
    MakeHero();
    Frames(1, kFrame);
    for (float damage :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(damage);
        // Cleared for each value, so that the count of 1 belongs to this call and does not add up
        // over the loop.
        m_Log.Clear();
        m_Effects->EnableGetDamageEffect(damage, 50);
        EXPECT_EQ(Errors(), 1);
        EXPECT_EQ(m_Text->GetText(), "");
        EXPECT_EQ(engine::Tween::Count(), 0);
    }
}

TEST_F(VfxTest, TheBarShowsTheRatioAndTheLaterOfOverlappingBandsWins) {
    MakeHero();
    // Set before the first frame, because the reset in that frame already writes a ratio of 1 and
    // colours the bar.
    m_Effects->m_DamageColor = {ColorRange{m_Fill, 0, 0.3f, Color::Red()},
                                ColorRange{m_Fill, 0.3f, 1, Color::Green()}};
    Frames(1, kFrame);  // the reset writes full health: green
    EXPECT_EQ(m_Slider->Value(), 1);
    EXPECT_EQ(m_Fill->GetColor(), Color::Green());

    struct Step {
        float ratio;
        Color color;
    };
    // Both ends of a band belong to it, and the bands are applied in list order, so at 0.3 green
    // overwrites red. The step to 0.2 brings red back, which gives the two steps after it a known
    // colour to leave unchanged.
    const Step steps[] = {
        {0.1f, Color::Red()},
        {0.3f, Color::Green()},  // in both bands: the later one
        {0.2f, Color::Red()},
        {-0.1f, Color::Red()},  // outside every band: unchanged
        {std::numeric_limits<float>::quiet_NaN(), Color::Red()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ratio);
        m_Effects->UpdateHealthBar(step.ratio);
        EXPECT_EQ(m_Fill->GetColor(), step.color);
        // NaN is unequal even to itself, so the slider cannot be compared for that step. For -0.1
        // the slider does take the value, although no band matches and the colour stays.
        if (!std::isnan(step.ratio)) {
            EXPECT_EQ(m_Slider->Value(), step.ratio);
        }
    }

    // The last colour was red, and 30 of 100 lands on the edge shared by both bands, so green
    // shows that the change of health reached the part and that the later band won again.
    m_Fighter->SetHealth(30);  // the character passes health over maximum
    EXPECT_FLOAT_EQ(m_Slider->Value(), 0.3f);
    EXPECT_EQ(m_Fill->GetColor(), Color::Green());

    m_Effects->EnableHealthBar(false);
    EXPECT_FALSE(m_Bar->GetSceneObject()->ActiveSelf());
    m_Effects->EnableHealthBar(true);
    EXPECT_TRUE(m_Bar->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(Errors(), 0);
}

TEST_F(VfxTest, TheCanvasLooksAlongTheMainCameraWhileTheOwnerLives) {
    Character* hero = MakeHero();
    // With the hero turned by 70 degrees, a canvas that merely kept its local rotation would not
    // match the camera; the part has to set the rotation in world space.
    hero->GetTransform()->SetRotation(engine::Euler(0, 70, 0));
    Frames(1, kFrame);
    EXPECT_EQ(m_Log.Entries().size(), 1u);  // no main camera yet: one warning, however many frames
    Frames(2, kFrame);
    ASSERT_EQ(m_Log.Entries().size(), 1u);
    EXPECT_EQ(m_Log.Entries()[0].level, engine::LogLevel::Warning);

    // The camera appears after the part has started and is picked up on the next frame, so the
    // part must go on looking for one after its warning.
    auto* camera = SceneObject::Create("Camera")->AddComponent<engine::Camera>();
    camera->m_IsMainCamera = true;
    camera->GetTransform()->SetRotation(engine::Euler(30, 45, 0));
    Frames(1, kFrame);
    // The canvas takes the camera's own forward direction rather than turning to the camera's
    // position, with the world's up axis as its up.
    glm::quat facing = engine::LookRotation(camera->GetTransform()->Forward(), engine::Axis::kUp);
    EXPECT_TRUE(engine::Approximately(m_Canvas->GetTransform()->Rotation(), facing));

    // After the death the camera turns but the canvas keeps its last rotation, so the expected
    // value is still the facing from before.
    m_Fighter->Die();
    camera->GetTransform()->SetRotation(engine::Euler(10, 200, 0));
    Frames(1, kFrame);
    EXPECT_TRUE(engine::Approximately(m_Canvas->GetTransform()->Rotation(), facing));
}

// Adds two trail sets to the hero: objects 0 and 1 belong to one animation and may be forced off,
// object 2 belongs to the other and ignores forcing. All three start inactive, so a test begins
// from "000".
class TrailTest : public VfxTest {
  protected:
    void SetUp() override {
        VfxTest::SetUp();
        m_Swing = engine::DataAsset::Create<Swing>("Swing");
        m_Spin = engine::DataAsset::Create<Swing>("Spin");
        // The loop variable is a reference to the pointer, so each new object is stored in the
        // array; a plain copy would leave the entries null.
        for (auto*& object : m_Objects) {
            object = SceneObject::Create("Trail object");
            object->SetActive(false);
        }
        m_Hero = MakeHero();
        EnableTrail swing;
        swing.m_Animation = m_Swing;
        swing.m_Objects = {m_Objects[0], m_Objects[1]};
        EnableTrail spin;
        spin.m_Animation = m_Spin;
        spin.m_IgnoreForceDisabling = true;
        spin.m_Objects = {m_Objects[2]};
        m_Effects->m_Trials = {swing, spin};
        Frames(1, kFrame);
    }
    // One digit per object in array order, so "110" means that the first set is on and the second
    // off, and a failed check shows the whole state at once.
    std::string Active() const {
        std::string out;
        for (SceneObject* object : m_Objects)
            out += object->ActiveSelf() ? '1' : '0';
        return out;
    }
    // Announces a walk through the movement part and does not touch the effects, so any change in
    // the trails comes from their listening to it.
    void StartWalking() { m_Movement->StartMoving(nullptr, {1, 0, 0}, 0.2f); }

    Swing* m_Swing = nullptr;
    Swing* m_Spin = nullptr;
    SceneObject* m_Objects[3] = {};
    Character* m_Hero = nullptr;
};

TEST_F(TrailTest, AnimationsSwitchOnlyTheirOwnSets) {
    m_Effects->EnableTrials(m_Swing);
    EXPECT_EQ(Active(), "110");
    m_Effects->EnableTrials(m_Spin);
    EXPECT_EQ(Active(), "111");
    m_Effects->DisableTrials(m_Swing);
    EXPECT_EQ(Active(), "001");
    m_Effects->EnableTrials(nullptr);  // matches no set
    EXPECT_EQ(Active(), "001");
}

TEST_F(TrailTest, StartingAWalkSwitchesOffTheSetsThatDoNotIgnoreForcing) {
    m_Effects->EnableTrials(m_Swing);
    m_Effects->EnableTrials(m_Spin);
    StartWalking();
    EXPECT_EQ(Active(), "001");

    // Disabled, the part no longer listens; enabled again, it does.
    m_Effects->SetEnabled(false);
    // A direct call still works on the disabled part, which gives "111". The walk that follows
    // changes nothing, because just the listening stops.
    m_Effects->EnableTrials(m_Swing);
    StartWalking();
    EXPECT_EQ(Active(), "111");
    m_Effects->SetEnabled(true);
    StartWalking();
    EXPECT_EQ(Active(), "001");
}

TEST_F(VfxTest, AttackTrailAndWarningAreSwitchedWhenSetAndSkippedWhenNot) {
    MakeHero();
    Frames(1, kFrame);
    m_Effects->EnableAttackEffect();
    EXPECT_TRUE(m_Trail->GetSceneObject()->ActiveSelf());
    m_Effects->DisableAttackEffect();
    EXPECT_FALSE(m_Trail->GetSceneObject()->ActiveSelf());
    m_Effects->EnableWarningEffct();
    EXPECT_TRUE(m_Warning->ActiveSelf());

    // Both references are optional: without them the calls do nothing and log nothing, unlike a
    // missing health bar on a part that has other references.
    m_Effects->m_AttackTrail = nullptr;
    m_Effects->m_WarningEffect = nullptr;
    m_Effects->EnableAttackEffect();
    m_Effects->DisableAttackEffect();
    m_Effects->EnableWarningEffct();
    EXPECT_EQ(Errors(), 0);
}

// The reset, the ratio and the switch all need the missing bar, three uses in all, yet one error
// is logged. A part without any reference counts as deliberately bare and stays silent through
// start, damage and switching.
TEST_F(VfxTest, AMissingReferenceIsReportedOnceAndAPartWithNoneIsQuiet) {
    MakeHero();
    m_Effects->m_HealthBar = nullptr;
    Frames(1, kFrame);  // the reset writes the health
    m_Effects->UpdateHealthBar(0.5f);
    m_Effects->EnableHealthBar(false);
    ASSERT_EQ(Errors(), 1);
    EXPECT_NE(m_Log.Entries()[0].message.find("the health bar is not assigned"), std::string::npos);

    m_Log.Clear();
    SceneObject* object = SceneObject::Create("Stand-in");
    object->SetActive(false);
    auto* character = object->AddComponent<Character>();
    character->m_Fighter = object->AddComponent<CharacterFighter>();
    character->m_Movement = object->AddComponent<FakeMovement>();
    character->m_CharacterAnimationController = object->AddComponent<FakeAnimation>();
    auto* bare = object->AddComponent<CharacterVFX>();
    character->m_Vfx = bare;
    object->SetActive(true);
    Frames(2, kFrame);
    character->GetDamage(10);
    bare->EnableHealthBar(false);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(VfxTest, ACopiedCharacterFlashesItsOwnBody) {
    Character* hero = MakeHero();
    // Switched off before its first frame, so the original has not started when it is copied and
    // its material list is still empty at the end.
    hero->GetSceneObject()->SetActive(false);
    SceneObject* copy = engine::Instantiate(hero->GetSceneObject());
    copy->SetActive(true);
    auto* effects = copy->GetComponent<CharacterVFX>();
    ASSERT_NE(effects, nullptr);
    // References that point inside the copied hierarchy must lead to the copy's own objects.
    // Otherwise a hit on the copy would light up the original's body.
    EXPECT_NE(effects->m_Renderer.Get(), m_Body);
    EXPECT_TRUE(effects->m_Renderer->GetTransform()->IsChildOf(copy->GetTransform()));
    Frames(1, kFrame);
    copy->GetComponent<Character>()->GetDamage(5);
    // Three frames are half of the 0.3 s flash, the moment at which the value is exactly 1.
    Frames(3, kFrame);
    EXPECT_EQ(effects->m_DefultMaterials.Get()[0]->GetFloat(CharacterVFX::kRimLightLerp), 1);
    EXPECT_TRUE(m_Effects->m_DefultMaterials->empty());  // the original never started
}

TEST_F(VfxTest, PublishesNoEventsAndItsFiveActionsInOrder) {
    MakeHero();
    std::vector<Kelm::Framework::GenericEventSystem::BaseEvent*> events;
    m_Effects->AddEvents(Kelm::Framework::GenericEventSystem::EventList(events));
    EXPECT_TRUE(events.empty());
    // Names and argument types are two lists matched by position, so adding, removing or moving an
    // action means changing both. The warning and health bar calls are not among the published
    // actions.
    auto actions = foundation_test::PublishedActions(*m_Effects);
    EXPECT_EQ(foundation_test::ActionNames(actions),
              (Lines{"EnableGetDamageEffect", "EnableAttackEffect", "DisableAttackEffect",
                     "EnableTrials", "DisableTrials"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(actions),
              (Lines{"float, float", "", "", "BaseCharacterAnimation", "BaseCharacterAnimation"}));
}

}  // namespace character_vfx_test
