/*
 * Evaluates a tree of flags depth first. IsSatisfied finds the start node, IsNodeSatisfied tests
 * that node's flag and turns to AreChildrenSatisfied if it does not decide, and that method calls
 * back for each child until the result is known. The depth and the marks of visited nodes travel
 * along, so malformed children lists raise an error.
 */
#include "framework/foundation/resources/nested_condition.h"

#include <string>

#include "engine/core/exceptions.h"

namespace Kelm::Framework::PrimaryResourceSystem {

bool NestedCondition::IsSatisfied(BoolResource* internalCondition) const {
    BoolResource* wanted = engine::IsAlive(internalCondition) ? internalCondition : nullptr;
    const auto& nodes = m_ConditionTree.m_Nodes;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].m_Data.m_Condition.Get() == wanted) {
            // The marks are new for each call, so nodes tested by an earlier evaluation are not
            // refused.
            std::vector<bool> reached(nodes.size(), false);
            return IsNodeSatisfied(static_cast<int>(i), 0, reached);
        }
    }
    return false;
}

bool NestedCondition::IsNodeSatisfied(int nodeIndex, size_t depth,
                                      std::vector<bool>& reached) const {
    const ConditionResource& condition = m_ConditionTree.GetItem(nodeIndex);
    // Among 3 nodes a path without repeats has depths 0 to 2, so depth 3 proves a loop. A shorter
    // loop, such as 0, 1, 0, meets the mark test below first.
    if (depth >= static_cast<size_t>(m_ConditionTree.Count()))
        throw engine::InvalidOperationException("Children lists of the condition tree of " +
                                                ToString() + " lead back to node with index " +
                                                std::to_string(nodeIndex) + ".");
    if (reached[static_cast<size_t>(nodeIndex)])
        throw engine::InvalidOperationException("Children lists of the condition tree of " +
                                                ToString() + " reach node with index " +
                                                std::to_string(nodeIndex) + " more than once.");
    reached[static_cast<size_t>(nodeIndex)] = true;
    if (BoolResource* flag = condition.m_Condition.Get()) {
        // A flag with the other value does not fail the node; its children can still satisfy it.
        if (flag->GetValue() == m_IsTrueSatisfiable)
            return true;
    }
    return AreChildrenSatisfied(nodeIndex, depth, reached);
}

bool NestedCondition::AreChildrenSatisfied(int nodeIndex, size_t depth,
                                           std::vector<bool>& reached) const {
    const int count = m_ConditionTree.GetChildrenCount(nodeIndex);
    // Without this return a leaf with m_IfAny false would skip the loop and end as satisfied.
    if (count == 0)
        return false;
    const bool ifAny = m_ConditionTree.GetItem(nodeIndex).m_IfAny;
    for (int c = 0; c < count; ++c) {
        const bool passed =
            IsNodeSatisfied(m_ConditionTree.GetChild(nodeIndex, c), depth + 1, reached);
        if (ifAny && passed)
            return true;
        if (!ifAny && !passed)
            return false;
    }
    // No child decided early: for "any" none passed, for "all" none failed.
    return !ifAny;
}

bool IsNestedConditionSatisfied::GetValue() const {
    return m_ConditionTree->IsSatisfied(m_ConditionNode.Get());
}

}  // namespace Kelm::Framework::PrimaryResourceSystem
