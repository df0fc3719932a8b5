/*
 * Checks how poses, sibling order, component lookups and activation behave across a tree of
 * objects. The tests build small trees in the active scene and read them back through Transform,
 * SceneObject and Component calls. A recurring point is the difference between an object's own
 * state and what it gets from its parents, both for poses and for activation. Templates appear as
 * the exception: they belong to no live scene, so searches pass over them and they get no
 * callbacks.
 */
#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

using engine::SceneObject;
using engine::Transform;

// An absolute tolerance. Floats near 12, the largest coordinate used here, are about 1e-6 apart,
// so this leaves room for several rounding steps.
constexpr float kEps = 1e-5f;

// Compares by distance, not per axis. A NaN in the result also fails, since no comparison with NaN
// is true.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_LT(glm::distance(actual, expected), kEps)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

class SceneObjects : public EngineTest {};

// Special derives from Part, so a lookup for Part finds either type, while a lookup for Special
// does not accept a plain Part.
struct Part : engine::Behaviour {};
struct Special : Part {};

TEST_F(SceneObjects, ChildPoseComposesWithItsParents) {
    Transform* parent = SceneObject::Create("P")->GetTransform();
    parent->SetPosition({10, 0, 0});
    parent->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    parent->SetLocalScale({2, 2, 2});
    Transform* child = SceneObject::Create("C")->GetTransform();
    child->SetParent(parent, false);
    child->SetLocalPosition({0, 0, 1});

    // +z under a 90° turn about y is +x; doubled by the parent's scale.
    ExpectNear(child->Position(), {12, 0, 0});
    ExpectNear(child->Forward(), {1, 0, 0});
    ExpectNear(child->LossyScale(), {2, 2, 2});
    ExpectNear(parent->InverseTransformPoint(child->Position()), {0, 0, 1});

    // The new point is 4 above the parent. The turn about y leaves that offset alone and the scale
    // of 2 halves it, giving a local y of 2.
    child->SetPosition({10, 4, 0});
    ExpectNear(child->LocalPosition(), {0, 2, 0});
}

TEST_F(SceneObjects, ReparentingKeepsTheWorldOrTheLocalPose) {
    Transform* parent = SceneObject::Create("P")->GetTransform();
    parent->SetPosition({0, 5, 0});
    parent->SetLocalScale({2, 2, 2});
    Transform* kept = SceneObject::Create("Kept")->GetTransform();
    kept->SetPosition({1, 1, 1});
    // By default the world pose is kept, so the local values change: a world scale of 1 under a
    // parent scale of 2 becomes 0.5.
    kept->SetParent(parent);
    ExpectNear(kept->Position(), {1, 1, 1});
    ExpectNear(kept->LocalScale(), {0.5f, 0.5f, 0.5f});

    Transform* local = SceneObject::Create("Local")->GetTransform();
    local->SetPosition({1, 1, 1});
    // With false the local numbers stay and the world pose moves: 1 * 2 = 2 on x and z, and 1 * 2
    // + 5 = 7 on y.
    local->SetParent(parent, false);
    ExpectNear(local->LocalPosition(), {1, 1, 1});
    ExpectNear(local->Position(), {2, 7, 2});

    // A null parent turns the object back into a root of the scene, again with its world pose
    // kept.
    kept->SetParent(nullptr);
    ExpectNear(kept->Position(), {1, 1, 1});
    EXPECT_EQ(kept->Parent(), nullptr);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().RootCount(), 2);  // P and Kept
}

TEST_F(SceneObjects, ParentInsideItsOwnSubtreeIsRefused) {
    Transform* a = SceneObject::Create("A")->GetTransform();
    Transform* b = SceneObject::Create("B")->GetTransform();
    b->SetParent(a);
    // b is already below a, so this would close a loop, and the next call would make a its own
    // parent. Both are refused with one logged error each, and the tree stays as it was.
    a->SetParent(b);
    a->SetParent(a);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(b->Parent(), a);
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 2u);
}

