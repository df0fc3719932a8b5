// Activators, the behaviour enabler and the object destroyer, called through wired buttons.
#include "framework/wiring/extensions/scene_object_activators.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/foundation/links/built_in_links.h"
#include "tests/framework/wiring/extensions/extensions_test_support.h"

namespace extensions_test {
namespace {

using Extensions::BehaviourEnabler;
using Extensions::SceneObjectActivator;
using Extensions::SceneObjectActivatorArg;
using Extensions::SceneObjectActivatorField;
using Extensions::SceneObjectActivatorLinkField;
using Kelm::Framework::ComponentAssetLinking::TransformAssetLink;
using Kelm::Framework::ComponentAssetLinking::TransformLink;

// Presses buttons wired to components and assets that switch objects, enable a behaviour or
// destroy a list of objects, then checks the targets themselves. One table of cases runs against
// four activators that differ in how they find their object: a field, their own object, a link
// asset or the passed argument. The enumerators double as action indexes in the links, so their
// order has to match the order of the activators' actions. Targets are built first, then the
// activator, then the wiring, then the press.
enum Operation { kActivate, kDeactivate, kChangeActivation, kToggleSelf, kToggleHierarchy };

struct SwitchCase {
    const char* name;
    Operation operation;
    // Whether it is set also decides which board event is wired and raised, so it belongs to
    // change cases alone.
    std::optional<bool> argument;  // for ChangeActivation
    bool parentActive;
    bool targetActive;
    // Not the state in the hierarchy, which stays off under an inactive parent whatever the flag
    // says.
    bool expected;  // the target's own flag afterwards
};

// The two toggles part under an inactive parent. With the target's own flag on, the self toggle
// turns it off. The hierarchy toggle sees an object that is not active in the scene and turns the
// flag on, where it already was.
const auto kSwitchCases = ::testing::Values(
    SwitchCase{"ActivateInactive", kActivate, {}, true, false, true},
    SwitchCase{"ActivateActive", kActivate, {}, true, true, true},
    SwitchCase{"DeactivateActive", kDeactivate, {}, true, true, false},
    SwitchCase{"ChangeToTrue", kChangeActivation, true, true, false, true},
    SwitchCase{"ChangeToFalse", kChangeActivation, false, true, true, false},
    SwitchCase{"ToggleSelfActive", kToggleSelf, {}, true, true, false},
    SwitchCase{"ToggleSelfInactive", kToggleSelf, {}, true, false, true},
    SwitchCase{"ToggleSelfUnderInactiveParent", kToggleSelf, {}, false, true, false},
    SwitchCase{"ToggleHierarchyActive", kToggleHierarchy, {}, true, true, false},
    SwitchCase{"ToggleHierarchyInactiveUnderActiveParent", kToggleHierarchy, {}, true, false, true},
    SwitchCase{
        "ToggleHierarchyOnUnderInactiveParentStaysOn", kToggleHierarchy, {}, false, true, true},
    SwitchCase{"ToggleHierarchyOffUnderInactiveParent", kToggleHierarchy, {}, false, false, true});

class ActivatorTest : public ExtensionsTest, public ::testing::WithParamInterface<SwitchCase> {
  protected:
    // The target under a parent, in the case's states; `author` adds components to it first,
    // which see it created active.
    template <class F>
    engine::SceneObject* Target(const SwitchCase& c, F&& author) {
        auto* parent = engine::SceneObject::Create("Parent");
        auto* target = engine::SceneObject::Create("Target");
        target->GetTransform()->SetParent(parent->GetTransform());
        // Components are added while the object is inactive, so their fields can be set before
        // they come alive.
        target->SetActive(false);
        author(target);
        // Has to happen while the parent is still active, or the added components would not wake.
        // The states of the case are applied only after that, the parent's last.
        target->SetActive(true);
        target->SetActive(c.targetActive);
        parent->SetActive(c.parentActive);
        return target;
    }
    engine::SceneObject* Target(const SwitchCase& c) {
        return Target(c, [](engine::SceneObject*) {});
    }
    // Presses the button wired to the operation.
    static void Press(Switchboard* board, const SwitchCase& c) {
        if (c.argument)
            board->OnBool.Invoke(*c.argument);
        else
            board->OnPress.Invoke();
    }
    // Must choose by the same test as Press, or the press would raise an event that nothing is
    // wired to.
    static int EventOf(const SwitchCase& c) { return c.argument ? kOnBool : kOnPress; }
};

TEST_P(ActivatorTest, FieldActivatorSwitchesItsObject) {
    const SwitchCase& c = GetParam();
    engine::SceneObject* target = Target(c);
    auto* board = Make<Switchboard>("Board");
    auto* activator = Author<SceneObjectActivatorField>(
        "Activator", [&](SceneObjectActivatorField& a) { a.m_AttachedSceneObject = target; });
    Wire({Link(board, EventOf(c), activator, c.operation)});

    Press(board, c);
    EXPECT_EQ(target->ActiveSelf(), c.expected);
}

TEST_P(ActivatorTest, OwnObjectActivatorSwitchesItself) {
    const SwitchCase& c = GetParam();
    engine::SceneObject* target = Target(c);
    // In some cases the object is inactive by now, and the activator on it must still answer the
    // button.
    auto* activator = target->AddComponent<SceneObjectActivator>();
    auto* board = Make<Switchboard>("Board");
    Wire({Link(board, EventOf(c), activator, c.operation)});

    Press(board, c);
    EXPECT_EQ(target->ActiveSelf(), c.expected);
}

TEST_P(ActivatorTest, LinkFieldActivatorSwitchesTheLinkedObject) {
    const SwitchCase& c = GetParam();
    auto* link = engine::DataAsset::Create<TransformAssetLink>("TargetLink");
    engine::SceneObject* target = Target(
        c, [&](engine::SceneObject* o) { o->AddComponent<TransformLink>()->m_Asset = link; });
    // The link was filled while the target was briefly active and must outlast its deactivation.
    // Otherwise the cases that start inactive would press against an empty link.
    ASSERT_EQ(link->LinkedObject(), target->GetTransform());

    auto* board = Make<Switchboard>("Board");
    auto* activator = Author<SceneObjectActivatorLinkField>(
        "Activator", [&](SceneObjectActivatorLinkField& a) { a.m_Target = link; });
    Wire({Link(board, EventOf(c), activator, c.operation)});

    Press(board, c);
    EXPECT_EQ(target->ActiveSelf(), c.expected);
}

TEST_P(ActivatorTest, ArgumentActivatorSwitchesTheObjectOfThePassedComponent) {
    const SwitchCase& c = GetParam();
    engine::SceneObject* target = Target(c);
    auto* board = Make<Switchboard>("Board");
    // This activator is an asset with no object of its own, so the target travels with each call.
    auto* activator = engine::DataAsset::Create<SceneObjectActivatorArg>("Activator");
    Wire({Link(board, c.argument ? kOnComponentBool : kOnComponent, activator, c.operation)});

    // A transform stands in for any component here; what gets switched is the object it belongs
    // to.
    if (c.argument)
        board->OnComponentBool.Invoke(target->GetTransform(), *c.argument);
    else
        board->OnComponent.Invoke(target->GetTransform());
    EXPECT_EQ(target->ActiveSelf(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Switches, ActivatorTest, kSwitchCases,
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtensionsTest, ActivatorsWithoutATargetDoNothing) {
    auto* board = Make<Switchboard>("Board");
    auto* field = Make<SceneObjectActivatorField>("Field");
    auto* linkField =
        Author<SceneObjectActivatorLinkField>("LinkField", [&](SceneObjectActivatorLinkField& a) {
            // A link asset that nothing has filled, as opposed to the activator below, which has
            // no link asset at all.
            a.m_Target = engine::DataAsset::Create<TransformAssetLink>("EmptyLink");
        });
    auto* unlinked = Make<SceneObjectActivatorLinkField>("Unlinked");
    auto* arg = engine::DataAsset::Create<SceneObjectActivatorArg>("Arg");
    std::vector<RegisterData> records;
    // Runs through all five operations for four activators, making twenty links. ChangeActivation
    // takes a bool and therefore needs the events that carry one.
    for (int operation = 0; operation < 5; ++operation) {
        const int event = operation == kChangeActivation ? kOnBool : kOnPress;
        records.push_back(Link(board, event, field, operation));
        records.push_back(Link(board, event, linkField, operation));
        records.push_back(Link(board, event, unlinked, operation));
        records.push_back(Link(board,
                               operation == kChangeActivation ? kOnComponentBool : kOnComponent,
                               arg, operation));
    }
    Wire(records);

    // The four raises reach all twenty links: twelve, three, four and one. Both component events
    // pass a null component.
    board->OnPress.Invoke();
    board->OnBool.Invoke(true);
    board->OnComponent.Invoke(nullptr);
    board->OnComponentBool.Invoke(nullptr, true);
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(ExtensionsTest, ArgumentActivatorSendsItsNoticeWhenDisabled) {
    auto* board = Make<Switchboard>("Board");
    auto* target = engine::SceneObject::Create("Target");
    auto* arg = engine::DataAsset::Create<SceneObjectActivatorArg>("Arg");
    Wire({Link(board, kOnComponent, arg, kDeactivate)});

    // The asset unloaded: the registration's hook takes the listener off.
    engine::Destroy(arg);
    EndFrame();
    board->OnComponent.Invoke(target->GetTransform());
    // The wired action would have turned the target off, so its staying active shows that the call
    // did not arrive.
    EXPECT_TRUE(target->ActiveSelf());
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(ExtensionsTest, BehaviourEnablerSwitchesTheBehaviour) {
    auto* board = Make<Switchboard>("Board");
    auto* lamp = Make<Handler>("Lamp");
    auto* enabler =
        Author<BehaviourEnabler>("Enabler", [&](BehaviourEnabler& e) { e.m_Behaviour = lamp; });
    // Action 0 takes the wanted state from the event. Action 2 takes no argument and turns the
    // running lamp off.
    Wire({Link(board, kOnBool, enabler, 0), Link(board, kOnPress, enabler, 2)});

    board->OnPress.Invoke();
    EXPECT_FALSE(lamp->Enabled());
    EXPECT_FALSE(enabler->IsActivated());
    board->OnBool.Invoke(true);
    EXPECT_TRUE(lamp->Enabled());
    EXPECT_TRUE(enabler->IsActivated());
    board->OnBool.Invoke(false);
    EXPECT_FALSE(lamp->Enabled());
}

TEST_F(ExtensionsTest, BehaviourEnablerActivateTurnsOnAndAnUnsetBehaviourIsReported) {
    auto* board = Make<Switchboard>("Board");
    auto* lamp = Make<Handler>("Lamp");
    // Starts off, so that the press has something to change.
    lamp->SetEnabled(false);
    auto* enabler =
        Author<BehaviourEnabler>("Enabler", [&](BehaviourEnabler& e) { e.m_Behaviour = lamp; });
    auto* unset = Make<BehaviourEnabler>("Unset");
    // The enabler without a behaviour is wired last and so is called first. The lamp still turning
    // on shows that its exception does not stop the remaining listener.
    Wire({Link(board, kOnPress, enabler, 1), Link(board, kOnPress, unset, 1)});

    board->OnPress.Invoke();
    EXPECT_TRUE(lamp->Enabled());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("NullReferenceException"), std::string::npos) << Errors()[0];
}

TEST_F(ExtensionsTest, ObjectDestroyerDestroysItsLiveObjectsAtTheEndOfTheFrame) {
    auto* board = Make<Switchboard>("Board");
    auto* crate = engine::SceneObject::Create("Crate");
    auto* barrel = engine::SceneObject::Create("Barrel");
    // Held by a reference that outlives the object, so the list can carry an entry whose object is
    // already destroyed.
    const engine::Ref<engine::SceneObject> gone(engine::SceneObject::Create("Gone"));
    engine::Destroy(gone.Get());
    EndFrame();
    auto* destroyer = Author<ObjectDestroyer>("Destroyer", [&](ObjectDestroyer& d) {
        // Barrel stands behind the null and the destroyed entry, so it goes only if the pass
        // carries on beyond them.
        d.m_Objects = {crate, nullptr, gone, barrel};
    });
    Wire({Link(board, kOnPress, destroyer, 0)});

    board->OnPress.Invoke();
    // The press only requests the destruction; the object lives on until the frame ends.
    EXPECT_TRUE(crate->IsAlive());
    // Taken while both objects still live, because the raw pointers must not be used once the
    // frame has ended.
    const engine::Ref<engine::SceneObject> crateRef(crate), barrelRef(barrel);
    EndFrame();
    EXPECT_FALSE(crateRef);
    EXPECT_FALSE(barrelRef);
    // The list keeps its four entries, dead ones included, so the second press walks over them
    // again and must stay silent.
    EXPECT_EQ(destroyer->m_Objects.size(), 4u);

    board->OnPress.Invoke();  // everything is gone now
    EndFrame();
    EXPECT_TRUE(m_Log.Entries().empty());
}

}  // namespace
}  // namespace extensions_test
