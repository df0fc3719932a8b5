// The flat tree: building, queries and their range errors, removal with its renumbering,
// pre-order enumeration, and authored lists that are broken (bad positions, cycles).
#include "framework/foundation/utilities/serializable_tree.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"

namespace tree_test {
using Kelm::Framework::Utilities::EqualeeSerializableTree;
using Kelm::Framework::Utilities::SerializableTree;
using Tree = SerializableTree<std::string>;
using Node = Tree::Node;
using Items = std::vector<std::string>;

// "A(1,2) B C": each node's data, then its children list in brackets when it has one ("()" for
// an empty list).
std::string Describe(const Tree& tree) {
    std::string text;
    for (const Node& node : tree.m_Nodes) {
        if (!text.empty())
            text += ' ';
        text += node.m_Data;
        // An absent list and an empty one are different states and must read differently: "B" has
        // no list, "B()" has an empty one.
        if (node.m_Children) {
            text += '(';
            for (size_t i = 0; i < node.m_Children->size(); ++i)
                text += (i ? "," : "") + std::to_string((*node.m_Children)[i]);
            text += ')';
        }
    }
    return text;
}

// The inverse of Describe, for writing authored trees.
Tree Parse(const std::string& text) {
    // Nodes go straight into m_Nodes and positions are not checked, so a test can author what Add
    // would not build, such as "A(1,5) B" or a cycle.
    Tree tree;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        Node node;
        while (at < text.size() && text[at] != ' ' && text[at] != '(')
            node.m_Data += text[at++];
        if (at < text.size() && text[at] == '(') {
            // Made before any number is read, so "C()" gets an empty list and not an absent one.
            node.m_Children.emplace();
            ++at;
            while (text[at] != ')') {
                if (text[at] == ',') {
                    ++at;
                    continue;
                }
                size_t used = 0;
                // stoi stops at the first character that is not part of the number and puts the
                // length in used: for "12,3)" it reads 12, used is 2 and the position moves to the
                // comma.
                node.m_Children->push_back(std::stoi(text.substr(at), &used));
                at += used;
            }
            ++at;
        }
        tree.m_Nodes.push_back(node);
    }
    return tree;
}

// The range loop walks the tree through its own iteration, so an error raised by a broken list
// comes out of this call.
Items Enumerate(const Tree& tree) {
    Items items;
    for (const std::string& item : tree)
        items.push_back(item);
    return items;
}

// Only engine exceptions become text; any other kind leaves the function. "no error" marks a call
// that returned, so an expected message cannot match by accident.
template <class F>
std::string ErrorOf(F&& call) {
    try {
        call();
    } catch (const engine::Exception& failure) {
        return failure.Message();
    }
    return "no error";
}

TEST(SerializableTreeTest, AddMakesTheFirstItemTheRootAndLaterOnesItsChildren) {
    Tree tree;
    EXPECT_FALSE(tree.IsReadOnly());
    tree.Add("A");
    EXPECT_EQ(Describe(tree), "A") << "no children list until the first child";
    tree.Add("B");
    tree.Add("C");
    // Without a parent argument an item goes under the root; here D goes under position 1, and E
    // and F under D at position 3.
    tree.Add("D", 1);
    tree.AddRange(Items{"E", "F"}, 3);
    EXPECT_EQ(Describe(tree), "A(1,2) B(3) C D(4,5) E F");
    EXPECT_EQ(tree.Count(), 6);
    EXPECT_EQ(Enumerate(tree), (Items{"A", "B", "D", "E", "F", "C"}));
    tree.Clear();
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_EQ(tree.GetRootIndex(), Tree::InvalidIndex);
}

