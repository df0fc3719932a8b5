#pragma once
// A tree that can be kept as authored data: its nodes sit in one flat list, node 0 is the root,
// and each node lists the positions of its children in that list. Enumeration is depth-first
// pre-order (a node, then its children's subtrees in order).
//
// The lists are authored data, so they may be wrong: a child position outside the list raises
// the node-range error where it is followed, and children lists that lead back into a path
// (a cycle) or reach one node by two ways (listed twice, or by two parents) raise an
// invalid-operation error instead of walking for ever or visiting a shared subtree again and
// again.
#include <cstddef>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/type_info.h"

namespace Kelm::Framework::Utilities {

namespace detail {
template <class T>
concept HasTypedEquals = requires(const T& a, const T& b) {
    { a.Equals(b) } -> std::convertible_to<bool>;
};
template <class>
inline constexpr bool kAlwaysFalse = false;

inline std::string NodeRangeMessage(int count) {
    return "Node index is out of nodes range in tree: (0-" + std::to_string(count - 1) + ")";
}
}  // namespace detail

template <class T>
class SerializableTree {
  public:
    static constexpr int InvalidIndex = -1;

    struct Node {
        Node() = default;
        Node(T data, std::vector<int> children)
            : m_Data(std::move(data)), m_Children(std::move(children)) {}
        // Without a children list: the node has no children.
        explicit Node(T data) : m_Data(std::move(data)) {}

        T m_Data{};
        // Positions in m_Nodes of the children, in order; absent means no children.
        std::optional<std::vector<int>> m_Children;
    };

    class Enumerator {
      public:
        explicit Enumerator(const SerializableTree& tree) : m_Tree(&tree) {}

        // The next node in pre-order; false when the walk has ended (the next call starts again
        // at the root).
        bool MoveNext() {
            const auto& nodes = m_Tree->m_Nodes;
            if (nodes.empty())
                return false;
            if (m_TraversedNodes.empty()) {
                m_Reached.assign(nodes.size(), false);
                Push(0, 0);
                return true;
            }
            const Node& current = m_Tree->CheckedNode(m_TraversedNodes.back());
            if (current.m_Children && !current.m_Children->empty()) {
                Push((*current.m_Children)[0], 0);
                return true;
            }
            while (true) {
                m_TraversedNodes.pop_back();
                const size_t slot = m_Slots.back();
                m_Slots.pop_back();
                if (m_TraversedNodes.empty())
                    return false;
                // The slot of the popped node in its parent's list, not a search for its
                // position: a position listed twice must not bring the walk back.
                const Node& parent = m_Tree->CheckedNode(m_TraversedNodes.back());
                if (parent.m_Children && slot + 1 < parent.m_Children->size()) {
                    Push((*parent.m_Children)[slot + 1], slot + 1);
                    return true;
                }
            }
        }

        const T& Current() const {
            if (m_TraversedNodes.empty())
                throw engine::InvalidOperationException(
                    "Cannot return current item in tree. No nodes has been traversed yet or tree "
                    "of type " +
                    engine::TypeOf(typeid(*m_Tree)).full_name + " is empty.");
            return m_Tree->CheckedNode(m_TraversedNodes.back()).m_Data;
        }
        void Reset() {
            m_TraversedNodes.clear();
            m_Slots.clear();
            m_Reached.clear();
        }
        void Dispose() { Reset(); }

      private:
        void Push(int position, size_t slot) {
            m_Tree->CheckedNode(position);
            // A path longer than the tree has nodes repeats one.
            if (m_TraversedNodes.size() >= m_Tree->m_Nodes.size())
                m_Tree->ThrowCycle(position);
            // A node reached a second time would have its whole subtree walked again: lists
            // sharing nodes can make a small tree take exponentially many steps.
            if (m_Reached.size() != m_Tree->m_Nodes.size())
                m_Reached.resize(m_Tree->m_Nodes.size(), false);
            const auto reached = static_cast<size_t>(position);
            if (m_Reached[reached])
                m_Tree->ThrowReachedTwice(position);
            m_Reached[reached] = true;
            m_TraversedNodes.push_back(position);
            m_Slots.push_back(slot);
        }

        // The path from the root to the current node.
        std::vector<int> m_TraversedNodes;
        // For each entry of the path, its slot in its parent's children list.
        std::vector<size_t> m_Slots;
        // The nodes this walk has visited.
        std::vector<bool> m_Reached;
        const SerializableTree* m_Tree;
    };

