/*
 * Feeds the current level, converted to float, into the formula. The formula is dereferenced
 * first, so its absence surfaces before a missing level.
 */
#include "framework/foundation/levels/formuled_level.h"

#include "engine/core/exceptions.h"

namespace Kelm::Framework::LevelUpgrading {

float BaseFormuledLevel::CalculateValue() const {
    const Formulation::FormulaAsset& formula = *m_Formula;
    const ILevelResource* level = LevelResource();
    if (level == nullptr)
        throw engine::NullReferenceException();
    return formula.Calculate(static_cast<float>(level->Level()));
}

}  // namespace Kelm::Framework::LevelUpgrading