TEST(SerializableTreeTest, ANodeIndexOutsideTheTreeIsRefusedByEveryNodeOperation) {
    Tree tree = Parse("A(1) B");
    const std::string range = "Node index is out of nodes range in tree: (0-1)";
    EXPECT_EQ(ErrorOf([&] { tree.GetItem(2); }), range);
    EXPECT_EQ(ErrorOf([&] { tree.GetItem(-1); }), range);
    EXPECT_EQ(ErrorOf([&] { tree.GetChildrenCount(5); }), range);
    EXPECT_EQ(ErrorOf([&] { tree.GetChild(2, 0); }), range);
    EXPECT_EQ(ErrorOf([&] { tree.Add("X", 2); }), range);
    EXPECT_EQ(ErrorOf([&] { tree.AddRange(Items{}, 2); }), range)
        << "present but empty items still check the parent";
    EXPECT_EQ(ErrorOf([&] { tree.GetParentIndex(2); }), "Tree does not have node with index 2");
    EXPECT_THROW(tree.GetItem(2), engine::IndexOutOfRangeException);
    tree.AddRange(nullptr, 7);  // absent items: nothing, not even the check
    EXPECT_EQ(Describe(tree), "A(1) B") << "failed adds change nothing";
    // The upper bound in the text is the count less one, so an empty tree prints 0 and -1 with the
    // dash between them.
    EXPECT_EQ(ErrorOf([&] { Tree().GetItem(0); }),
              "Node index is out of nodes range in tree: (0--1)");
}

TEST(SerializableTreeTest, GetChildTellsAMissingListAnEmptyListAndABadChildIndexApart) {
    Tree tree = Parse("A(1,2) B C()");
    EXPECT_EQ(tree.GetChild(0, 1), 2);
    EXPECT_EQ(tree.GetChildrenCount(0), 2);
    // An absent list counts as zero children, so this call cannot tell it from an empty list;
    // GetChild can.
    EXPECT_EQ(tree.GetChildrenCount(1), 0);
    EXPECT_EQ(ErrorOf([&] { tree.GetChild(1, 0); }),
              "Children list in specified node with index 1 is null. Tree cannot return its "
              "children.");
    EXPECT_EQ(ErrorOf([&] { tree.GetChild(2, 0); }),
              "Specified node with index 2 has no children. Tree cannot return its children.");
    EXPECT_EQ(ErrorOf([&] { tree.GetChild(0, 2); }),
              "Child index 2 is out of children range of node with index 0");
    EXPECT_THROW(tree.GetChild(0, -1), engine::IndexOutOfRangeException);
    // A missing list is a wrong state of the node, while a bad position is a wrong argument; the
    // two exception types keep them apart.
    EXPECT_THROW(tree.GetChild(1, 0), engine::InvalidOperationException);
}

TEST(SerializableTreeTest, RootLastLeafAndParentQueries) {
    struct Case {
        const char* tree;
        int lastLeaf;
        std::vector<int> parents;  // of each node in list order
    };
    // The last leaf is reached by taking the last child from the root down: in "A(1,2) B C(3) D"
    // that is 0, 2, 3. In the fifth row it is 2 and not 3, because D hangs under no node. A parent
    // of -1 means that no list holds the node.
    const Case cases[] = {
        {"", -1, {}},
        {"A", 0, {-1}},
        {"A(1,2) B C(3) D", 3, {-1, 0, 0, 2}},
        {"A(1,2) B() C", 2, {-1, 0, 0}},
        {"A(1) B(2) C() D", 2, {-1, 0, 1, -1}},  // D is listed by no one
        {"A(2) B(2) C", 2, {-1, -1, 0}},         // the first node in list order is the parent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        Tree tree = Parse(c.tree);
        EXPECT_EQ(tree.GetRootIndex(), tree.Count() ? 0 : -1);
        EXPECT_EQ(tree.GetLastLeafIndex(), c.lastLeaf);
        std::vector<int> parents;
        for (int i = 0; i < tree.Count(); ++i)
            parents.push_back(tree.GetParentIndex(i));
        EXPECT_EQ(parents, c.parents);
    }
}

TEST(SerializableTreeTest, RemoveAtMovesChildrenToTheParentAndRenumbersEveryList) {
    struct Case {
        const char* tree;
        int index;
        bool removed;
        const char* after;
    };
    // Removal has three steps in effect: the position leaves every list, the removed node's
    // children are appended to its parent's list, and positions above it drop by one. For "A(1,2)
    // B(3) C D" without 1, A's list goes from (1,2) to (2), then (2,3), then (1,2). A list that
    // loses its last entry stays as an empty list.
    const Case cases[] = {
        {"A(1,2) B C", 1, true, "A(1) C"},
        {"A(1) B(2,3) C D", 1, true, "A(1,2) C D"},
        {"A(1,2) B(3) C D", 1, true, "A(1,2) C D"},  // C keeps its place, D is appended
        {"A(1,3) B(2) C D", 2, true, "A(1,2) B() D"},
        {"A(1) B", 0, false, "A(1) B"},      // the root stays
        {"A(1) B C", 2, false, "A(1) B C"},  // listed by no one
        {"A(1) B", 2, false, "A(1) B"},
        {"A(1) B", -1, false, "A(1) B"},
        {"A(1,2) B(3) C(3) D", 3, true, "A(1,2) B() C()"},  // every list forgets it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tree) + " without " + std::to_string(c.index));
        Tree tree = Parse(c.tree);
        EXPECT_EQ(tree.RemoveAt(c.index), c.removed);
        EXPECT_EQ(Describe(tree), c.after);
    }
}

