#pragma once
// The first play's guide: stages in order, each waiting for an event of a scene component (or
// for nothing), then a short real-time delay, then a hand pointer over one of the game's real
// buttons with a blocker over the rest of the screen until the player taps. The tap ends the
// stage and performs the real button's click. The tutorial counts as done when the level it runs
// in ends, and is not shown again after that.
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transient.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "framework/foundation/resources/int_resource.h"
#include "framework/wiring/registration/register_data.h"
#include "framework/world/asset_events/asset_event.h"

namespace Kelm::Quillmarch::Tutorial {

class TutorialManager : public engine::Behaviour {
  public:
    // The preferences key of the second done mark (the integer 1 once done).
    static constexpr std::string_view kDoneKey = "Tutorial_IsDone";

    class TutorialStage {
      public:
        // When to start stage. If not set, it start after finishing previous stage without
        // waiting for any event.
        Framework::GenericEventSystem::EventRegisterData startEvent;
        // Delay to show pointer and wait for click (real time).
        float delay = 0.0f;
        // Button to click to finish stage.
        engine::Ref<engine::Button> button;
        // Offset in anchored position to put the hand pointer.
        glm::vec2 buttonOffset{0.0f, 0.0f};
        // Hide the button until this stage shows it.
        bool disableButtonFromBegining = false;
        // Set by the manager on creation.
        TutorialManager* m_Manager = nullptr;

        // Runs now when the start event does not resolve; otherwise when it is raised.
        void RegisterStartEvent();
        void UnregisterEvents();
        void Run();
        // A tap on the click area.
        void Finish();

        // Whether this stage's pointer has been shown since its run (run-time state).
        bool PointerShown() const { return m_PointerShown; }

      private:
        friend class TutorialManager;
        bool m_PointerShown = false;
    };

    // UI.
    engine::Ref<engine::RectTransform> m_Pointer;
    engine::Ref<engine::RectTransform> m_ClickBlocker;
    engine::Ref<engine::Button> m_ClickArea;
    // Logic.
    engine::Ref<Framework::PrimaryResourceSystem::BoolResource> m_IsDone_Tutorial;
    engine::Ref<Framework::AssetEvents::AssetEvent<>> m_OnLevel_End;
    std::vector<TutorialStage> m_Stages;
    int m_StageIndex = 0;

    void ShowPointer(TutorialStage& stage);
    void PositionPointer(TutorialStage& stage);
    void FinishStage();
    void MarkTutorialDone();

    // Whether both stored marks say the tutorial is done.
    static bool IsDoneStored(const Framework::PrimaryResourceSystem::BoolResource& flag);

  protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

  private:
    friend class TutorialStage;
    void ShowPointerAfter(TutorialStage& stage, float delay);
    engine::Routine ShowPointerLater(TutorialStage* stage, float delay);

    // The pending delayed pointer; stopped when its stage is tapped early.
    engine::Transient<engine::RoutineHandle> m_PointerRoutine;
};

}  // namespace Kelm::Quillmarch::Tutorial
