// The one-shot distance detector: arming, one event at the first tagged entry, riding on a
// linked transform and coming back, disarming on disable, and its failure cases.
#include "framework/world/zones/temporary_distance_detector.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "engine/physics/physics.h"
#include "framework/foundation/links/built_in_links.h"
#include "tests/framework/world/zones/zone_test_support.h"

namespace zone_test {
namespace {

using Kelm::Framework::ComponentAssetLinking::TransformAssetLink;
using Kelm::Framework::GenericEventSystem::ActionList;
using Kelm::Framework::GenericEventSystem::BaseAction;
using Kelm::Framework::GenericEventSystem::BaseEvent;
using Kelm::Framework::GenericEventSystem::EventList;
using Kelm::Framework::ZoneManaging::TemporaryDistanceDetector;
using Kelm::Framework::ZoneManaging::ZoneTriggerTagEvent;

class DetectorTest : public ZoneTest<Form3D> {
  protected:
    void SetUp() override {
        ZoneTest<Form3D>::SetUp();
        m_Enemy = MakeTag("Enemy");
        m_OwnerObject = engine::SceneObject::Create("Owner");
        m_OwnerObject->GetTransform()->SetPosition({-20, 0, 0});
        // The detector: a child of the owner, a kinematic trigger sphere of the distance.
        m_DetectorObject = engine::SceneObject::Create("Detector");
        m_DetectorObject->GetTransform()->SetParent(m_OwnerObject->GetTransform(), false);
        auto* sphere = m_DetectorObject->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(2);
        sphere->SetIsTrigger(true);
        Form3D::AddKinematicBody(m_DetectorObject);
        m_Zone = m_DetectorObject->AddComponent<ZoneTriggerTagEvent>();
        m_Zone->m_TargetTag = m_Enemy;
        m_DetectorObject->SetActive(false);
        m_Owner = m_OwnerObject->AddComponent<TemporaryDistanceDetector>();
        m_Owner->m_Detector = m_Zone;
        m_Owner->AddOnReachDistance(
            engine::Delegate<void()>::Callable([] { Journal().push_back("Reached"); }));
        m_Mover = Mover("Mover", m_Enemy);
        Place(m_Mover, kFarSide);
    }

    // Whether the owner is armed, the detector active, and how many listeners it has.
    std::string State() const {
        return std::string(m_Owner->IsChecking() ? "checking" : "idle") +
               (m_DetectorObject->ActiveSelf() ? ", active, " : ", inactive, ") +
               std::to_string(m_Zone->OnTargetTagEnterTrigger.ListenerCount()) + " listener";
    }
    engine::Transform* DetectorParent() const { return m_DetectorObject->GetTransform()->Parent(); }

