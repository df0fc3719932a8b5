/*
 * Binds text components to float and int resources and checks the string that lands in the label.
 * MakeText assembles the component on an inactive object, so a test can still set the precision or
 * format before activation makes it read the resource. After that the tests only change the
 * resource and read m_Label.
 */
#include "framework/ui/resource_texts/resource_text.h"

#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "tests/framework/ui/ui_framework_test_support.h"

namespace ui_test {
namespace {

using Kelm::Framework::PrimaryResourceSystem::FloatResource;
using Kelm::Framework::PrimaryResourceSystem::IntResource;
using namespace Kelm::Framework::UI::PrimaryResourceSystem;

class ResourceTextTest : public UITest {
  protected:
    template <class T, class R>
    T* MakeText(R* resource) {
        auto* object = engine::SceneObject::Create("Text");
        object->SetActive(false);
        auto* text = object->AddComponent<T>();
        text->m_Resource = resource;
        text->m_Text = m_Label = object->AddComponent<engine::Text>();
        return text;
    }
    engine::Text* m_Label = nullptr;
};

TEST_F(ResourceTextTest, TheTextShowsTheValueAtEnableAndFollowsEveryChange) {
    auto* energy = engine::DataAsset::Create<FloatResource>("Energy");
    // Set before the text is enabled, so "12.3" has to come from the enable itself and not from a
    // change.
    energy->SetValue(12.345f);
    auto* text = MakeText<FloatResourceText>(energy);
    text->m_FloatingPresision = 1;
    text->GetSceneObject()->SetActive(true);
    EXPECT_EQ(m_Label->GetText(), "12.3");
    energy->SetValue(12345.0f);
    EXPECT_EQ(m_Label->GetText(), "12.3K");
    text->SetEnabled(false);
    energy->SetValue(7.0f);
    EXPECT_EQ(m_Label->GetText(), "12.3K");
}

struct FormatCase {
    const char* format;
    int value;
    const char* shown;
};

TEST_F(ResourceTextTest, TheRichTextPutsTheFormattedCountIntoItsFormat) {
    const FormatCase cases[] = {
        {"x{0}", 12345, "x12.3K"},
        {"{0} / {0}", 12, "12 / 12"},
        {"{1} {{0}} 100%", 3, "{1} {3} 100%"},  // only "{0}" is a placeholder
        {"no place", 3, "no place"},
    };
    auto* coins = engine::DataAsset::Create<IntResource>("Coins");
    auto* text = MakeText<IntResourceTMProText>(coins);
    text->GetSceneObject()->SetActive(true);
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.format);
        text->m_Format = c.format;
        // The last two cases both set 3, so "no place" is expected although the number itself has
        // not changed.
        coins->SetValue(c.value);
        EXPECT_EQ(m_Label->GetText(), c.shown);
    }
    // MakeText points m_Label at the new object's label, so the last check reads the plain text;
    // coins still holds 3 from the final case.
    auto* plain = MakeText<IntResourceText>(coins);
    plain->GetSceneObject()->SetActive(true);
    EXPECT_EQ(m_Label->GetText(), "3");
}

}  // namespace
}  // namespace ui_test
