/*
 * Exercises object pools in two stages: plain and reference-counted items without an engine
 * fixture, then template copies inside one. A take hands out the newest idle object and makes a
 * new one when none is left. CountingPool numbers what it makes and records hook calls, so order
 * and origin can be read from the ids. The engine tests add the rules for names, activation and
 * parents, and end with a pool component that fills itself when it is created. That component
 * needs its template set before its object becomes active.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "engine/core/rc.h"
#include "engine/core/scene_object.h"
#include "framework/foundation/pools/component_pool.h"
#include "framework/foundation/pools/object_pool.h"
#include "tests/engine/engine_test_fixture.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using namespace Kelm::Framework::ObjectPooling;

struct Plain {
    int id = 0;
};

struct Shared : engine::RcObject {
    int id = 0;
};

// Counts what the pool makes and records its hooks.
class CountingPool : public BaseObjectPool<Plain> {
  public:
    explicit CountingPool(int capacity) : BaseObjectPool(capacity) {}
    explicit CountingPool(std::vector<Plain> items) : BaseObjectPool(std::move(items)) {}
    int made = 0;
    std::vector<std::string> hooks;

  protected:
    // Counts up before adding, so the first object made has id 101. Items handed in by the tests
    // have small ids and cannot be confused with made ones.
    Plain CreateObject() override { return Plain{100 + ++made}; }
    void DoOnGetObject(const Plain& item) override {
        hooks.push_back("get " + std::to_string(item.id));
    }
    void DoOnPoolObject(const Plain& item) override {
        hooks.push_back("pool " + std::to_string(item.id));
    }
};

TEST(ObjectPool, InitialItemsLeaveLastFirstWithoutThePoolHook) {
    CountingPool pool(std::vector<Plain>{{1}, {2}, {3}});
    std::vector<int> taken;
    // The fourth take finds the pool empty and falls through to CreateObject, which yields 101.
    for (int i = 0; i < 4; ++i)
        taken.push_back(pool.GetObject().id);
    EXPECT_EQ(taken, (std::vector<int>{3, 2, 1, 101}));
    // No "pool" entries: items given to the constructor skip that hook. The get hook runs for the
    // newly made object as well as for the idle ones.
    EXPECT_EQ(pool.hooks, (std::vector<std::string>{"get 3", "get 2", "get 1", "get 101"}));
}

TEST(ObjectPool, FillPoolMakesOnlyForAPositiveCount) {
    struct Case {
        int count;
        int made;
        std::vector<int> taken;  // three objects taken after the fill
    };
    // In the last case the fill makes 101 and 102. The takes return 102, then 101, and the third
    // finds nothing idle and makes 103. Zero and negative counts make nothing, so the numbering
    // starts with the first take.
    const std::vector<Case> cases = {
        {0, 0, {101, 102, 103}}, {-3, 0, {101, 102, 103}}, {2, 2, {102, 101, 103}}};
    for (const Case& c : cases) {
        CountingPool pool(4);
        pool.FillPool(c.count);
        EXPECT_EQ(pool.made, c.made) << c.count;
        std::vector<int> taken;
        for (int i = 0; i < 3; ++i)
            taken.push_back(pool.GetObject().id);
        EXPECT_EQ(taken, c.taken) << c.count;
    }
}

TEST(ObjectPool, PooledItemsComeBackNewestFirstAndFillFromAListInOrder) {
    CountingPool pool(0);
    pool.PoolObject({7});
    // The list goes in front to back, with the pool hook run for each item, so 9 ends up on top
    // and leaves first.
    pool.FillPool(std::vector<Plain>{{8}, {9}});
    EXPECT_EQ(pool.hooks, (std::vector<std::string>{"pool 7", "pool 8", "pool 9"}));
    EXPECT_EQ(pool.GetObject().id, 9);
    EXPECT_EQ(pool.GetObject().id, 8);
    EXPECT_EQ(pool.GetObject().id, 7);
    // All three takes were served from idle items, even though the pool was built with capacity 0.
    EXPECT_EQ(pool.made, 0);
}

TEST(ObjectPool, CapacityIsOnlyAHint) {
    // Only a negative capacity is refused; zero is accepted further down.
    EXPECT_THROW(CountingPool(-1), engine::ArgumentOutOfRangeException);
    // Far beyond any real pool: reserves little and still takes more.
    CountingPool huge(2147483647);
    huge.FillPool(3);
    // The fill made 101 to 103 and the last one made leaves first.
    EXPECT_EQ(huge.GetObject().id, 103);
    CountingPool none(0);
    none.FillPool(2);
    EXPECT_EQ(none.GetObject().id, 102);
}

TEST(ObjectPool, PlainClassesAreMadeByTheirDefaultConstructor) {
    ObjectPool<Plain> pool(2);
    EXPECT_EQ(pool.GetObject().id, 0);
    ObjectPool<std::string> strings(std::vector<std::string>{"a", "b", "c"});
    EXPECT_EQ(strings.GetObject(), "c");
}

TEST(ObjectPool, SharedObjectsKeepTheirIdentityAndMayBePooledTwice) {
    ObjectPool<Shared> pool(2);
    engine::Rc<Shared> made = pool.GetObject();
    ASSERT_TRUE(made);
    pool.PoolObject(made);
    // The pool does not look for duplicates: pooling the same object twice gives two idle entries.
    // Two takes return it both times, and the third has to make a new one.
    pool.PoolObject(made);
    EXPECT_EQ(pool.GetObject(), made);
    EXPECT_EQ(pool.GetObject(), made);
    EXPECT_NE(pool.GetObject(), made);
}

// ---- pools of engine objects ----

class Item : public engine::Behaviour {
  public:
    // Set to 5 on the template, so a copy that lost its authored values would show up as 0.
    int authored = 0;
};

class EnginePools : public engine_test::EngineTest {
  protected:
    // A template "Item" at (1, 2, 3).
    Item* MakeTemplate() {
        SceneObject* templ = SceneObject::CreateTemplate("Item");
        // A position away from the origin lets the parenting tests tell a kept local pose from a
        // kept world pose.
        templ->GetTransform()->SetPosition({1, 2, 3});
        Item* item = templ->AddComponent<Item>();
        item->authored = 5;
        return item;
    }
};

TEST_F(EnginePools, TemplatePoolCopiesTheTemplateAndRenamesWhatLeaves) {
    Item* templ = MakeTemplate();
    TemplateObjectPool<Item> named(2, templ, "Taken");
    Ref<Item> copy = named.GetObject();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), templ);
    EXPECT_EQ(copy->authored, 5);
    EXPECT_EQ(copy->Name(), "Taken");
    EXPECT_EQ(copy->GetTransform()->Parent(), nullptr);
    EXPECT_TRUE(copy->GetSceneObject()->ActiveInHierarchy());

    // An empty name means no renaming, so the copy keeps the name the engine gives it. This pool
    // also takes a whole object as its template instead of a component.
    TemplateObjectPool<SceneObject> keep(2, templ->GetSceneObject(), "");
    EXPECT_EQ(keep.GetObject()->Name(), "Item(Clone)");
}

TEST_F(EnginePools, TemplatePoolWithoutTemplateFailsAndPoolsNothing) {
    // Building the pool with no template succeeds; the failure comes only when an object has to be
    // made.
    TemplateObjectPool<Item> pool(2, nullptr, "");
    EXPECT_THROW(pool.FillPool(1), engine::InvalidOperationException);
    EXPECT_THROW(pool.GetObject(), engine::InvalidOperationException);

    Item* templ = MakeTemplate();
    TemplateObjectPool<Item> destroyed(2, templ, "");
    engine::Destroy(templ->GetSceneObject());
    Frames(1);
    // A template destroyed after the pool was built counts as missing, just like null.
    EXPECT_THROW(destroyed.GetObject(), engine::InvalidOperationException);
}

TEST_F(EnginePools, AnIdleObjectDestroyedElsewhereIsNotHandedOut) {
    Item* templ = MakeTemplate();
    TemplateObjectPool<Item> pool(2, templ, "");
    Ref<Item> kept = pool.GetObject();
    Ref<Item> doomed = pool.GetObject();
    pool.PoolObject(kept);
    // Pooled last, so this one is on top when it is destroyed. The next take has to pass over the
    // dead entry to reach the one below it.
    pool.PoolObject(doomed);
    engine::Destroy(doomed->GetSceneObject());
    Frames(1);
    EXPECT_EQ(pool.GetObject(), kept);
}

// One plug-in and the active state expected after pooling and after the next take.
struct PluginCase {
    const char* name;
    engine::Rc<IComponentPoolPlugin<Item>> plugin;
    bool activeWhenPooled;
    bool activeWhenTaken;
};

TEST_F(EnginePools, PluginsActivateAndDeactivate) {
    // The first row switches off on pooling and on again when taken. The third only switches off,
    // so its object is still inactive when it leaves the pool.
    const std::vector<PluginCase> cases = {
        {"ActivationPlugin", ActivationPlugin<Item>::Instance(), false, true},
        {"GetActivationPlugin", GetActivationPlugin<Item>::Instance(), true, true},
        {"PoolDeactivationPlugin", PoolDeactivationPlugin<Item>::Instance(), false, false},
        {"none", nullptr, true, true},
    };
    Item* templ = MakeTemplate();
    for (const PluginCase& c : cases) {
        ComponentPool<Item> pool(2, templ, c.plugin, "", nullptr);
        Ref<Item> item = pool.GetObject();
        pool.PoolObject(item);
        EXPECT_EQ(item->GetSceneObject()->ActiveSelf(), c.activeWhenPooled) << c.name;
        // Taken again inactive: only a plug-in that activates brings it back.
        item->GetSceneObject()->SetActive(c.activeWhenPooled);
        EXPECT_EQ(pool.GetObject(), item) << c.name;
        EXPECT_EQ(item->GetSceneObject()->ActiveSelf(), c.activeWhenTaken) << c.name;
    }
    // Repeated calls return the same instance, which lets the next test recognise the plug-in by
    // its pointer.
    EXPECT_EQ(ActivationPlugin<Item>::Instance(), ActivationPlugin<Item>::Instance());
}

TEST_F(EnginePools, ControlActivationChoosesTheSharedActivationPlugin) {
    Item* templ = MakeTemplate();
    // The bool in this constructor form picks the plug-in: true selects the shared activation
    // plug-in, false leaves the pool without one.
    ComponentPool<Item> controlled(1, templ, "", true, nullptr);
    ComponentPool<Item> free(1, templ, "", false, nullptr);
    EXPECT_EQ(controlled.m_Plugin.Get(), ActivationPlugin<Item>::Instance().Get());
    EXPECT_FALSE(free.m_Plugin);
    // A null plug-in with a literal name picks the plug-in form.
    ComponentPool<Item> none(1, templ, nullptr, "", nullptr);
    EXPECT_FALSE(none.m_Plugin);
    EXPECT_EQ(none.m_InitialName, "");
}

TEST_F(EnginePools, IdleObjectsWaitUnderThePoolParent) {
    Item* templ = MakeTemplate();
    SceneObject* holder = SceneObject::Create("Holder");
    // The offset makes the two poses differ: the local (1, 2, 3) under this parent reads as (11,
    // 2, 3) in the world, where a kept world pose would still read (1, 2, 3).
    holder->GetTransform()->SetPosition({10, 0, 0});
    SceneObject* elsewhere = SceneObject::Create("Elsewhere");
    ComponentPool<Item> pool(2, templ, "", true, holder->GetTransform());

    Ref<Item> item = pool.GetObject();
    EXPECT_EQ(item->GetTransform()->Position(), glm::vec3(1, 2, 3));
    pool.PoolObject(item);
    EXPECT_EQ(item->GetTransform()->Parent(), holder->GetTransform());
    // Local pose kept by default.
    EXPECT_EQ(item->GetTransform()->Position(), glm::vec3(11, 2, 3));
    EXPECT_EQ(pool.GetObject(), item);
    // Taking the object detaches it from the pool parent, so it is back at the root.
    EXPECT_EQ(item->GetTransform()->Parent(), nullptr);

    // Taken objects that the taker moved elsewhere stay there.
    item->GetTransform()->SetParent(elsewhere->GetTransform());
    pool.PoolObject(item);
    // Pooling had put the object under the holder, and this moves it away while idle. The next
    // take clears the parent only if it is still the pool parent, so the object stays here.
    item->GetTransform()->SetParent(elsewhere->GetTransform());
    pool.GetObject();
    EXPECT_EQ(item->GetTransform()->Parent(), elsewhere->GetTransform());
}

TEST_F(EnginePools, WithoutPoolParentObjectsStayWhereTheyAre) {
    Item* templ = MakeTemplate();
    SceneObject* elsewhere = SceneObject::Create("Elsewhere");
    ComponentPool<Item> pool(2, templ, "", true, nullptr);
    Ref<Item> item = pool.GetObject();
    item->GetTransform()->SetParent(elsewhere->GetTransform());
    pool.PoolObject(item);
    // With no pool parent, neither pooling nor taking touches the object's parent; only its active
    // state changes.
    EXPECT_EQ(item->GetTransform()->Parent(), elsewhere->GetTransform());
    EXPECT_FALSE(item->GetSceneObject()->ActiveSelf());
    pool.GetObject();
    EXPECT_EQ(item->GetTransform()->Parent(), elsewhere->GetTransform());
    EXPECT_TRUE(item->GetSceneObject()->ActiveSelf());
}

class ItemPool : public ComponentPoolComponent<Item> {};

TEST_F(EnginePools, PoolComponentFillsItselfAtCreationKeepingTheWorldPose) {
    Item* templ = MakeTemplate();
    SceneObject* object = SceneObject::Create("Pool");
    object->GetTransform()->SetPosition({10, 0, 0});
    // Inactive until the template is set, because creation fills the pool at once and needs it.
    object->SetActive(false);
    auto* poolComponent = object->AddComponent<ItemPool>();
    poolComponent->m_Template = templ;
    EXPECT_EQ(poolComponent->m_Capacity, 20);
    EXPECT_EQ(poolComponent->m_InitialFill, 5);
    object->SetActive(true);

    Transform* parent = object->GetTransform();
    // Stops the test here on a wrong count, since the loop and GetChild(4) below index into these
    // five children.
    ASSERT_EQ(parent->ChildCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SceneObject* child = parent->GetChild(i)->GetSceneObject();
        EXPECT_FALSE(child->ActiveSelf());
        EXPECT_EQ(child->Name(), "Item(Clone)");
        // The world pose survives although the parent is at (10, 0, 0). The pool built directly in
        // the earlier test kept the local pose instead.
        EXPECT_EQ(child->GetTransform()->Position(), glm::vec3(1, 2, 3));
    }
    // Last in, first out, named like the template once taken, active and at the root.
    Transform* newest = parent->GetChild(4);
    Ref<Item> taken = poolComponent->GetObject();
    EXPECT_EQ(taken->GetTransform(), newest);
    EXPECT_EQ(taken->Name(), "Item");
    EXPECT_TRUE(taken->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(taken->GetTransform()->Parent(), nullptr);
    EXPECT_EQ(taken->GetTransform()->Position(), glm::vec3(1, 2, 3));

    poolComponent->PoolObject(taken);
    // The taken object left four children behind, and pooling it puts it back under the parent.
    EXPECT_EQ(parent->ChildCount(), 5);
    EXPECT_FALSE(taken->GetSceneObject()->ActiveSelf());
}

TEST_F(EnginePools, PoolComponentNeedsItsTemplateAtCreation) {
    SceneObject* object = SceneObject::Create("Pool");
    // The object is active, so creation runs inside AddComponent, before a template could be
    // assigned. The failure is logged there and does not reach the caller.
    auto* poolComponent = object->AddComponent<ItemPool>();
    EXPECT_FALSE(m_Log.Entries().empty());
    // Creation did not finish, so there is no pool to take from and the call throws instead of
    // making an object.
    EXPECT_THROW(poolComponent->GetObject(), engine::NullReferenceException);
}

}  // namespace