    ZoneTag* m_Enemy = nullptr;
    engine::SceneObject* m_OwnerObject = nullptr;
    engine::SceneObject* m_DetectorObject = nullptr;
    ZoneTriggerTagEvent* m_Zone = nullptr;
    TemporaryDistanceDetector* m_Owner = nullptr;
    engine::SceneObject* m_Mover = nullptr;
};

TEST_F(DetectorTest, PublishesItsEventAndItsArmingAction) {
    std::vector<BaseEvent*> events;
    std::vector<std::optional<std::string>> names;
    m_Owner->AddEvents(EventList(events, &names));
    EXPECT_EQ(events, std::vector<BaseEvent*>{&m_Owner->m_OnReachDistance});
    EXPECT_EQ(names, std::vector<std::optional<std::string>>(1));
    std::vector<engine::Rc<BaseAction>> actions;
    m_Owner->AddActions(ActionList(actions));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(
        actions[0]->RawAction(),
        engine::AnyDelegate(engine::Bind<&TemporaryDistanceDetector::StartChecking>(m_Owner)));
}

// Armed twice before an entry: one listener, one event; then idle again, and further entries
// raise nothing until it is armed again.
TEST_F(DetectorTest, ArmedDetectorRaisesOnceAtTheFirstEntry) {
    Place(m_Mover, {-20, 0, 0});
    Steps(2);
    EXPECT_EQ(Journal(), Lines{});  // not armed: the detector is inactive
    Place(m_Mover, kFarSide);
    Steps(1);

    m_Owner->StartChecking();
    m_Owner->StartChecking();
    EXPECT_EQ(State(), "checking, active, 1 listener");
    Steps(2);
    EXPECT_EQ(Journal(), Lines{});
    Place(m_Mover, {-19, 0, 0});
    Steps(1);
    EXPECT_EQ(Journal(), Lines{"Reached"});
    EXPECT_EQ(State(), "idle, inactive, 0 listener");
    Place(m_Mover, kFarSide);
    Steps(2);
    Place(m_Mover, {-19, 0, 0});
    Steps(2);
    EXPECT_EQ(Journal(), Lines{"Reached"});

    // Armed again over a body already inside: the entry comes on the next step.
    m_Owner->StartChecking();
    Steps(1);
    EXPECT_EQ(Journal(), (Lines{"Reached", "Reached"}));
    EXPECT_EQ(State(), "idle, inactive, 0 listener");
}

// Bodies without the detector's tag do not end the check.
TEST_F(DetectorTest, OtherBodiesDoNotEndTheCheck) {
    engine::SceneObject* friendly = Mover("Friendly", MakeTag("Friend"));
    engine::SceneObject* untagged = Mover("Untagged", nullptr, false);
    m_Owner->StartChecking();
    Place(friendly, {-20, 0, 0});
    Place(untagged, {-20, 0, 0});
    Steps(3);
    EXPECT_EQ(Journal(), Lines{});
    EXPECT_EQ(State(), "checking, active, 1 listener");
}

// With a transform link as target, the detector rides on the linked transform while armed and
// returns under the owner at the entry.
TEST_F(DetectorTest, RidesOnTheLinkedTransformAndComesBack) {
    auto* rider = engine::SceneObject::Create("Rider");
    rider->GetTransform()->SetPosition({30, 0, 0});
    rider->GetTransform()->SetRotation(engine::Euler(0, 90, 0));
    auto* link = engine::DataAsset::Create<TransformAssetLink>("RiderLink");
    link->Link(rider->GetTransform());
    m_Owner->m_Target = link;
    m_DetectorObject->GetTransform()->SetLocalPosition({1, 0, 0});

    m_Owner->StartChecking();
    EXPECT_EQ(DetectorParent(), rider->GetTransform());
    EXPECT_EQ(m_DetectorObject->GetTransform()->LocalPosition(), glm::vec3(0.0f));
    EXPECT_TRUE(engine::Approximately(m_DetectorObject->GetTransform()->Rotation(),
                                      rider->GetTransform()->Rotation()));
    // It moves with the rider.
    rider->GetTransform()->SetPosition({40, 0, 0});
    Steps(1);
    Place(m_Mover, {40.5f, 0, 0});
    Steps(1);
    EXPECT_EQ(Journal(), Lines{"Reached"});
    EXPECT_EQ(State(), "idle, inactive, 0 listener");
    EXPECT_EQ(DetectorParent(), m_OwnerObject->GetTransform());
    EXPECT_EQ(m_DetectorObject->GetTransform()->LocalPosition(), glm::vec3(0.0f));
    EXPECT_EQ(m_DetectorObject->GetTransform()->LocalRotation(), glm::quat(1, 0, 0, 0));
}

// Disabling the owner while armed disarms it silently; the detector stays where it was taken.
TEST_F(DetectorTest, DisablingDisarmsWithoutRaisingOrMovingBack) {
    auto* rider = engine::SceneObject::Create("Rider");
    auto* link = engine::DataAsset::Create<TransformAssetLink>("RiderLink");
    link->Link(rider->GetTransform());
    m_Owner->m_Target = link;
    m_Owner->StartChecking();
    m_Owner->SetEnabled(false);
    EXPECT_EQ(State(), "idle, inactive, 0 listener");
    EXPECT_EQ(DetectorParent(), rider->GetTransform());
    Place(m_Mover, {0, 0, 0});
    m_DetectorObject->SetActive(true);  // even active, nobody listens any more
    Steps(2);
    EXPECT_EQ(Journal(), Lines{});
    m_DetectorObject->SetActive(false);
    m_Owner->SetEnabled(true);
    EXPECT_EQ(State(), "idle, inactive, 0 listener");
}

// A target that is not a transform link fails after the listener is added: armed, detector
// inactive, until a disable disarms it.
TEST_F(DetectorTest, ATargetThatIsNoTransformLinkFailsHalfArmed) {
    m_Owner->m_Target = MakeTag("NotALink");
    EXPECT_THROW(m_Owner->StartChecking(), engine::InvalidCastException);
    EXPECT_EQ(State(), "checking, inactive, 1 listener");
    m_Owner->StartChecking();  // already checking: nothing
    EXPECT_EQ(State(), "checking, inactive, 1 listener");
    m_Owner->SetEnabled(false);
    EXPECT_EQ(State(), "idle, inactive, 0 listener");
}

// Authored data missing: without a detector the owner logs an error and stays idle; a link with
// nothing linked leaves the detector under the owner, with an error, and the check still works.
TEST_F(DetectorTest, MissingAuthoredDataIsLoggedAndSkipped) {
    m_Owner->m_Detector = nullptr;
    m_Owner->StartChecking();
    EXPECT_FALSE(m_Owner->IsChecking());
    ASSERT_EQ(m_Log.Entries().size(), 1u);
    EXPECT_EQ(m_Log.Entries()[0].level, engine::LogLevel::Error);
    EXPECT_NE(m_Log.Entries()[0].message.find("no detector"), std::string::npos);
    m_Owner->m_Detector = m_Zone;

    m_Owner->m_Target = engine::DataAsset::Create<TransformAssetLink>("EmptyLink");
    m_Owner->StartChecking();
    EXPECT_EQ(State(), "checking, active, 1 listener");
    EXPECT_EQ(DetectorParent(), m_OwnerObject->GetTransform());
    ASSERT_EQ(m_Log.Entries().size(), 2u);
    EXPECT_NE(m_Log.Entries()[1].message.find("no transform is linked"), std::string::npos);
    Place(m_Mover, {-20, 0, 0});
    Steps(1);
    EXPECT_EQ(Journal(), Lines{"Reached"});
}

// A detector destroyed while armed: disabling the owner disarms it without touching it.
TEST_F(DetectorTest, ADetectorDestroyedWhileArmedIsSkippedOnDisable) {
    m_Owner->StartChecking();
    engine::Destroy(m_DetectorObject);
    Steps(1);
    m_Owner->SetEnabled(false);
    EXPECT_FALSE(m_Owner->IsChecking());
    EXPECT_EQ(Journal(), Lines{});
    EXPECT_TRUE(m_Log.Entries().empty());
}

}  // namespace
}  // namespace zone_test
