/*
 * Exercises link components that register a component in a shared asset, with a camera link asset
 * that writes its hook calls to the journal. The fixture creates that asset for each test, and
 * MakeLink prepares an inactive object, fills the link and then activates it. The tests toggle,
 * destroy or replace links and compare the asset's LinkedObject with the journal and the log. A
 * destruction is followed by one frame step before its effects are checked. The closing tests put
 * the built-in link and asset types through one create-and-destroy cycle and copy a template.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/foundation/links/built_in_links.h"
#include "tests/engine/engine_test_fixture.h"

namespace component_link_test {

using engine::DataAsset;
using engine::LogLevel;
using engine::SceneObject;
using engine_test::Journal;
using engine_test::Lines;
using namespace Kelm::Framework::ComponentAssetLinking;

// A camera link asset that records its hooks.
class NotedCameraLink : public CameraAssetLink {
  protected:
    void OnLinkComponent(engine::Camera* camera) override {
        Journal().push_back("link " + camera->Name());
    }
    // Reads the camera's name, so the camera must still be usable when the asset unlinks it while
    // its object is being destroyed.
    void OnUnlinkComponent(engine::Camera* camera) override {
        Journal().push_back("unlink " + camera->Name());
    }
};

class ComponentLinkTest : public engine_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_Asset = DataAsset::Create<NotedCameraLink>("Cams");
    }
    // An object with a camera and a link to m_Asset; inactive so settings apply before creation.
    CameraLink* MakeLink(const std::string& name, bool force = true, bool unlinkOnDisable = false,
                         bool activate = true) {
        SceneObject* object = SceneObject::Create(name);
        // While the object is inactive the link's creation hook waits; otherwise it would run
        // inside AddComponent, with neither camera nor asset set.
        object->SetActive(false);
        auto* link = object->AddComponent<CameraLink>();
        link->m_Camera = object->AddComponent<engine::Camera>();
        link->m_Asset = m_Asset;
        link->ForceLinkOnEnable = force;
        link->UnlinkOnDisable = unlinkOnDisable;
        // Creation and the first enable both run inside this call, so with force one MakeLink
        // leaves two "link" entries in the journal.
        object->SetActive(activate);
        return link;
    }
    // Keeps log order and drops the other levels, so comparing the whole list also catches an
    // unexpected extra error.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& entry : m_Log.Entries())
            if (entry.level == LogLevel::Error)
                out.push_back(entry.message);
        return out;
    }

    // Links from MakeLink share this one asset and so compete for its single linked component.
    NotedCameraLink* m_Asset = nullptr;
};

TEST_F(ComponentLinkTest, WithoutForceTheFirstWinsAndTheSecondIsReported) {
    CameraLink* first = MakeLink("First", false);
    CameraLink* second = MakeLink("Second", false);
    EXPECT_EQ(m_Asset->LinkedObject(), first->LinkedObject());
    // One error, not two: without force the attempt is made at creation and not repeated by the
    // enable that follows. The message names the holder of the asset first and the refused camera
    // last.
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{
                  "Cams (component_link_test.NotedCameraLink): Another Component "
                  "(First (engine.Camera)) is already linked to this asset. Check other components "
                  "with field of type component_link_test.NotedCameraLink or choose another "
                  "component_link_test.NotedCameraLink for Second (engine.Camera)."}));

    // After the first is destroyed the asset stays empty until some link runs again.
    engine::Destroy(first->GetSceneObject());
    Frames(1);
    EXPECT_EQ(m_Asset->LinkedObject(), nullptr);
    // Toggling does not fill the free asset, because without ForceLinkOnEnable an enable makes no
    // attempt to link.
    second->GetSceneObject()->SetActive(false);
    second->GetSceneObject()->SetActive(true);
    EXPECT_EQ(m_Asset->LinkedObject(), nullptr);
    // Second left no entry at all, so a refused link never reaches the hook.
    EXPECT_EQ(Journal(), (Lines{"link First", "unlink First"}));
}

TEST_F(ComponentLinkTest, WithForceTheNewestLinkWinsAtCreationAndAtEveryEnable) {
    CameraLink* first = MakeLink("First");
    MakeLink("Second");
    EXPECT_EQ(m_Asset->LinkedObject()->Name(), "Second");
    // First lost the asset to Second. Its disable leaves Second linked because UnlinkOnDisable is
    // false, and its enable then takes the asset back by force.
    first->GetSceneObject()->SetActive(false);
    first->GetSceneObject()->SetActive(true);
    EXPECT_EQ(m_Asset->LinkedObject(), first->LinkedObject());
    EXPECT_TRUE(Errors().empty());
    // Creation links, then the first enable links again.
    EXPECT_EQ(Journal(),
              (Lines{"link First", "link First", "link Second", "link Second", "link First"}));
}

TEST_F(ComponentLinkTest, DisablingUnlinksOnlyWhenAsked) {
    CameraLink* stays = MakeLink("Stays");
    stays->SetEnabled(false);
    EXPECT_EQ(m_Asset->LinkedObject(), stays->LinkedObject());

    // Takes the asset from Stays by force, and this time with UnlinkOnDisable set.
    CameraLink* leaves = MakeLink("Leaves", true, true);
    leaves->GetSceneObject()->SetActive(false);
    // The asset becomes empty and does not fall back to the camera of Stays, although that camera
    // still exists.
    EXPECT_EQ(m_Asset->LinkedObject(), nullptr);
    leaves->GetSceneObject()->SetActive(true);
    EXPECT_EQ(m_Asset->LinkedObject(), leaves->LinkedObject());
}

TEST_F(ComponentLinkTest, DestroyingALinkThatIsNotTheLinkedOneChangesNothing) {
    CameraLink* older = MakeLink("Older");
    MakeLink("Newer");
    // Drops the four entries from building the two links, so the check below sees only what the
    // destruction causes.
    Journal().clear();
    engine::Destroy(older->GetSceneObject());
    Frames(1);
    EXPECT_EQ(m_Asset->LinkedObject()->Name(), "Newer");
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(ComponentLinkTest, TheDestructionNoticeRunsBeforeTheUnlink) {
    CameraLink* link = MakeLink("Only");
    // Notes for each notice whether the asset still had a component at that moment. It is bound by
    // address, so it has to live until the frame that carries out the destruction has run.
    struct Watcher {
        NotedCameraLink* asset;
        std::vector<bool> linkedAtNotice;
        void OnGone(Kelm::Framework::GenericEventSystem::IMultipleEventHandler*) {
            linkedAtNotice.push_back(asset->LinkedObject() != nullptr);
        }
    } watcher{m_Asset, {}};
    link->AddOnDestroy(engine::Bind<&Watcher::OnGone>(&watcher));
    // Only the link component is destroyed. The camera stays alive, so the empty asset at the end
    // comes from the unlink and not from a vanished camera.
    engine::Destroy(link);
    Frames(1);
    EXPECT_EQ(watcher.linkedAtNotice, (std::vector<bool>{true}));
    EXPECT_EQ(m_Asset->LinkedObject(), nullptr);
}

TEST_F(ComponentLinkTest, ADestroyedLinkedComponentReadsAbsent) {
    CameraLink* link = MakeLink("Only");
    // Here the camera goes and the link component stays, the reverse of the test above.
    engine::Destroy(link->LinkedObject());
    Frames(1);
    EXPECT_EQ(m_Asset->LinkedObject(), nullptr);
    // An absent component is neither linked nor reported.
    m_Asset->Link(nullptr);
    m_Asset->ForceLink(nullptr);
    m_Asset->Unlink(nullptr);
    EXPECT_EQ(m_Asset->LinkedObject(), nullptr);
    EXPECT_TRUE(m_Log.Entries().empty());
    // An empty asset links without force.
    CameraLink* next = MakeLink("Next", false);
    // The old camera must count as absent for this to work: had it still held the asset, Next
    // would have been refused without force.
    EXPECT_EQ(m_Asset->LinkedObject(), next->LinkedObject());
}

TEST_F(ComponentLinkTest, UnlinkingAnotherComponentChangesNothing) {
    CameraLink* linked = MakeLink("Linked");
    // This camera has no link component, so nothing but the direct Unlink call below brings it
    // into contact with the asset.
    auto* other = SceneObject::Create("Other")->AddComponent<engine::Camera>();
    Journal().clear();
    m_Asset->Unlink(other);
    EXPECT_EQ(m_Asset->LinkedObject(), linked->LinkedObject());
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(ComponentLinkTest, ALinkWithoutAssetDoesNothing) {
    SceneObject* object = SceneObject::Create("NoAsset");
    auto* link = object->AddComponent<CameraLink>();
    link->m_Camera = object->AddComponent<engine::Camera>();
    // The object was active from the start, so creation ran before the camera was set. Toggling
    // and destroying then take the link through its other hooks with a camera but still no asset.
    object->SetActive(false);
    object->SetActive(true);
    engine::Destroy(object);
    Frames(1);
    EXPECT_TRUE(m_Log.Entries().empty());
}

// Each built-in pair registers its authored object into its asset at creation.
template <class TLink, class TAsset, class TObject, class Setup>
void ExpectBuiltInPair(Setup setup) {
    auto* asset = DataAsset::Create<TAsset>("Asset");
    SceneObject* object = SceneObject::Create("Holder");
    object->SetActive(false);
    auto* link = object->AddComponent<TLink>();
    link->m_Asset = asset;
    // Setup fills the link's own field and returns the component to expect. It has to run before
    // activation, since creation reads that field.
    TObject* expected = setup(*link, object);
    object->SetActive(true);
    // Without this, a setup returning null would match an asset that never linked anything. A
    // failure leaves only this helper, so the remaining pairs still run.
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(asset->LinkedObject(), expected) << engine::TypeOf<TLink>().name;
    engine::Destroy(object);
    engine::PlayerLoop::Step(0.1f);
    EXPECT_EQ(asset->LinkedObject(), nullptr) << engine::TypeOf<TLink>().name;
}

TEST_F(ComponentLinkTest, BuiltInPairs) {
    ExpectBuiltInPair<BehaviourLink, BehaviourAssetLink, engine::Behaviour>(
        [](BehaviourLink& l, SceneObject* o) {
            // A slider serves as the concrete component behind the general Behaviour field.
            l.m_Object = o->AddComponent<engine::Slider>();
            return l.m_Object.Get();
        });
    ExpectBuiltInPair<CameraLink, CameraAssetLink, engine::Camera>(
        [](CameraLink& l, SceneObject* o) {
            l.m_Camera = o->AddComponent<engine::Camera>();
            return l.m_Camera.Get();
        });
    ExpectBuiltInPair<SceneObjectLink, SceneObjectAssetLink, SceneObject>(
        [](SceneObjectLink& l, SceneObject* o) {
            l.m_Object = o;
            return o;
        });
    ExpectBuiltInPair<MeshDrawerLink, MeshDrawerAssetLink, engine::MeshRenderer>(
        [](MeshDrawerLink& l, SceneObject* o) {
            l.m_Renderer = o->AddComponent<engine::MeshRenderer>();
            return l.m_Renderer.Get();
        });
    ExpectBuiltInPair<Body2DLink, Body2DAssetLink, engine::Rigidbody2D>(
        [](Body2DLink& l, SceneObject* o) {
            l.m_Rigidbody = o->AddComponent<engine::Rigidbody2D>();
            return l.m_Rigidbody.Get();
        });
    ExpectBuiltInPair<SliderLink, SliderAssetLink, engine::Slider>(
        [](SliderLink& l, SceneObject* o) {
            l.m_Rigidbody = o->AddComponent<engine::Slider>();
            return l.m_Rigidbody.Get();
        });
    ExpectBuiltInPair<TextLink, TextAssetLink, engine::Text>([](TextLink& l, SceneObject* o) {
        l.m_Text = o->AddComponent<engine::Text>();
        return l.m_Text.Get();
    });
    ExpectBuiltInPair<TransformFieldLink, TransformAssetLink, engine::Transform>(
        [](TransformFieldLink& l, SceneObject*) {
            // The transform belongs to a second object, which shows that the field is used and not
            // the link's own transform. That object outlives the holder, so the asset can only
            // become empty through the unlink.
            SceneObject* other = SceneObject::Create("Other");
            l.m_TransformObject = other->GetTransform();
            return other->GetTransform();
        });
    // This link has no field to fill; it registers the transform of the object it sits on.
    ExpectBuiltInPair<TransformLink, TransformAssetLink, engine::Transform>(
        [](TransformLink&, SceneObject* o) { return o->GetTransform(); });
}

// A copied template's link registers the copy's own component.
TEST_F(ComponentLinkTest, ACopyOfATemplateLinksItsOwnComponent) {
    SceneObject* templ = SceneObject::CreateTemplate("Player");
    auto* link = templ->AddComponent<CameraLink>();
    link->m_Camera = templ->AddComponent<engine::Camera>();
    link->m_Asset = m_Asset;
    // The copied m_Camera must point at the copy's camera and no longer at the template's, while
    // m_Asset still refers to the same shared asset.
    SceneObject* copy = engine::Instantiate(templ);
    EXPECT_EQ(m_Asset->LinkedObject(), copy->GetComponent<engine::Camera>());
}

}  // namespace component_link_test