    // Range-for over the items in pre-order.
    class Iterator {
      public:
        explicit Iterator(const SerializableTree& tree)
            : m_Enumerator(tree), m_Valid(m_Enumerator.MoveNext()) {}
        const T& operator*() const { return m_Enumerator.Current(); }
        Iterator& operator++() {
            m_Valid = m_Enumerator.MoveNext();
            return *this;
        }
        bool operator==(std::nullptr_t) const { return !m_Valid; }

      private:
        Enumerator m_Enumerator;
        bool m_Valid;
    };

    SerializableTree() = default;
    virtual ~SerializableTree() = default;
    SerializableTree(const SerializableTree&) = default;
    SerializableTree& operator=(const SerializableTree&) = default;
    SerializableTree(SerializableTree&&) noexcept = default;
    SerializableTree& operator=(SerializableTree&&) noexcept = default;

    // ---- The collection contract ----

    virtual int Count() const final { return static_cast<int>(m_Nodes.size()); }
    virtual bool IsReadOnly() const final { return false; }
    // The first item becomes the root, later ones its children.
    virtual void Add(const T& item) final {
        if (!m_Nodes.empty())
            AppendChild(m_Nodes[0], Count());
        m_Nodes.emplace_back(item);
    }
    virtual void Clear() final { m_Nodes.clear(); }
    virtual bool Contains(const T& item) const final { return IndexOf(item) != InvalidIndex; }
    // Node data in list order from arrayIndex on, up to the array's end; an absent array does
    // nothing. The array is not grown.
    virtual void CopyTo(std::vector<T>* array, int arrayIndex) const final {
        if (array == nullptr)
            return;
        if (arrayIndex < 0)
            throw engine::IndexOutOfRangeException();
        size_t target = static_cast<size_t>(arrayIndex);
        for (size_t i = 0; i < m_Nodes.size() && target < array->size(); ++i, ++target)
            (*array)[target] = m_Nodes[i].m_Data;
    }
    // Removes the first node equal to the item; false when none is, or when it is the root.
    virtual bool Remove(const T& item) final { return RemoveAt(IndexOf(item)); }
    virtual Enumerator GetEnumerator() const final { return Enumerator(*this); }

    Iterator begin() const { return Iterator(*this); }
    std::nullptr_t end() const { return nullptr; }

    // ---- Queries ----

    int GetRootIndex() const { return m_Nodes.empty() ? InvalidIndex : 0; }
    // From the root, the last child again and again down to a node without children.
    int GetLastLeafIndex() const {
        if (m_Nodes.empty())
            return InvalidIndex;
        int index = 0;
        for (size_t steps = 0;; ++steps) {
            const Node& node = CheckedNode(index);
            if (!node.m_Children || node.m_Children->empty())
                return index;
            if (steps >= m_Nodes.size())
                ThrowCycle(index);
            index = node.m_Children->back();
        }
    }
    const T& GetItem(int nodeIndex) const { return CheckedNode(nodeIndex).m_Data; }
    int GetChildrenCount(int nodeIndex) const {
        const Node& node = CheckedNode(nodeIndex);
        return node.m_Children ? static_cast<int>(node.m_Children->size()) : 0;
    }
    int GetChild(int nodeIndex, int childIndex) const {
        const Node& node = CheckedNode(nodeIndex);
        if (!node.m_Children)
            throw engine::InvalidOperationException("Children list in specified node with index " +
                                                    std::to_string(nodeIndex) +
                                                    " is null. Tree cannot return its children.");
        if (node.m_Children->empty())
            throw engine::InvalidOperationException("Specified node with index " +
                                                    std::to_string(nodeIndex) +
                                                    " has no children. Tree cannot return its "
                                                    "children.");
        if (childIndex < 0 || childIndex >= static_cast<int>(node.m_Children->size()))
            throw engine::IndexOutOfRangeException("Child index " + std::to_string(childIndex) +
                                                   " is out of children range of node with index " +
                                                   std::to_string(nodeIndex));
        return (*node.m_Children)[static_cast<size_t>(childIndex)];
    }
    // The first node in list order that lists the node as a child; -1 for the root and for a
    // node no one lists.
    int GetParentIndex(int nodeIndex) const {
        if (nodeIndex < 0 || nodeIndex >= Count())
            throw engine::IndexOutOfRangeException("Tree does not have node with index " +
                                                   std::to_string(nodeIndex));
        for (size_t i = 0; i < m_Nodes.size(); ++i) {
            const auto& children = m_Nodes[i].m_Children;
            if (!children)
                continue;
            for (int child : *children)
                if (child == nodeIndex)
                    return static_cast<int>(i);
        }
        return InvalidIndex;
    }
    int IndexOf(const T& item) const {
        for (size_t i = 0; i < m_Nodes.size(); ++i)
            if (IsEqual(m_Nodes[i].m_Data, item))
                return static_cast<int>(i);
        return InvalidIndex;
    }
    int LastIndexOf(const T& item) const {
        for (size_t i = m_Nodes.size(); i-- > 0;)
            if (IsEqual(m_Nodes[i].m_Data, item))
                return static_cast<int>(i);
        return InvalidIndex;
    }

