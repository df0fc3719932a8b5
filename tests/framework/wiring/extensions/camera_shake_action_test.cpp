// Camera shakes from a wired button: the shake, the move back, a shake during a shake, and the
// tween handle that must never reach a tween that reused its slot.
#include "framework/wiring/extensions/camera_shake_action.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/animation/tween.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "tests/framework/wiring/extensions/extensions_test_support.h"

namespace extensions_test {
namespace {

using Extensions::CameraShakeAction;

const glm::vec3 kHome{1, 2, -10};

class CameraShakeTest : public ExtensionsTest {
  protected:
    static engine::Camera* MakeCamera(const char* name, bool main, const glm::vec3& at) {
        auto* object = engine::SceneObject::Create(name);
        object->GetTransform()->SetPosition(at);
        auto* camera = object->AddComponent<engine::Camera>();
        camera->m_IsMainCamera = main;
        return camera;
    }
    template <class F>
    CameraShakeAction* MakeShake(F&& author) {
        auto* shake = Author<CameraShakeAction>("Shake", author);
        button = Make<Publisher>("Button");
        Wire({Link(button, kOnPing, shake, 0)});
        return shake;
    }
    CameraShakeAction* MakeShake() {
        return MakeShake([](CameraShakeAction&) {});
    }
    static float Distance(engine::Camera* camera, const glm::vec3& to) {
        return glm::length(camera->GetTransform()->Position() - to);
    }

    Publisher* button = nullptr;
};

TEST_F(CameraShakeTest, ShakesTheMainCameraAndMovesItBack) {
    engine::Camera* camera = MakeCamera("Main", true, kHome);
    CameraShakeAction* shake = MakeShake();

    button->OnPing.Invoke();
    EXPECT_TRUE(shake->IsShaking());
    Frames(2, 0.1f);
    EXPECT_GT(Distance(camera, kHome), 0.01f);
    Frames(8, 0.1f);  // the shake's second ends; the move back takes 0.3 s
    Frames(4, 0.1f);
    EXPECT_FALSE(shake->IsShaking());
    EXPECT_LT(Distance(camera, kHome), 1e-4f);
    EXPECT_EQ(engine::Tween::Count(), 0);
}

TEST_F(CameraShakeTest, AShakeDuringAShakeReturnsToThePositionBeforeTheFirst) {
    engine::Camera* camera = MakeCamera("Main", true, kHome);
    CameraShakeAction* shake = MakeShake([](CameraShakeAction& s) { s.m_ShakeDuration = 0.5f; });

    button->OnPing.Invoke();
    Frames(3, 0.1f);
    ASSERT_GT(Distance(camera, kHome), 0.01f);
    button->OnPing.Invoke();
    EXPECT_EQ(engine::Tween::Count(), 1);  // the first was ended, not completed
    Frames(6, 0.1f);                       // the second shake ended off home; moving back
    ASSERT_TRUE(shake->IsShaking());
    button->OnPing.Invoke();  // during the move back: a new shake, home stays the first one
    Frames(10, 0.1f);
    EXPECT_FALSE(shake->IsShaking());
    EXPECT_LT(Distance(camera, kHome), 1e-4f);
}

TEST_F(CameraShakeTest, AnInactiveShakeNeverMovesTheCamera) {
    engine::Camera* camera = MakeCamera("Main", true, kHome);
    CameraShakeAction* shake = MakeShake([](CameraShakeAction& s) { s.m_IsActive = false; });
    button->OnPing.Invoke();
    Frames(5, 0.1f);
    EXPECT_FALSE(shake->IsShaking());
    EXPECT_EQ(camera->GetTransform()->Position(), kHome);
    EXPECT_EQ(engine::Tween::Count(), 0);
}

TEST_F(CameraShakeTest, TheSetCameraIsShakenAndNoCameraIsReported) {
    engine::Camera* main = MakeCamera("Main", true, kHome);
    engine::Camera* side = MakeCamera("Side", false, {5, 0, 0});
    CameraShakeAction* shake = MakeShake([&](CameraShakeAction& s) { s.m_Camera = side; });
    button->OnPing.Invoke();
    Frames(2, 0.1f);
    EXPECT_EQ(main->GetTransform()->Position(), kHome);
    EXPECT_GT(Distance(side, {5, 0, 0}), 0.01f);
    Frames(20, 0.1f);
    EXPECT_LT(Distance(side, {5, 0, 0}), 1e-4f);

    shake->m_Camera = nullptr;
    main->m_IsMainCamera = false;
    button->OnPing.Invoke();
    EXPECT_FALSE(shake->IsShaking());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("no camera to shake"), std::string::npos) << Errors()[0];
}

TEST_F(CameraShakeTest, AHandleWhoseTweenWasDroppedNeverCommandsTheTweenInItsSlot) {
    engine::Camera* first = MakeCamera("First", true, kHome);
    CameraShakeAction* shake = MakeShake();
    button->OnPing.Invoke();
    Frames(2, 0.1f);

    // The camera goes at the end of this frame, and its shake with it at the next tween update,
    // without any callback: the handle stays set.
    engine::Destroy(first->GetSceneObject());
    Frames(2, 0.1f);
    EXPECT_EQ(engine::Tween::Count(), 0);
    EXPECT_FALSE(shake->IsShaking());

    // Another tween takes the freed slot; a new shake must leave it alone.
    float value = 0;
    engine::TweenHandle other = engine::Tween::To(
        0, 1, 10, engine::Delegate<void(float)>::Callable([&value](float v) { value = v; }));
    engine::Camera* second = MakeCamera("Second", true, {0, 5, 0});
    button->OnPing.Invoke();
    EXPECT_TRUE(other.IsActive());
    EXPECT_EQ(engine::Tween::Count(), 2);
    Frames(20, 0.1f);
    EXPECT_TRUE(other.IsActive());
    EXPECT_GT(value, 0);
    // The second camera started its own chain: it returns to where it stood, not to the first's.
    EXPECT_LT(Distance(second, {0, 5, 0}), 1e-4f);
}

TEST_F(CameraShakeTest, TheChainEndsAtHomeWhenTheShakeComponentGoesAway) {
    engine::Camera* camera = MakeCamera("Main", true, kHome);
    CameraShakeAction* shake = MakeShake([](CameraShakeAction& s) { s.m_ShakeDuration = 0.5f; });
    button->OnPing.Invoke();
    Frames(2, 0.1f);
    button->OnPing.Invoke();  // the second shake starts off home
    Frames(1, 0.1f);
    engine::Destroy(shake->GetSceneObject());
    Frames(15, 0.1f);
    EXPECT_LT(Distance(camera, kHome), 1e-4f);
    EXPECT_EQ(engine::Tween::Count(), 0);
    EXPECT_TRUE(m_Log.Entries().empty());
}

}  // namespace
}  // namespace extensions_test
