/*
 * Turns a resource value into display text with NumberFormat::FormatHuge; the float variant also
 * passes its digit count, and the last variant splices the number into a template.
 */
#include "framework/ui/resource_texts/resource_text.h"

#include "framework/foundation/utilities/number_format.h"

namespace Kelm::Framework::UI::PrimaryResourceSystem {

using Utilities::NumberFormat;

void FloatResourceText::UpdateUI(float value) {
    Text()->SetText(NumberFormat::FormatHuge(value, m_FloatingPresision));
}

void IntResourceText::UpdateUI(int value) {
    Text()->SetText(NumberFormat::FormatHuge(value));
}

void IntResourceTMProText::UpdateUI(int value) {
    const std::string number = NumberFormat::FormatHuge(value);
    std::string text;
    size_t from = 0;
    for (size_t at = m_Format.find("{0}"); at != std::string::npos;
         at = m_Format.find("{0}", from)) {
        text.append(m_Format, from, at - from);
        text += number;
        // Skips the three placeholder characters: "x{0}" with number "7" appends "x" and "7",
        // leaving from at 4 and an empty tail.
        from = at + 3;
    }
    text.append(m_Format, from, std::string::npos);
    Text()->SetText(text);
}

}  // namespace Kelm::Framework::UI::PrimaryResourceSystem
