/*
 * Checks what engine::Instantiate copies, redirects and leaves alone when it duplicates an object
 * and its children. The fixture builds one template, Enemy with Body and Weapon below it, whose
 * Character refers to parts inside that tree and to things outside it. References into the copied
 * tree must lead to the copy's own parts, while outside references and delegates keep their
 * targets and transient fields start fresh. Character notes in its callbacks what it could see at
 * that moment, which shows that references are redirected before Awake runs. Further tests cover
 * placement, component originals, inactive parts, refused input and copies made during an Awake.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/transient.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Transform;

class StatsAsset : public engine::DataAsset {};

// A plain member such as m_Health is carried into a copy, while a Transient one starts over: hits
// is 3 in the template and 0 in the copy.
class Fighter : public engine::Behaviour {
  public:
    int m_Health = 10;
    engine::Transient<int> hits;  // run-time only
};

// A character template's root part: authored references into its own hierarchy and outside it.
class Character : public engine::Behaviour {
  public:
    Ref<Fighter> m_Fighter;
    Ref<SceneObject> m_Weapon;
    Ref<Transform> m_Hand;
    // Holds references by base type, one to another component and one to the Character itself, so
    // redirecting has to reach into containers and cope with a self-reference.
    std::vector<Ref<engine::Component>> m_Parts;
    Ref<StatsAsset> m_Stats;
    Ref<SceneObject> m_Outside;
    engine::Delegate<void()> m_Callback;
    int m_Level = 1;
    engine::Transient<std::vector<int>> cache;
    bool fighterInsideAtAwake = false;
    bool enabledBeforeReturn = false;

  protected:
    // A reference still leading into the template would have a different root than this object, so
    // the flag would stay false. It also stays false if Awake never ran, which the inactive test
    // relies on.
    void Awake() override {
        fighterInsideAtAwake =
            m_Fighter && m_Fighter->GetTransform()->Root() == GetTransform()->Root();
    }
    void OnEnable() override { enabledBeforeReturn = true; }
};

class Instantiating : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_Stats = engine::DataAsset::Create<StatsAsset>("Stats");
        m_Outside = SceneObject::Create("Outside");

        m_Template = SceneObject::CreateTemplate("Enemy");
        SceneObject* body = SceneObject::CreateTemplate("Body");
        // Passing false keeps the local pose as it is instead of preserving the world pose.
        body->GetTransform()->SetParent(m_Template->GetTransform(), false);
        body->GetTransform()->SetLocalPosition({0, 1, 0});
        SceneObject* weapon = SceneObject::CreateTemplate("Weapon");
        weapon->GetTransform()->SetParent(body->GetTransform(), false);
        m_TemplateFighter = body->AddComponent<Fighter>();
        // The values 25 here and 4 for m_Level differ from the defaults 10 and 1, so a copied
        // value can be told from a freshly constructed one.
        m_TemplateFighter->m_Health = 25;
        m_TemplateFighter->hits = 3;

        m_TemplateCharacter = m_Template->AddComponent<Character>();
        m_TemplateCharacter->m_Fighter = m_TemplateFighter;
        m_TemplateCharacter->m_Weapon = weapon;
        m_TemplateCharacter->m_Hand = weapon->GetTransform();
        m_TemplateCharacter->m_Parts = {m_TemplateFighter, m_TemplateCharacter};
        m_TemplateCharacter->m_Stats = m_Stats;
        m_TemplateCharacter->m_Outside = m_Outside;
        m_TemplateCharacter->m_Callback =
            engine::Bind<&Character::StopAllRoutines>(m_TemplateCharacter);
        m_TemplateCharacter->m_Level = 4;
        m_TemplateCharacter->cache->push_back(9);
    }

    StatsAsset* m_Stats = nullptr;
    SceneObject* m_Outside = nullptr;
    SceneObject* m_Template = nullptr;
    Fighter* m_TemplateFighter = nullptr;
    Character* m_TemplateCharacter = nullptr;
};

TEST_F(Instantiating, CopyPointsIntoItselfAndKeepsOutsideReferences) {
    SceneObject* copy = engine::Instantiate(m_Template);
    auto* character = copy->GetComponent<Character>();
    // These are ASSERTs because the lines below dereference the pointers.
    ASSERT_NE(character, nullptr);
    ASSERT_NE(character, m_TemplateCharacter);
    auto* fighter = copy->GetComponentInChildren<Fighter>();
    ASSERT_NE(fighter, nullptr);

    EXPECT_EQ(character->m_Fighter.Get(), fighter);
    // Weapon is Body's only child and the fighter sits on Body, so child 0 of the fighter's
    // transform is the copy's weapon.
    EXPECT_EQ(character->m_Weapon.Get(), fighter->GetTransform()->GetChild(0)->GetSceneObject());
    EXPECT_EQ(character->m_Hand.Get(), fighter->GetTransform()->GetChild(0));
    ASSERT_EQ(character->m_Parts.size(), 2u);
    EXPECT_EQ(character->m_Parts[0].Get(), fighter);
    EXPECT_EQ(character->m_Parts[1].Get(), character);
    EXPECT_EQ(character->m_Stats.Get(), m_Stats);
    EXPECT_EQ(character->m_Outside.Get(), m_Outside);
    // Authored values copied, run-time state fresh.
    EXPECT_EQ(character->m_Level, 4);
    EXPECT_EQ(fighter->m_Health, 25);
    EXPECT_EQ(*fighter->hits, 0);
    EXPECT_TRUE(character->cache->empty());
    // The template is untouched.
    EXPECT_EQ(m_TemplateCharacter->m_Fighter.Get(), m_TemplateFighter);
    EXPECT_EQ(*m_TemplateFighter->hits, 3);
    EXPECT_EQ(m_TemplateCharacter->cache->size(), 1u);
}

TEST_F(Instantiating, DelegatesKeepTheirTarget) {
    // A delegate's call target is a plain pointer; pointing only its liveness handle at the copy
    // would call the template through the copy's lifetime.
    auto* character = engine::Instantiate(m_Template)->GetComponent<Character>();
    EXPECT_EQ(character->m_Callback.TargetObject(), m_TemplateCharacter);
    EXPECT_EQ(character->m_Callback, m_TemplateCharacter->m_Callback);
}

TEST_F(Instantiating, CreationAndEnableRunBeforeInstantiateReturnsWithReferencesRemapped) {
    auto* character = engine::Instantiate(m_Template)->GetComponent<Character>();
    EXPECT_TRUE(character->fighterInsideAtAwake);
    EXPECT_TRUE(character->enabledBeforeReturn);
    // The template's own Character never got OnEnable, so the flags seen above were set by the
    // copy's callbacks and not copied over.
    EXPECT_FALSE(m_TemplateCharacter->enabledBeforeReturn);
    EXPECT_FALSE(m_Template->ActiveInHierarchy());
    EXPECT_TRUE(m_Template->IsTemplate());
}

TEST_F(Instantiating, CopyIsNamedAndPlacedAsAsked) {
    m_Template->GetTransform()->SetPosition({5, 0, 0});
    SceneObject* plain = engine::Instantiate(m_Template);
    EXPECT_EQ(plain->Name(), "Enemy(Clone)");
    EXPECT_EQ(plain->GetTransform()->GetChild(0)->GetSceneObject()->Name(), "Body");
    EXPECT_EQ(plain->GetTransform()->Position(), glm::vec3(5, 0, 0));
    EXPECT_EQ(plain->GetScene(), engine::SceneManager::GetActiveScene());
    EXPECT_EQ(plain->GetTransform()->Parent(), nullptr);

    SceneObject* parent = SceneObject::Create("Spawn");
    parent->GetTransform()->SetPosition({0, 0, 10});
    const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    // The position given is a world position even with a parent. The parent stands at z = 10, so
    // world z = 3 becomes local z = 3 - 10 = -7.
    SceneObject* placed =
        engine::Instantiate(m_Template, glm::vec3(1, 2, 3), turn, parent->GetTransform());
    EXPECT_EQ(placed->GetTransform()->Parent(), parent->GetTransform());
    EXPECT_NEAR(glm::distance(placed->GetTransform()->Position(), glm::vec3(1, 2, 3)), 0, 1e-5);
    EXPECT_NEAR(glm::distance(placed->GetTransform()->LocalPosition(), glm::vec3(1, 2, -7)), 0,
                1e-5);

    // With a parent alone, the template's (5, 0, 0) is taken as the local position. With true as
    // the third argument it is kept as the world position instead.
    SceneObject* local = engine::Instantiate(m_Template, parent->GetTransform());
    EXPECT_EQ(local->GetTransform()->LocalPosition(), glm::vec3(5, 0, 0));
    SceneObject* world = engine::Instantiate(m_Template, parent->GetTransform(), true);
    EXPECT_NEAR(glm::distance(world->GetTransform()->Position(), glm::vec3(5, 0, 0)), 0, 1e-5);
}

TEST_F(Instantiating, ComponentOriginalYieldsTheCopysComponent) {
    // Body is copied along with Weapon below it, but not Enemy above it, hence one child and no
    // Character among the parents.
    Fighter* fighter = engine::Instantiate(m_TemplateFighter);
    ASSERT_NE(fighter, nullptr);
    EXPECT_NE(fighter, m_TemplateFighter);
    // Only the fighter's own object (and its children) is copied.
    EXPECT_EQ(fighter->GetSceneObject()->Name(), "Body(Clone)");
    EXPECT_EQ(fighter->GetTransform()->ChildCount(), 1);
    EXPECT_EQ(fighter->GetComponentInParent<Character>(), nullptr);
}

TEST_F(Instantiating, InactiveOrDisabledPartsStayThatWay) {
    // The two switches are separate: the object is inactive and the component is disabled.
    // Activating the copy therefore runs Awake, but OnEnable still waits for the component to be
    // enabled.
    m_Template->SetActive(false);
    m_TemplateCharacter->SetEnabled(false);
    SceneObject* copy = engine::Instantiate(m_Template);
    auto* character = copy->GetComponent<Character>();
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_FALSE(character->Enabled());
    EXPECT_FALSE(character->fighterInsideAtAwake);  // no Awake yet
    copy->SetActive(true);
    EXPECT_TRUE(character->fighterInsideAtAwake);
    EXPECT_FALSE(character->enabledBeforeReturn);
}

TEST_F(Instantiating, LiveObjectsCopyToo) {
    SceneObject* live = engine::Instantiate(m_Template);
    SceneObject* second = engine::Instantiate(live);
    auto* character = second->GetComponent<Character>();
    EXPECT_EQ(second->Name(), "Enemy(Clone)(Clone)");
    // The original here is itself a copy, and the reference must lead into the second object, not
    // back to the first.
    EXPECT_EQ(character->m_Fighter.Get(), second->GetComponentInChildren<Fighter>());
}

TEST_F(Instantiating, RefusesNullAndNonCopyableComponents) {
    // The cast gives the null pointer a type, so that the overload for objects is chosen.
    EXPECT_THROW(engine::Instantiate(static_cast<SceneObject*>(nullptr)),
                 engine::ArgumentException);

    // The unique_ptr member removes the implicit copy constructor. Such a component can still be
    // added, and the refusal comes only when a copy is asked for.
    struct Unique : engine::Behaviour {
        std::unique_ptr<int> owned;
    };
    SceneObject* holder = SceneObject::CreateTemplate("Holder");
    holder->AddComponent<Unique>();
    // Counted before the attempt, so that a half-built copy left behind in the scene would show as
    // an extra root.
    const int roots = engine::SceneManager::GetActiveScene().RootCount();
    EXPECT_THROW(engine::Instantiate(holder), engine::InvalidOperationException);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().RootCount(), roots);
}

// A hand-written copy constructor that assigns its handles in the body.
class Assigning : public engine::Behaviour {
  public:
    // Declaring a copy constructor suppresses the implicit default one, which AddComponent needs
    // here as it passes no arguments.
    Assigning() = default;
    Assigning(const Assigning& other) : engine::Behaviour(other) {
        // Both handles are first default-constructed and then assigned, one from a Ref and one
        // from a raw pointer. Redirecting has to catch either route, not just copy-constructed
        // handles.
        m_Target = other.m_Target;
        m_Raw = other.m_Raw.Get();
    }
    Ref<Fighter> m_Target;
    Ref<Fighter> m_Raw;
};

TEST_F(Instantiating, HandlesAssignedInACopyConstructorAreRemappedToo) {
    auto* assigning = m_Template->AddComponent<Assigning>();
    assigning->m_Target = m_TemplateFighter;
    assigning->m_Raw = m_TemplateFighter;
    SceneObject* copy = engine::Instantiate(m_Template);
    auto* fighter = copy->GetComponentInChildren<Fighter>();
    EXPECT_EQ(copy->GetComponent<Assigning>()->m_Target.Get(), fighter);
    EXPECT_EQ(copy->GetComponent<Assigning>()->m_Raw.Get(), fighter);
}

TEST_F(Instantiating, CopyMadeInsideAnAwakeIsCompleteBeforeItReturns) {
    struct SpawnerOnAwake : engine::Behaviour {
        Ref<SceneObject> m_Template;
        Character* made = nullptr;
        void Awake() override {
            made = engine::Instantiate(m_Template.Get())->GetComponent<Character>();
        }
    };
    SceneObject* host = SceneObject::Create("Host");
    // Awake reads m_Template, so the host stays inactive until that field is set. Activating it
    // then runs Awake.
    host->SetActive(false);
    host->AddComponent<SpawnerOnAwake>()->m_Template = m_Template;
    host->SetActive(true);
    Character* made = host->GetComponent<SpawnerOnAwake>()->made;
    ASSERT_NE(made, nullptr);
    // The inner copy's references were already redirected and its Awake had run, although it was
    // made in the middle of another object's Awake.
    EXPECT_TRUE(made->fighterInsideAtAwake);
}

}  // namespace
}  // namespace engine_test
