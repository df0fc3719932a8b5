#pragma once
// A tree of flags: a node is satisfied when its own flag has the wanted value, or else when any
// (or all) of its children are. A scene component offers one node's satisfaction as a bool
// getter to the condition components.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "framework/foundation/resources/int_resource.h"
#include "framework/foundation/utilities/serializable_tree.h"
#include "framework/foundation/values/value_interfaces.h"

namespace Kelm::Framework::PrimaryResourceSystem {

struct ConditionResource {
    engine::Ref<BoolResource> m_Condition;
    // True: the node is satisfied when any child is; false: only when all are.
    bool m_IfAny = false;

    // Two absent (unset or destroyed) flags are equal.
    friend bool operator==(const ConditionResource& a, const ConditionResource& b) {
        return a.m_Condition == b.m_Condition && a.m_IfAny == b.m_IfAny;
    }
};

class ConditionResourceTree : public Utilities::SerializableTree<ConditionResource> {};

// Menu "KELM/Framework/PrimaryResourceSystem/NestedCondition".
class NestedCondition : public engine::DataAsset {
  public:
    NestedCondition() = default;

    // The node test of the first node (in list order) whose flag is the given one; false when no
    // node holds it. An absent or destroyed flag matches the first node whose flag is absent or
    // destroyed.
    bool IsSatisfied(BoolResource* internalCondition) const;

    // Authored: the value the flags must have.
    bool m_IsTrueSatisfiable = true;
    ConditionResourceTree m_ConditionTree;

  private:
    // depth counts the nodes on the path from the tested node, so that children lists leading
    // back into the path raise an error instead of recursing for ever.
    // `reached` marks the nodes this evaluation has tested: one reached again is refused, as a
    // shared subtree would be evaluated again and again.
    bool IsNodeSatisfied(int nodeIndex, size_t depth, std::vector<bool>& reached) const;
    bool AreChildrenSatisfied(int nodeIndex, size_t depth, std::vector<bool>& reached) const;
};

class IsNestedConditionSatisfied : public engine::Behaviour, public Values::IValueGetter<bool> {
  public:
    // The condition asset's answer for the node's flag. Needs the asset.
    bool GetValue() const override;

    // Authored.
    engine::Ref<NestedCondition> m_ConditionTree;
    engine::Ref<BoolResource> m_ConditionNode;
};

}  // namespace Kelm::Framework::PrimaryResourceSystem
