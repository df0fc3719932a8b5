/*
 * Builds the scene that the camera tests share and gives them short ways to read its state. SetUp
 * wires the rig, the switching brain and the brain asset together; MakeCamera and MakeBaseCamera
 * rely on that, as their cameras find the brain through the asset. The remaining helpers and the
 * journal turn results into names and flags that a test can compare directly.
 */
#pragma once
// Camera switching tests: a main camera with the rig's brain and the switching brain linked in
// its asset, and switchable cameras whose rig camera sits on their own object; a journal of the
// cameras' activated and deactivated events.
#include <string>
#include <vector>

#include "engine/cameras/rig_brain.h"
#include "engine/cameras/rig_camera.h"
#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "framework/presentation/camera_switching/camera_brain.h"
#include "framework/presentation/camera_switching/virtual_camera.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace camera_test {

using namespace Kelm::Framework::CameraSwitching;

class CameraTest : public foundation_test::FoundationTest {
  protected:
    // The base SetUp runs before objects are created. The main camera stays inactive until both
    // fields are set, so the brain does not become active without its rig and asset.
    void SetUp() override {
        FoundationTest::SetUp();
        m_BrainAsset = engine::DataAsset::Create<CameraBrainAsset>("CameraBrainAsset");
        engine::SceneObject* main = engine::SceneObject::Create("Main Camera");
        main->SetActive(false);
        m_Rig = main->AddComponent<engine::RigBrain>();
        m_Brain = main->AddComponent<CameraBrain>();
        m_Brain->m_Brain = m_Rig;
        m_Brain->m_BrainAsset = m_BrainAsset;
        main->SetActive(true);
    }

    // The camera is off unless asked otherwise, so creating one does not make it live. The
    // listeners are added before the object can be activated, and each holds its own copy of the
    // name.
    VirtualCamera* MakeCamera(const std::string& name, bool active = false) {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        object->SetActive(false);
        auto* rig = object->AddComponent<engine::RigCamera>();
        auto* camera = object->AddComponent<VirtualCamera>();
        camera->m_RigCamera = rig;
        camera->m_CameraBrain = m_BrainAsset;
        camera->OnActivated.AddListener(engine::Delegate<void()>::Callable(
            [this, name] { m_Journal.push_back(name + " activated"); }));
        camera->OnDeactivated.AddListener(engine::Delegate<void()>::Callable(
            [this, name] { m_Journal.push_back(name + " deactivated"); }));
        object->SetActive(active);
        return camera;
    }
    // The base camera, linked through a link component beside it.
    VirtualCamera* MakeBaseCamera() {
        VirtualCamera* base = MakeCamera("Base");
        auto* asset = engine::DataAsset::Create<VirtualCameraAssetLink>("Base Link");
        engine::SceneObject* holder = engine::SceneObject::Create("Base Link Holder");
        // The link gets its camera and asset while inactive, so both are there when the holder is
        // activated.
        holder->SetActive(false);
        auto* link = holder->AddComponent<VirtualCameraLink>();
        link->m_VirtualCamera = base;
        link->m_VirtualCameraAsset = asset;
        holder->SetActive(true);
        m_Brain->m_BaseTrackCamera = asset;
        return base;
    }
    // Lists names from the oldest entry to the newest. An empty entry shows up as "null" and is
    // not skipped, so a leftover is visible in a comparison.
    std::vector<std::string> Stack() const {
        std::vector<std::string> names;
        for (const auto& entry : m_Brain->TrackedCameras())
            names.push_back(entry ? entry->Name() : "null");
        return names;
    }
    // Reads the object's own flag, which does not mean live: a camera can be on and still lose to
    // one of higher priority.
    static bool On(VirtualCamera* camera) { return camera->GetSceneObject()->ActiveSelf(); }
    // Asks the rig and not the switching brain, so a test sees the effect of a switch.
    std::string LiveName() const {
        engine::RigCamera* live = m_Rig->ActiveVirtualCamera();
        return live != nullptr ? live->Name() : "null";
    }

    CameraBrainAsset* m_BrainAsset = nullptr;
    engine::RigBrain* m_Rig = nullptr;
    CameraBrain* m_Brain = nullptr;
    // SetUp does not empty the journal, so a test that calls it again has to clear the journal
    // itself.
    std::vector<std::string> m_Journal;
};

using Lines = std::vector<std::string>;

}  // namespace camera_test
