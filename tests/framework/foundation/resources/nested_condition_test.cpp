// Nested conditions: which node a flag finds, the node test (own flag first, then any or all of
// the children), the wanted value, absent and destroyed flags, broken trees, and the getter
// component.
#include "framework/foundation/resources/nested_condition.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/exceptions.h"
#include "engine/core/scene_object.h"
#include "tests/framework/foundation/resources/resource_test_support.h"

namespace nested_condition_test {
using namespace Kelm::Framework::PrimaryResourceSystem;
using foundation_test::MakeResource;

// One node of an authored condition tree: its flag's name ("" for none), whether any child
// suffices, and its children.
struct NodeData {
    // A name other than "" must already have been made with Flag(), because Condition() looks it
    // up with at(), which throws for an unknown name.
    std::string flag;
    bool ifAny;
    // Indices into the same node vector, counted from 0. No value means the node has no list at
    // all, while Children{} is a list that is present but empty; a plain {} in the tables below
    // gives no value.
    std::optional<std::vector<int>> children;
};

// Builds flags and trees from short tables. Flags have to be made before the tree that names them,
// since a tree takes the flag pointers when it is built.
class NestedConditionTest : public foundation_test::ResourceTest {
  protected:
    // The fields are set by MakeResource's setup, before the engine enables the asset. With
    // auto-load and auto-save off, the flag starts from the authored value and no stored entry can
    // change the result of a case.
    BoolResource* Flag(const std::string& name, bool value) {
        BoolResource* flag = MakeResource<BoolResource>(name, [=](BoolResource& r) {
            r.m_Key = UniqueID("flag-" + name);
            r.m_Value.m_InitialValue = value;
            r.m_InitializeOptions.m_AutoLoad = false;
            r.m_InitializeOptions.m_AutoSave = false;
        });
        // A second flag with the same name replaces the pointer here; trees built earlier still
        // hold the previous flag.
        m_Flags[name] = flag;
        return flag;
    }
    // Nodes are appended in the order given, so a position in the argument is the index that
    // children lists refer to. Indices are not checked here, which lets tests author cycles and
    // indices outside the tree.
    NestedCondition* Condition(const std::vector<NodeData>& nodes, bool trueSatisfiable = true) {
        auto* condition = engine::DataAsset::Create<NestedCondition>("Condition");
        condition->m_IsTrueSatisfiable = trueSatisfiable;
        for (const NodeData& node : nodes) {
            ConditionResource data;
            // For "" the condition keeps its default, which makes a node without a flag.
            if (!node.flag.empty())
                data.m_Condition = m_Flags.at(node.flag);
            data.m_IfAny = node.ifAny;
            condition->m_ConditionTree.m_Nodes.emplace_back(data);
            // The list belongs to the tree node and not to its data, so it is set once the node is
            // in place.
            condition->m_ConditionTree.m_Nodes.back().m_Children = node.children;
        }
        return condition;
    }