TEST(SerializableTreeTest, RemoveAndSearchesUseTheItemEquality) {
    Tree tree = Parse("A(1,2,3) B C B");
    EXPECT_EQ(tree.IndexOf("B"), 1);
    EXPECT_EQ(tree.LastIndexOf("B"), 3);
    EXPECT_EQ(tree.IndexOf("Z"), -1);
    EXPECT_EQ(tree.LastIndexOf("Z"), -1);
    EXPECT_TRUE(tree.Contains("C"));
    EXPECT_FALSE(tree.Contains("Z"));
    // Only the first match at position 1 goes; A's (1,2,3) becomes (2,3) and is renumbered to
    // (1,2), and the second B stays.
    EXPECT_TRUE(tree.Remove("B"));
    EXPECT_EQ(Describe(tree), "A(1,2) C B");
    EXPECT_FALSE(tree.Remove("Z"));
    EXPECT_FALSE(tree.Remove("A")) << "the root is not removed";
    EXPECT_EQ(Describe(tree), "A(1,2) C B");
}

// A record with a typed equality that ignores case, and no operator==.
struct Name {
    std::string text;
    // Equal lengths are checked first, so one index is valid in both texts below.
    bool Equals(const Name& other) const {
        if (text.size() != other.text.size())
            return false;
        // The casts are needed because tolower is undefined for negative values, which a plain
        // char can hold.
        for (size_t i = 0; i < text.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) !=
                std::tolower(static_cast<unsigned char>(other.text[i])))
                return false;
        return true;
    }
};

TEST(SerializableTreeTest, AnEqualeeTreeComparesThroughTheItemsTypedEquality) {
    // Name has no ==, so the searches and Remove below can work only through its Equals.
    EqualeeSerializableTree<Name> tree;
    tree.Add(Name{"Root"});
    tree.Add(Name{"Leaf"});
    EXPECT_EQ(tree.IndexOf(Name{"LEAF"}), 1);
    EXPECT_TRUE(tree.Remove(Name{"leaf"}));
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_FALSE(Tree(Parse("Root")).Contains("ROOT")) << "the plain tree uses ==";
}

