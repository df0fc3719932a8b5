// The component sweep: every component and data asset of framework/ and game/, made with nothing
// authored, lives through enable, start, a few frames, each of its published actions (called with
// default-valued arguments), a disable and re-enable, and its destruction, without taking the
// process down. A missing reference may only end in an exception that a caller or the engine's
// callback guard logs. Each class runs in a child process, so that a crash fails the case with
// the class's name and the sweep goes on with the next one.
//
// The classes come from the generated registry (component_sweep_test_support.h), never from a
// list kept here.
//
// With every reference unset, a path stops at its first missing reference: the sweep does not
// author objects halfway (a tab with a button but no page, a link without its object), so those
// cases are each tested beside their class.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/ui/rect_transform.h"
#include "framework/events/custom_action.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/resources/resource_interfaces.h"
#include "framework/presentation/camera_switching/camera_shaker.h"
#include "framework/presentation/camera_switching/virtual_camera.h"
#include "framework/wiring/samples/event_samples.h"
#include "game/characters/combat/combat_controller.h"
#include "game/characters/combat/melee_attack.h"
#include "game/characters/core/character.h"
#include "game/characters/core/character_interfaces.h"
#include "game/level_run/level_generation/level_chunk.h"
#include "game/level_run/spawning/spawn_data.h"
#include "tests/game/component_sweep_test_support.h"

namespace component_sweep {
namespace {

namespace Events = Kelm::Framework::GenericEventSystem;
namespace Camera = Kelm::Framework::CameraSwitching;
namespace Resources = Kelm::Framework::PrimaryResourceSystem;
namespace Characters = Kelm::Quillmarch::CharacterControlling;
namespace Spawning = Kelm::Quillmarch::CharacterSpawning;
namespace Levels = Kelm::Quillmarch::LevelGeneration;

// The argument lists that published actions take. An action whose list is missing here fails the
// sweep with a message naming the action and its list, so the table grows with the first one.
template <class... T>
struct Args {};
using KnownArgs =
    std::tuple<Args<>, Args<int>, Args<float>, Args<bool>, Args<std::string>, Args<glm::vec2>,
               Args<glm::vec3>, Args<int, float>, Args<float, float>, Args<glm::vec3, float>,
               Args<engine::Object*>, Args<engine::Component*>, Args<engine::Component*, bool>,
               Args<engine::Transform*>, Args<engine::Transform*, float>,
               Args<engine::RectTransform*>, Args<Camera::VirtualCamera*>,
               Args<float, Camera::ShakeData, bool>, Args<Resources::ICustomStorable*>,
               Args<Characters::Character*>, Args<Characters::BaseCharacterAnimation*>,
               Args<Characters::CharacterList>, Args<engine::Transform*, Characters::CharacterSet>,
               Args<glm::vec3, Characters::PushComponentList>, Args<Events::Test::SampleBase*>,
               Args<Events::Test::SampleDerived*>, Args<Spawning::EncounterSpawnData*>,
               Args<Levels::ChunkInfo>, Args<Levels::LevelChunk*, int>>;

// Calls the action when it takes the arguments T...; a failure it throws is what a guarded
// caller would log, so it is only written down.
template <class... T>
bool CallWith(const Events::BaseAction& action, Args<T...>) {
    using Delegate = engine::Delegate<void(T...)>;
    auto* reference = dynamic_cast<const Events::IActionReference<Delegate>*>(&action);
    if (reference == nullptr)
        return false;
    try {
        reference->Action()(T{}...);
    } catch (const std::exception& failure) {
        engine::Log::Exception(failure);
    } catch (...) {
        engine::Log::Error("Unknown exception");
    }
    return true;
}

void CallEveryAction(engine::Object* object) {
    if (auto* publisher = dynamic_cast<Events::IMultipleEvent*>(object)) {
        std::vector<Events::BaseEvent*> events;
        publisher->AddEvents(Events::EventList(events));
    }
    auto* handler = dynamic_cast<Events::IMultipleEventHandler*>(object);
    if (handler == nullptr)
        return;
    std::vector<engine::Rc<Events::BaseAction>> actions;
    handler->AddActions(Events::ActionList(actions));
    for (const auto& action : actions) {
        if (!action)
            continue;
        const bool called =
            std::apply([&](auto... args) { return (CallWith(*action, args) || ...); }, KnownArgs{});
        if (!called) {
            std::fprintf(stderr, "no caller for the action %s (%s)\n", action->ActionName().c_str(),
                         action->RawAction().TypeText().c_str());
            std::_Exit(3);
        }
        engine::PlayerLoop::Step(0.1f);
    }
}

void Frames(int count, float seconds = 0.1f) {
    for (int i = 0; i < count; ++i)
        engine::PlayerLoop::Step(seconds);
}

// Short frames, then long ones, so that delayed calls, slides and timers started by the actions
// (a second or two by default) come due.
void FramesAfterActions() {
    Frames(2);
    Frames(3, 1.5f);
}

// Runs in the child process; returns only when the class survived. The harness holds handles,
// as a class may destroy itself or its object (a second singleton does).
void Sweep(const ClassEntry& entry) {
    engine::StaticState::ResetAll();
    engine::ResetEngine();
    engine::CapturingLogSink log;
    if (entry.kind == ClassKind::Component) {
        engine::Ref<engine::SceneObject> object = engine::SceneObject::Create("Swept");
        engine::Ref<engine::Component> component = entry.addTo(object.Get());
        Frames(3);
        if (component)
            CallEveryAction(component.Get());
        FramesAfterActions();
        if (object)
            object->SetActive(false);
        Frames(1);
        if (object)
            object->SetActive(true);
        Frames(1);
        engine::Destroy(object.Get());
        Frames(1);
    } else {
        engine::Ref<engine::DataAsset> asset = entry.create();
        Frames(1);
        if (asset)
            CallEveryAction(asset.Get());
        FramesAfterActions();
        engine::Destroy(asset.Get());
        Frames(1);
    }
    engine::ResetEngine();
}

// One case for all classes, each in its own child: one program start per run rather than one per
// class, which under the sanitizers would cost more than the sweep itself.
TEST(ComponentSweep, EveryComponentAndAssetSurvivesWithNothingAuthored) {
    for (const ClassEntry& entry : AllClasses()) {
        // _Exit: the child's end is not the test's business (no static teardown, no saving).
        EXPECT_EXIT(
            {
                Sweep(entry);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << entry.name;
    }
}

TEST(ComponentSweepRegistry, HoldsTheComponentsAndAssetsOfBothLayers) {
    int components = 0;
    int assets = 0;
    for (const ClassEntry& entry : AllClasses())
        (entry.kind == ClassKind::Component ? components : assets)++;
    // The sweep is only as good as its registry: both kinds and both layers must be in it.
    EXPECT_GT(components, 100);
    EXPECT_GT(assets, 10);
    auto has = [](const std::string& name) {
        for (const ClassEntry& entry : AllClasses())
            if (entry.name == name)
                return true;
        return false;
    };
    EXPECT_TRUE(has("Kelm::Framework::UI::TabManaging::TabButtonManager"));
    EXPECT_TRUE(has("Kelm::Quillmarch::CharacterControlling::Character"));
    EXPECT_TRUE(has("Kelm::Framework::UI::Paging::DistinctivePage"));
    EXPECT_TRUE(has("VerritGameAnalytics"));  // a component of the global namespace
    EXPECT_FALSE(has("Kelm::Framework::GenericEventSystem::EventableBehaviour"));  // abstract
}

}  // namespace
}  // namespace component_sweep