    // Name to flag for the current case. Destroying a flag does not remove its entry.
    std::map<std::string, BoolResource*> m_Flags;
};

// Names for NodeData::ifAny, so that the tables read as "any" or "all" of the children.
constexpr bool kAny = true;
constexpr bool kAll = false;
using Children = std::vector<int>;

// Each row builds its own flags and tree and asks about one flag. For the grandchildren row:
// "root" is false, so node 0 needs all of {1}; node 1 has no flag and needs all of {2, 3}; "x" and
// "y" are both true, so the answer passes up as true.
TEST_F(NestedConditionTest, NodeTestOwnFlagFirstThenAnyOrAllChildren) {
    struct Case {
        const char* name;
        std::map<std::string, bool> flags;
        std::vector<NodeData> nodes;
        // Must be one of the names in flags, even where no node holds it.
        std::string asked;
        // The value a flag must have to pass. With false, the row where "root" and "a" are both
        // true fails: neither flag has the wanted value, and "a" has no children to fall back on.
        bool trueSatisfiable;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"own flag set, children failing",
         {{"root", true}, {"a", false}},
         {{"root", kAll, Children{1}}, {"a", kAll, std::nullopt}},
         "root",
         true,
         true},
        {"leaf with the other value",
         {{"a", false}},
         {{"a", kAll, std::nullopt}},
         "a",
         true,
         false},
        {"all: every child passes",
         {{"root", false}, {"a", true}, {"b", true}},
         {{"root", kAll, Children{1, 2}}, {"a", kAll, {}}, {"b", kAll, {}}},
         "root",
         true,
         true},
        {"all: one child fails",
         {{"root", false}, {"a", true}, {"b", false}},
         {{"root", kAll, Children{1, 2}}, {"a", kAll, {}}, {"b", kAll, {}}},
         "root",
         true,
         false},
        {"any: one child passes",
         {{"root", false}, {"a", false}, {"b", true}},
         {{"root", kAny, Children{1, 2}}, {"a", kAll, {}}, {"b", kAll, {}}},
         "root",
         true,
         true},
        {"any: no child passes",
         {{"root", false}, {"a", false}, {"b", false}},
         {{"root", kAny, Children{1, 2}}, {"a", kAll, {}}, {"b", kAll, {}}},
         "root",
         true,
         false},
        {"all with an empty children list is not satisfied",
         {{"root", false}},
         {{"root", kAll, Children{}}},
         "root",
         true,
         false},
        {"grandchildren decide through a flagless group",
         {{"root", false}, {"x", true}, {"y", true}},
         {{"root", kAll, Children{1}},
          {"", kAll, Children{2, 3}},
          {"x", kAll, {}},
          {"y", kAll, {}}},
         "root",
         true,
         true},
        {"a node in the middle is asked for",
         {{"root", false}, {"mid", false}, {"x", true}},
         {{"root", kAll, Children{1}}, {"mid", kAny, Children{2}}, {"x", kAll, {}}},
         "mid",
         true,
         true},
        {"wanted value false: a false flag passes",
         {{"a", false}},
         {{"a", kAll, std::nullopt}},
         "a",
         false,
         true},
        {"wanted value false: a true flag defers to its children",
         {{"root", true}, {"a", true}},
         {{"root", kAny, Children{1}}, {"a", kAll, {}}},
         "root",
         false,
         false},
        {"a flag that no node holds",
         {{"a", true}, {"other", true}},
         {{"a", kAll, std::nullopt}},
         "other",
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows reuse names such as "root". Without this, a row that forgot to declare a flag would
        // quietly get the one of an earlier row instead of failing in at().
        m_Flags.clear();
        for (const auto& [name, value] : c.flags)
            Flag(name, value);
        NestedCondition* condition = Condition(c.nodes, c.trueSatisfiable);
        EXPECT_EQ(condition->IsSatisfied(m_Flags.at(c.asked)), c.expected);
    }
}

// The two nodes would give different answers: node 1 has an empty list and fails, while node 2
// would pass through "b". A false result therefore shows that node 1 was used.
TEST_F(NestedConditionTest, TheFirstNodeHoldingTheFlagIsTested) {
    Flag("a", false);
    Flag("b", true);
    // "a" is held by nodes 1 and 2; only node 1's children are looked at.
    NestedCondition* condition = Condition({{"", kAny, Children{1, 2}},
                                            {"a", kAll, Children{}},
                                            {"a", kAny, Children{3}},
                                            {"b", kAll, std::nullopt}});
    EXPECT_FALSE(condition->IsSatisfied(m_Flags["a"]));
}

// Asking for nullptr finds the first node without a live flag, whether its flag was destroyed or
// was left out from the start.
TEST_F(NestedConditionTest, AbsentAndDestroyedFlagsCountAsNone) {
    BoolResource* gone = Flag("gone", true);
    Flag("b", true);
    NestedCondition* condition = Condition({{"gone", kAny, Children{1}}, {"b", kAll, {}}});
    EXPECT_TRUE(condition->IsSatisfied(gone)) << "live and set";
    engine::Destroy(gone);
    // Lets a frame pass after Destroy before the tree is asked again.
    Frames(1, 0.1f);
    EXPECT_TRUE(condition->IsSatisfied(nullptr))
        << "the destroyed flag is no flag: its node defers to its child";
    // "gone" was true when it was destroyed. The answer turning false with "b" shows that the
    // earlier true came from the child and not from the old value of the flag.
    m_Flags["b"]->SetValue(false);
    EXPECT_FALSE(condition->IsSatisfied(nullptr));

    Flag("c", true);
    // "c" is true, so testing node 0 would give true. The expected false shows that the search for
    // no flag passes over node 0 and stops at node 1.
    NestedCondition* flagless = Condition({{"c", kAll, Children{1}}, {"", kAll, std::nullopt}});
    EXPECT_FALSE(flagless->IsSatisfied(nullptr)) << "a leaf without a flag is not satisfied";
    EXPECT_FALSE(Condition({})->IsSatisfied(nullptr)) << "an empty tree holds nothing";
}

// The flags are false so that no node passes by its own flag, which would end the test before the
// broken link is reached.
TEST_F(NestedConditionTest, BrokenTreesRaiseErrorsInsteadOfRecursingOrReadingOutside) {
    Flag("a", false);
    Flag("b", false);
    // Node 0 leads to node 1 and node 1 back to node 0.
    NestedCondition* cycle = Condition({{"a", kAll, Children{1}}, {"b", kAll, Children{0}}});
    EXPECT_THROW(cycle->IsSatisfied(m_Flags["a"]), engine::InvalidOperationException);
    // The tree has one node, so index 4 lies outside it.
    NestedCondition* outside = Condition({{"a", kAll, Children{4}}});
    EXPECT_THROW(outside->IsSatisfied(m_Flags["a"]), engine::IndexOutOfRangeException);
    // A shared child would be tested once per way to it (exponentially many for a chain of
    // doubled lists): it is refused.
    NestedCondition* shared = Condition({{"a", kAny, Children{1, 1}}, {"b", kAll, std::nullopt}});
    EXPECT_THROW(shared->IsSatisfied(m_Flags["a"]), engine::InvalidOperationException);
}

// The component is read through the getter interface. The second read follows a change of "a", so
// it also shows that the answer is worked out anew and not kept from the first read.
TEST_F(NestedConditionTest, TheComponentAnswersForItsNodeAsABoolGetter) {
    Flag("root", false);
    Flag("a", true);
    NestedCondition* condition = Condition({{"root", kAny, Children{1}}, {"a", kAll, {}}});
    auto* object = engine::SceneObject::Create("Gate");
    auto* component = object->AddComponent<IsNestedConditionSatisfied>();
    component->m_ConditionTree = condition;
    component->m_ConditionNode = m_Flags["root"];
    const Kelm::Framework::Values::IValueGetter<bool>& getter = *component;
    EXPECT_TRUE(getter.GetValue());
    m_Flags["a"]->SetValue(false);
    EXPECT_FALSE(getter.GetValue());

    // A missing tree raises an error and does not count as "not satisfied".
    component->m_ConditionTree = nullptr;
    EXPECT_THROW(getter.GetValue(), engine::NullReferenceException);
}

}  // namespace nested_condition_test