TEST_F(SceneObjects, SiblingOrderOperations) {
    Transform* parent = SceneObject::Create("P")->GetTransform();
    std::vector<Transform*> kids;
    for (const char* name : {"a", "b", "c", "d"}) {
        kids.push_back(SceneObject::Create(name)->GetTransform());
        kids.back()->SetParent(parent);
    }
    // Joins the one-letter names, so the whole order can be compared as a string; it starts as
    // "abcd".
    auto order = [parent] {
        std::string text;
        for (int i = 0; i < parent->ChildCount(); ++i)
            text += parent->GetChild(i)->Name();
        return text;
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string expected;
    };
    // The cases build on one another: each starts from the order the previous one left, so they
    // can't be reordered or run alone. For "index 2", d is taken out of "dbca", leaving "bca", and
    // put back at position 2 to give "bcda".
    const std::vector<Case> cases = {
        {"last sibling", [&] { kids[0]->SetAsLastSibling(); }, "bcda"},
        {"first sibling", [&] { kids[3]->SetAsFirstSibling(); }, "dbca"},
        {"index 2", [&] { kids[3]->SetSiblingIndex(2); }, "bcda"},
        {"index past the end is clamped", [&] { kids[1]->SetSiblingIndex(99); }, "cdab"},
        {"negative index is clamped", [&] { kids[0]->SetSiblingIndex(-5); }, "acdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(order(), c.expected);
    }
    EXPECT_EQ(kids[3]->GetSiblingIndex(), 2);
    // Four children make 0 to 3 valid. Reading outside that range throws, whereas SetSiblingIndex
    // above clamps.
    EXPECT_THROW(parent->GetChild(4), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(parent->GetChild(-1), engine::ArgumentOutOfRangeException);

    // Roots are ordered within their scene.
    SceneObject* other = SceneObject::Create("Other");
    // P is the only other root, as the four kids are its children, so Other comes second with
    // index 1.
    EXPECT_EQ(other->GetTransform()->GetSiblingIndex(), 1);
    other->GetTransform()->SetAsFirstSibling();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().GetRootObjects().front(), other);
}

TEST_F(SceneObjects, ComponentLookupsHonourActivation) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* inactive = SceneObject::Create("Inactive");
    SceneObject* deep = SceneObject::Create("Deep");
    inactive->GetTransform()->SetParent(root->GetTransform());
    deep->GetTransform()->SetParent(inactive->GetTransform());
    // Only the middle object is switched off, but Deep below it becomes inactive in the hierarchy
    // too. That hides its Special from the default lookups.
    inactive->SetActive(false);
    auto* rootPart = root->AddComponent<Part>();
    auto* special = deep->AddComponent<Special>();
    auto* sibling = SceneObject::Create("Sibling");
    sibling->GetTransform()->SetParent(root->GetTransform());
    auto* siblingPart = sibling->AddComponent<Part>();

    EXPECT_EQ(root->GetComponent<Part>(), rootPart);
    EXPECT_EQ(root->GetComponent<Special>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Special>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Special>(true), special);
    EXPECT_EQ(root->GetComponentsInChildren<Part>(), (std::vector<Part*>{rootPart, siblingPart}));
    // The order is depth first: Deep lies under Root's first child, so its part comes before the
    // one on Sibling.
    EXPECT_EQ(root->GetComponentsInChildren<Part>(true),
              (std::vector<Part*>{rootPart, special, siblingPart}));
    // Inactive objects on the way up are skipped, active ancestors still searched.
    EXPECT_EQ(special->GetComponentInParent<Part>(), rootPart);
    // The search begins at the component's own object, so once inactive objects count, special
    // finds itself.
    EXPECT_EQ(special->GetComponentInParent<Part>(true), special);
    EXPECT_EQ(siblingPart->GetComponentInParent<Special>(), nullptr);
    EXPECT_EQ(sibling->GetTransform()->GetComponentInParent<Part>(), siblingPart);
    EXPECT_EQ(root->GetComponents<engine::Component>().size(), 2u);  // transform included
    EXPECT_EQ(rootPart->GetComponent<Transform>(), root->GetTransform());
}

TEST_F(SceneObjects, ComponentNameIsItsObjectsName) {
    auto* part = SceneObject::Create("Knight")->AddComponent<Part>();
    EXPECT_EQ(part->Name(), "Knight");
    part->SetName("Rogue");
    EXPECT_EQ(part->GetSceneObject()->Name(), "Rogue");
    EXPECT_EQ(part->ToString(), "Rogue (" + part->GetType().full_name + ")");
}

TEST_F(SceneObjects, ActivationIsInheritedButActiveSelfIsOwn) {
    SceneObject* parent = SceneObject::Create("P");
    SceneObject* child = SceneObject::Create("C");
    child->GetTransform()->SetParent(parent->GetTransform());
    parent->SetActive(false);
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The child's own flag is still on, but the part counts as inactive because of the parent.
    // Switching the parent back on is enough to change that.
    auto* part = child->AddComponent<Part>();
    EXPECT_FALSE(part->IsActiveAndEnabled());
    parent->SetActive(true);
    EXPECT_TRUE(part->IsActiveAndEnabled());
}

TEST_F(SceneObjects, FindSearchesLiveScenesOnlyInCreationOrder) {
    SceneObject* templ = SceneObject::CreateTemplate("T");
    templ->AddComponent<Part>();
    // Passing true admits inactive objects, yet the template's part is still not found.
    EXPECT_EQ(engine::FindFirstObjectOfType<Part>(true), nullptr);

    SceneObject* hidden = SceneObject::Create("Hidden");
    hidden->SetActive(false);
    auto* hiddenPart = hidden->AddComponent<Part>();
    auto* shown = SceneObject::Create("Shown")->AddComponent<Special>();
    // Hidden was created first but is inactive, so the default search goes on to Shown, whose
    // Special counts as a Part.
    EXPECT_EQ(engine::FindFirstObjectOfType<Part>(), shown);
    EXPECT_EQ(engine::FindFirstObjectOfType<Part>(true), hiddenPart);
    EXPECT_EQ(engine::FindObjectsOfType<Part>(true), (std::vector<Part*>{hiddenPart, shown}));
    EXPECT_EQ(engine::FindObjectsOfType<Special>().size(), 1u);
}

TEST_F(SceneObjects, TemplatesNeverReceiveCallbacks) {
    SceneObject* templ = SceneObject::CreateTemplate("T");
    templ->AddComponent<Recorder>();
    SceneObject* child = SceneObject::Create("Child");
    child->AddComponent<Recorder>();
    // The child was live when it got its recorder, so whatever that wrote is dropped before the
    // move.
    Journal().clear();
    // Moving a live object under a template makes it part of the template and takes it out of its
    // scene. It gets one OnDisable, and the two frames after that add nothing.
    child->GetTransform()->SetParent(templ->GetTransform());
    Frames(2);
    EXPECT_EQ(Journal(), (Lines{"Child.OnDisable"}));
    EXPECT_TRUE(child->IsTemplate());
    EXPECT_FALSE(child->GetScene().IsValid());
}

}  // namespace
}  // namespace engine_test
