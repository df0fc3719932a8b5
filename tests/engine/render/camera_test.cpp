/*
 * Checks how the main camera is chosen and how points convert between world and viewport space.
 * Cameras are built in a live scene by a shared helper, since the choice of main camera depends on
 * what the scene holds. The conversions are tested first from the default pose against worked
 * values, then from a moved and turned pose, where a round trip stands in for expected numbers.
 */
#include "engine/render/camera.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

using engine::Camera;
using engine::SceneObject;

class CameraTest : public EngineTest {
  protected:
    static Camera* MakeCamera(const char* name, bool main) {
        auto* camera = SceneObject::Create(name)->AddComponent<Camera>();
        camera->m_IsMainCamera = main;
        return camera;
    }
};

TEST_F(CameraTest, MainIsTheFirstMarkedCameraThatIsActiveAndEnabled) {
    EXPECT_EQ(Camera::Main(), nullptr);
    MakeCamera("Unmarked", false);
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* off = MakeCamera("Off", true);
    Camera* hidden = MakeCamera("Hidden", true);
    Camera* second = MakeCamera("Second", true);
    Camera* third = MakeCamera("Third", true);
    // Two ways to be passed over: a disabled component, and an enabled one on an inactive object.
    // Both precede Second, so creation order alone would pick the wrong camera.
    off->SetEnabled(false);
    hidden->GetSceneObject()->SetActive(false);
    EXPECT_EQ(Camera::Main(), second);
    // The frame lets the destruction take effect before the next check; what Main returns in
    // between is left open.
    engine::Destroy(second->GetSceneObject());
    Frames(1);
    EXPECT_EQ(Camera::Main(), third);
}

// A world point and its viewport equivalent, used in both directions. Viewport x and y run from 0
// at the left and bottom to 1 at the right and top; z is the distance ahead in world units.
struct ViewportCase {
    const char* name;
    bool orthographic;
    glm::vec3 world;
    glm::vec3 viewport;
};

TEST_F(CameraTest, WorldAndViewportPointsConvertBothWays) {
    // Vertical field of view 90 degrees (half height 1 per unit of distance) or orthographic
    // half height 5; both twice as wide as high.
    const ViewportCase cases[] = {
        {"centre ahead", false, {0, 0, 10}, {0.5f, 0.5f, 10}},
        {"right edge", false, {20, 0, 10}, {1, 0.5f, 10}},
        {"quarter up left", false, {-5, 2.5f, 5}, {0.25f, 0.75f, 5}},
        {"orthographic corner", true, {10, -5, 3}, {1, 0, 3}},
        {"orthographic inside", true, {5, 2.5f, 1}, {0.75f, 0.75f, 1}},
    };
    Camera* camera = MakeCamera("Eye", true);
    camera->m_FieldOfView = 90;
    camera->m_Aspect = 2;
    camera->m_OrthographicSize = 5;
    for (const ViewportCase& c : cases) {
        SCOPED_TRACE(c.name);
        camera->SetOrthographic(c.orthographic);
        // For "quarter up left", distance 5 gives half height 5 and half width 10, so x is -5 / 10
        // = -0.5, which maps to 0.25, and y is 2.5 / 5 = 0.5, which maps to 0.75.
        EXPECT_TRUE(engine::Approximately(camera->WorldToViewportPoint(c.world), c.viewport));
        EXPECT_TRUE(engine::Approximately(camera->ViewportToWorldPoint(c.viewport), c.world));
    }
}

TEST_F(CameraTest, ConversionsFollowTheCamerasPoseAndStayFiniteOnItsPlane) {
    Camera* camera = MakeCamera("Eye", true);
    engine::Transform* transform = camera->GetTransform();
    transform->SetPosition({1, 2, 3});
    transform->SetRotation(engine::Euler(20, 135, 0));
    glm::vec3 ahead = transform->Position() + transform->Forward() * 7.0f;
    EXPECT_TRUE(engine::Approximately(camera->WorldToViewportPoint(ahead), {0.5f, 0.5f, 7}));
    glm::vec3 viewport{0.1f, 0.8f, 4};
    glm::vec3 world = camera->ViewportToWorldPoint(viewport);
    EXPECT_TRUE(engine::Approximately(camera->WorldToViewportPoint(world), viewport));

    // This point lies beside the camera at distance zero, where a plain perspective divide would
    // give infinity or NaN.
    glm::vec3 onPlane = camera->WorldToViewportPoint(transform->Position() + transform->Right());
    EXPECT_TRUE(std::isfinite(onPlane.x) && std::isfinite(onPlane.y));
    EXPECT_EQ(camera->WorldToViewportPoint(transform->Position()).x, 0.5f);
}

}  // namespace
}  // namespace engine_test