    // ---- Changes ----

    void Add(const T& item, int parentIndex) {
        Node& parent = CheckedNode(parentIndex);
        AppendChild(parent, Count());
        m_Nodes.emplace_back(item);
    }
    // Each item in order as a new child of the parent; nothing for absent items.
    void AddRange(const std::vector<T>* items, int parentIndex) {
        if (items == nullptr)
            return;
        CheckedNode(parentIndex);
        for (const T& item : *items)
            Add(item, parentIndex);
    }
    void AddRange(const std::vector<T>& items, int parentIndex) { AddRange(&items, parentIndex); }

    // Removes a node other than the root; its children move to the end of its parent's
    // children. Later nodes move down by one and every children list follows them.
    bool RemoveAt(int nodeIndex) {
        if (nodeIndex < 0 || nodeIndex >= Count())
            return false;
        const int parentIndex = GetParentIndex(nodeIndex);
        if (parentIndex == InvalidIndex)
            return false;
        Node& parent = m_Nodes[static_cast<size_t>(parentIndex)];
        if (const auto& moved = m_Nodes[static_cast<size_t>(nodeIndex)].m_Children) {
            const std::vector<int> children = *moved;
            for (int child : children)
                AppendChild(parent, child);
        }
        m_Nodes.erase(m_Nodes.begin() + nodeIndex);
        for (Node& node : m_Nodes) {
            if (!node.m_Children)
                continue;
            std::vector<int>& children = *node.m_Children;
            for (size_t i = children.size(); i-- > 0;) {
                if (children[i] == nodeIndex)
                    children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
                else if (children[i] > nodeIndex)
                    --children[i];
            }
        }
        return true;
    }

    // Authored.
    std::vector<Node> m_Nodes;

  protected:
    // By default the items' own equality.
    virtual bool IsEqual(const T& item1, const T& item2) const {
        if constexpr (std::equality_comparable<T>)
            return item1 == item2;
        else if constexpr (detail::HasTypedEquals<T>)
            return item1.Equals(item2);
        else
            static_assert(detail::kAlwaysFalse<T>, "tree items need an equality");
    }

  private:
    const Node& CheckedNode(int nodeIndex) const {
        if (nodeIndex < 0 || nodeIndex >= Count())
            throw engine::IndexOutOfRangeException(detail::NodeRangeMessage(Count()));
        return m_Nodes[static_cast<size_t>(nodeIndex)];
    }
    Node& CheckedNode(int nodeIndex) {
        return const_cast<Node&>(std::as_const(*this).CheckedNode(nodeIndex));
    }
    static void AppendChild(Node& node, int child) {
        if (!node.m_Children)
            node.m_Children.emplace();
        node.m_Children->push_back(child);
    }
    [[noreturn]] void ThrowCycle(int nodeIndex) const {
        throw engine::InvalidOperationException(
            "Children lists of tree of type " + engine::TypeOf(typeid(*this)).full_name +
            " lead back to node with index " + std::to_string(nodeIndex) + ".");
    }
    [[noreturn]] void ThrowReachedTwice(int nodeIndex) const {
        throw engine::InvalidOperationException(
            "Children lists of tree of type " + engine::TypeOf(typeid(*this)).full_name +
            " reach node with index " + std::to_string(nodeIndex) + " more than once.");
    }
};

// A tree whose items compare through their own typed equality, Equals(const T&).
template <class T>
class EqualeeSerializableTree : public SerializableTree<T> {
  protected:
    bool IsEqual(const T& item1, const T& item2) const override { return item1.Equals(item2); }
};

}  // namespace Kelm::Framework::Utilities
