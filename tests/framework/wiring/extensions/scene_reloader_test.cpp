// Reloading the current scene from a wired button, through the engine's scene loading.
#include "framework/wiring/extensions/scene_reloader.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/data_asset.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "tests/framework/wiring/extensions/extensions_test_support.h"

namespace extensions_test {
namespace {

using Extensions::SceneReloader;

// Two scenes, each with a reset button wired to the reloader asset and a crate that counts the
// times it was built.
class SceneReloaderTest : public ExtensionsTest {
  protected:
    void SetUp() override {
        ExtensionsTest::SetUp();
        reloader = engine::DataAsset::Create<SceneReloader>("SceneReloader");
        for (const char* name : {"Menu", "Level"})
            engine::SceneManager::RegisterScene(name, [this, name] { Build(name); });
    }
    void Build(const std::string& scene) {
        Journal().push_back("built " + scene);
        auto* button = Make<Publisher>("Reset");
        Make<Handler>("Crate");
        Wire({Link(button, kOnPing, reloader, 0)});
    }
    static Publisher* Button() { return engine::FindFirstObjectOfType<Publisher>(); }

    SceneReloader* reloader = nullptr;
};

TEST_F(SceneReloaderTest, ReloadsTheActiveSceneAtTheEndOfTheFrame) {
    engine::SceneManager::LoadScene("Level");
    EndFrame();
    const engine::Ref<Handler> crate(engine::FindFirstObjectOfType<Handler>());

    Button()->OnPing.Invoke();
    EXPECT_TRUE(crate);  // nothing happens before the frame ends
    EndFrame();
    EXPECT_FALSE(crate);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().Name(), "Level");
    EXPECT_EQ(Journal(), (Lines{"built Level", "built Level"}));

    // The new scene's button is wired again to the same asset.
    Button()->OnPing.Invoke();
    EndFrame();
    EXPECT_EQ(Journal().size(), 3u);
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(SceneReloaderTest, ASceneOutsideTheBuildIsNotReloaded) {
    Make<Handler>("Crate");
    auto* button = Make<Publisher>("Reset");
    Wire({Link(button, kOnPing, reloader, 0)});

    button->OnPing.Invoke();
    EndFrame();
    EXPECT_TRUE(Journal().empty());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("is not in the build"), std::string::npos) << Errors()[0];
}

}  // namespace
}  // namespace extensions_test
