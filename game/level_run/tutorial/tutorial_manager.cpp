/*
 * Runs the tutorial as a chain of stages driven by events. Enabling the manager registers the
 * first stage; its start event leads to Run, which listens for a tap and shows the pointer at once
 * or after a delay. The tap leads to Finish, which hides the pointer, registers the next stage and
 * then clicks the real button. The stages share one pointer, one blocker, one click area and one
 * delay routine, so they are meant to run one at a time. The end of the level, not the last stage,
 * stores the done marks.
 */
#include "game/level_run/tutorial/tutorial_manager.h"

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/preferences.h"
#include "framework/events/custom_action.h"
#include "framework/foundation/resources/storable_resource.h"
#include "framework/wiring/registration/event_extractor.h"

namespace Kelm::Quillmarch::Tutorial {

using Framework::GenericEventSystem::CustomAction;
using Framework::GenericEventSystem::EventExtractor;

namespace {

// For references the tutorial cannot go on without: throws an exception naming the field instead
// of returning null.
template <class T>
T& Required(const engine::Ref<T>& ref, const char* field) {
    T* object = ref.Get();
    if (object == nullptr)
        throw engine::NullReferenceException(std::string("TutorialManager: ") + field +
                                             " is not set.");
    return *object;
}

// Ignores null, so hiding the pointer or revealing a button tolerates an unset reference, while
// ShowPointer goes through Required first and throws.
void SetActive(const engine::Component* component, bool active) {
    if (component != nullptr)
        component->GetSceneObject()->SetActive(active);
}

}  // namespace

// ---- TutorialStage ----

void TutorialManager::TutorialStage::RegisterStartEvent() {
    auto* event = EventExtractor::GetEvent(startEvent);
    if (event == nullptr) {
        Run();
        return;
    }
    event->AddListener(CustomAction<>(engine::Bind<&TutorialStage::Run>(this)));
}

void TutorialManager::TutorialStage::UnregisterEvents() {
    if (auto* event = EventExtractor::GetEvent(startEvent))
        event->RemoveListener(CustomAction<>(engine::Bind<&TutorialStage::Run>(this)));
    if (auto* area = m_Manager->m_ClickArea.Get())
        area->OnClick().RemoveListener(engine::Bind<&TutorialStage::Finish>(this));
}

void TutorialManager::TutorialStage::Run() {
    // Removing the listener makes the start event work once per registration; a second raise would
    // otherwise run the stage again and add another tap listener.
    if (auto* event = EventExtractor::GetEvent(startEvent))
        event->RemoveListener(CustomAction<>(engine::Bind<&TutorialStage::Run>(this)));
    m_PointerShown = false;
    // Added before the delay starts, so a tap during the wait already finishes the stage.
    Required(m_Manager->m_ClickArea, "m_ClickArea")
        .OnClick()
        .AddListener(engine::Bind<&TutorialStage::Finish>(this));
    if (delay > 0)
        m_Manager->ShowPointerAfter(*this, delay);
    else
        m_Manager->ShowPointer(*this);
}

void TutorialManager::TutorialStage::Finish() {
    TutorialManager& manager = *m_Manager;
    Required(manager.m_ClickArea, "m_ClickArea")
        .OnClick()
        .RemoveListener(engine::Bind<&TutorialStage::Finish>(this));
    // Tapped during the delay: the pointer must not appear later over a finished stage, and the
    // stage's button, which the pointer would have shown, appears now.
    if (!m_PointerShown) {
        if (manager.m_PointerRoutine->IsRunning())
            manager.StopRoutine(*manager.m_PointerRoutine);
        SetActive(button.Get(), true);
    }
    engine::Ref<engine::Button> clicked = button;
    // The next stage is registered before the click below is raised, so it can catch a start event
    // which that click triggers.
    manager.FinishStage();
    if (auto* real = clicked.Get())
        real->OnClick().Invoke();
}

// ---- TutorialManager ----

bool TutorialManager::IsDoneStored(const Framework::PrimaryResourceSystem::BoolResource& flag) {
    // A missing key reads as 0, so the tutorial counts as not done until both marks are stored.
    return engine::Preferences::GetInt(kDoneKey, 0) != 0 && flag.GetValue();
}

void TutorialManager::Awake() {
    // Delegates and the delay routine hold the addresses of stages, so m_Stages must not be
    // resized once stages are registered.
    for (TutorialStage& stage : m_Stages)
        stage.m_Manager = this;
}

void TutorialManager::OnEnable() {
    // Subscribed before the done check, so finishing the level stores the marks even if no stage
    // runs.
    Required(m_OnLevel_End, "m_OnLevel_End")
        .AddEvent(engine::Bind<&TutorialManager::MarkTutorialDone>(this));
    // Enabling again restarts from the first stage, unless the tutorial is done by then.
    m_StageIndex = 0;
    auto& flag = Required(m_IsDone_Tutorial, "m_IsDone_Tutorial");
    flag.Load();
    if (IsDoneStored(flag) || m_Stages.empty())
        return;
    m_Stages.front().RegisterStartEvent();
}

void TutorialManager::Start() {
    if (Required(m_IsDone_Tutorial, "m_IsDone_Tutorial").GetValue())
        return;
    // A stage that already shows its pointer (one that ran during the enable) keeps its button:
    // hiding it would leave the pointer over nothing.
    for (TutorialStage& stage : m_Stages)
        if (stage.disableButtonFromBegining && !stage.m_PointerShown)
            SetActive(stage.button.Get(), false);
}

void TutorialManager::OnDisable() {
    if (auto* event = m_OnLevel_End.Get())
        event->RemoveEvent(engine::Bind<&TutorialManager::MarkTutorialDone>(this));
    for (TutorialStage& stage : m_Stages)
        stage.UnregisterEvents();
}

void TutorialManager::ShowPointerAfter(TutorialStage& stage, float delay) {
    // There is one handle for all stages. Overwriting it while a routine runs would leave that
    // routine with no way to stop it.
    if (m_PointerRoutine->IsRunning())
        StopRoutine(*m_PointerRoutine);
    m_PointerRoutine = StartRoutine(ShowPointerLater(&stage, delay));
}

engine::Routine TutorialManager::ShowPointerLater(TutorialStage* stage, float delay) {
    // Real time keeps the delay running while game time is paused or slowed.
    co_await engine::WaitForSecondsRealtime(delay);
    ShowPointer(*stage);
}

void TutorialManager::ShowPointer(TutorialStage& stage) {
    SetActive(&Required(stage.button, "a stage's button"), true);
    SetActive(&Required(m_Pointer, "m_Pointer"), true);
    SetActive(&Required(m_ClickBlocker, "m_ClickBlocker"), true);
    // Finish reads this to tell a tap on a visible pointer from one during the delay.
    stage.m_PointerShown = true;
    PositionPointer(stage);
}

void TutorialManager::PositionPointer(TutorialStage& stage) {
    engine::RectTransform& pointer = Required(m_Pointer, "m_Pointer");
    engine::Transform* pointerTransform = pointer.GetTransform();
    const glm::vec3 target = Required(stage.button, "a stage's button").GetTransform()->Position();
    const glm::vec3 own = pointerTransform->Position();
    // Takes the button's x and y but keeps the pointer's own depth. The offset is in anchored
    // units, so it is added after this move: an anchored result of (100, 40) with offset (10, -20)
    // ends at (110, 20).
    pointerTransform->SetPosition({target.x, target.y, own.z});
    pointer.SetAnchoredPosition(pointer.AnchoredPosition() + stage.buttonOffset);
}

void TutorialManager::FinishStage() {
    SetActive(m_Pointer.Get(), false);
    SetActive(m_ClickBlocker.Get(), false);
    m_StageIndex += 1;
    // With two stages, the first finish registers index 1; the second makes the index 2 and
    // registers nothing.
    if (m_StageIndex >= 0 && m_StageIndex < static_cast<int>(m_Stages.size()))
        m_Stages[static_cast<size_t>(m_StageIndex)].RegisterStartEvent();
}

void TutorialManager::MarkTutorialDone() {
    auto& flag = Required(m_IsDone_Tutorial, "m_IsDone_Tutorial");
    flag.SetValue(true);
    flag.Save();
    engine::Preferences::SetInt(kDoneKey, 1);
    // Commits last, so that both marks are set before preferences are written.
    Framework::PrimaryResourceSystem::StorableResource::CommitPreferences();
}

}  // namespace Kelm::Quillmarch::Tutorial