TEST(SerializableTreeTest, CopyToWritesNodeDataInListOrderUpToTheArraysEnd) {
    Tree tree = Parse("A(1,2) B C");
    struct Case {
        size_t size;
        int at;
        Items expected;
    };
    // With size 3 and start 1 there is room for two items, so C is left out without an error. A
    // start at or past the end writes nothing.
    const Case cases[] = {
        {3, 0, {"A", "B", "C"}}, {5, 1, {"-", "A", "B", "C", "-"}},
        {3, 1, {"-", "A", "B"}}, {2, 2, {"-", "-"}},
        {2, 5, {"-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        Items array(c.size, "-");
        tree.CopyTo(&array, c.at);
        EXPECT_EQ(array, c.expected);
    }
    tree.CopyTo(nullptr, 0);  // nothing
    Items array(3, "-");
    EXPECT_THROW(tree.CopyTo(&array, -1), engine::IndexOutOfRangeException);
    EXPECT_EQ(array, Items(3, "-"));
}

TEST(SerializableTreeTest, EnumerationIsDepthFirstPreOrder) {
    struct Case {
        const char* tree;
        Items expected;
    };
    // For "A(3,1) B(2) C D" the walk takes A, then position 3 (D), then position 1 (B) and B's
    // child C.
    const Case cases[] = {
        {"", {}},
        {"A", {"A"}},
        {"A(1,2) B(3) C D", {"A", "B", "D", "C"}},
        {"A(3,1) B(2) C D", {"A", "D", "B", "C"}},  // children in list order, not position
        {"A(1) B(2) C(3) D", {"A", "B", "C", "D"}},
        {"A(1,2) B() C", {"A", "B", "C"}},
        {"A(1) B C", {"A", "B"}},  // a node no one lists is not reached
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        EXPECT_EQ(Enumerate(Parse(c.tree)), c.expected);
    }
}

TEST(SerializableTreeTest, TheEnumeratorRestartsAfterTheEndAndHasNoCurrentItemOutsideAWalk) {
    Tree tree = Parse("A(1) B");
    Tree::Enumerator walk = tree.GetEnumerator();
    const std::string noCurrent =
        "Cannot return current item in tree. No nodes has been traversed yet or tree of type "
        "Kelm.Framework.Utilities.SerializableTree<string> is empty.";
    EXPECT_EQ(ErrorOf([&] { walk.Current(); }), noCurrent);
    ASSERT_TRUE(walk.MoveNext());
    EXPECT_EQ(walk.Current(), "A");
    ASSERT_TRUE(walk.MoveNext());
    EXPECT_EQ(walk.Current(), "B");
    EXPECT_FALSE(walk.MoveNext());
    EXPECT_THROW(walk.Current(), engine::InvalidOperationException);
    ASSERT_TRUE(walk.MoveNext()) << "a further advance starts again at the root";
    EXPECT_EQ(walk.Current(), "A");
    walk.Reset();
    EXPECT_EQ(ErrorOf([&] { walk.Current(); }), noCurrent);
    ASSERT_TRUE(walk.MoveNext());
    walk.Dispose();
    EXPECT_THROW(walk.Current(), engine::InvalidOperationException);

    Tree empty;
    Tree::Enumerator none = empty.GetEnumerator();
    EXPECT_FALSE(none.MoveNext());
    EXPECT_FALSE(none.MoveNext());
}

TEST(SerializableTreeTest, BrokenAuthoredListsRaiseErrorsInsteadOfReadingOutsideOrLooping) {
    EXPECT_THROW(Enumerate(Parse("A(1,5) B")), engine::IndexOutOfRangeException);
    // B lists the root again and closes a cycle; without a check the walk would never end.
    EXPECT_THROW(Enumerate(Parse("A(1) B(0)")), engine::InvalidOperationException);
    EXPECT_THROW(Enumerate(Parse("A(0)")), engine::InvalidOperationException);
    // Following last children goes round the same cycle, 0, 1, 0, so this query has to refuse it
    // as well.
    EXPECT_THROW(Parse("A(1) B(0)").GetLastLeafIndex(), engine::InvalidOperationException);
    EXPECT_THROW(Parse("A(4)").GetLastLeafIndex(), engine::IndexOutOfRangeException);
}

// Lists that share nodes would walk a shared subtree once per way to it: 25 nodes each listing
// the next one twice make 2^24 visits. A node reached a second time is refused instead.
TEST(SerializableTreeTest, ANodeReachedTwiceIsRefusedBeforeTheWalkMultiplies) {
    EXPECT_EQ(ErrorOf([] { Enumerate(Parse("A(1,1) B")); }),
              "Children lists of tree of type Kelm.Framework.Utilities.SerializableTree<string> "
              "reach node with index 1 more than once.");
    // B and C both list D, so the second way to it is refused. RemoveAt works on this same tree;
    // the refusal belongs to the walk.
    EXPECT_THROW(Enumerate(Parse("A(1,2) B(3) C(3) D")), engine::InvalidOperationException);
    Tree doubled;
    // Nodes 0 to 23 each list the next one twice and node 24 ends the chain. They are pushed into
    // m_Nodes directly, since Add links a new item to one parent once.
    for (int i = 0; i < 25; ++i)
        doubled.m_Nodes.push_back(i + 1 < 25 ? Tree::Node("n" + std::to_string(i), {i + 1, i + 1})
                                             : Tree::Node("last"));
    EXPECT_THROW(Enumerate(doubled), engine::InvalidOperationException);
    // A walk that ended or was reset may run again.
    Tree fine = Parse("A(1) B");
    Tree::Enumerator walk = fine.GetEnumerator();
    // Each round takes both items and then the end. The record of reached nodes has to be emptied
    // when a walk ends, or the root would count as reached twice in the second round.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(walk.MoveNext());
        ASSERT_TRUE(walk.MoveNext());
        EXPECT_FALSE(walk.MoveNext());
    }
}

}  // namespace tree_test
