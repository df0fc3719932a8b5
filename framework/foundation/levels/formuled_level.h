#pragma once
// A level resource joined with a formula, so that the value at the current level is one call.
#include <concepts>

#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "framework/foundation/levels/formula_asset.h"
#include "framework/foundation/levels/level_resource.h"

namespace Kelm::Framework::LevelUpgrading {

class BaseFormuledLevel : public engine::DataAsset {
  public:
    // Absent when unset or destroyed.
    virtual ILevelResource* LevelResource() const = 0;
    Formulation::FormulaAsset* Formula() const { return m_Formula.Get(); }

    // The formula at the level. Throws NullReferenceException without a formula or a level
    // resource (MissingReferenceException for a destroyed formula).
    float CalculateValue() const;

    // Authored.
    engine::Ref<Formulation::FormulaAsset> m_Formula;

  protected:
    BaseFormuledLevel() = default;
};

// TLevel: a level resource data asset.
template <class TLevel>
requires std::derived_from<TLevel, ILevelResource> && std::derived_from<TLevel, engine::Object>
class FormuledLevel : public BaseFormuledLevel {
  public:
    ILevelResource* LevelResource() const override { return m_Level.Get(); }
    TLevel* CustomLevelResource() const { return m_Level.Get(); }

    // Authored.
    engine::Ref<TLevel> m_Level;

  protected:
    FormuledLevel() = default;
};

// Menu "KELM/Framework/LevelUpgrading/NormalFormuledLevel", file name NormalFormuledLevel.
class NormalFormuledLevel : public FormuledLevel<LevelUpgrading::LevelResource> {
  public:
    NormalFormuledLevel() = default;
};

}  // namespace Kelm::Framework::LevelUpgrading
