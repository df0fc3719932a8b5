/*
 * Runs the level scene's interface from authored references and shared resources. PanelEnabler
 * fills the energy resource at start and tops it up every frame; EnergyBar hears of changes
 * through the resource's event, so the two meet only there, when both name the same resource. The
 * level components work on the endless level list, and a resetter zeroes the enemy death count. A
 * missing required reference throws, while the OnDisable methods skip it.
 */
#include "game/ui/screens/game_screens.h"

#include <algorithm>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/player_loop.h"

namespace Kelm::Quillmarch::UI {

namespace {

// A required authored reference: a missing one is a content fault, reported by the exception
// (the engine logs it with the component).
template <class T>
T& Required(const engine::Ref<T>& ref, const char* owner, const char* field) {
    T* object = ref.Get();
    if (object == nullptr)
        throw engine::NullReferenceException(std::string(owner) + ": " + field + " is not set.");
    return *object;
}

}  // namespace

std::string FormatWith(const std::string& format, const std::string& value) {
    static constexpr std::string_view kToken = "{0}";
    std::string text;
    size_t from = 0;
    // The search resumes in the format after each token, so a value that itself contains the token
    // is not expanded again. A format of "{0}/{0}" with the value 7 gives 7/7.
    for (size_t at = format.find(kToken); at != std::string::npos; at = format.find(kToken, from)) {
        text.append(format, from, at - from);
        text += value;
        from = at + kToken.size();
    }
    text.append(format, from, std::string::npos);
    return text;
}

// ---- PanelEnabler ----

void PanelEnabler::Show(Framework::UI::UIPanel* shown) {
    for (const engine::Ref<Framework::UI::UIPanel>* ref :
         {&m_StartPanel, &m_GamePlayPanel, &m_WinPanel, &m_LosePanel}) {
        Framework::UI::UIPanel& panel = Required(*ref, "PanelEnabler", "a panel");
        // Panels are matched by object, so one panel set in two fields is shown at both turns.
        if (&panel == shown)
            panel.Show();
        else
            panel.Hide();
    }
}

void PanelEnabler::ShowStartPanel() {
    Show(m_StartPanel.Get());
}

void PanelEnabler::ShowGamePlayPanel() {
    Show(m_GamePlayPanel.Get());
}

void PanelEnabler::ShowWinPanel() {
    Show(m_WinPanel.Get());
}

void PanelEnabler::ShowLosePanel() {
    Show(m_LosePanel.Get());
}

void PanelEnabler::Start() {
    Required(m_EnergyBar, "PanelEnabler", "m_EnergyBar").SetValue(kFullEnergy);
}

void PanelEnabler::Update() {
    AddEnergy();
}

void PanelEnabler::AddEnergy() {
    auto& energy = Required(m_EnergyBar, "PanelEnabler", "m_EnergyBar");
    const float value = energy.GetValue();
    if (value >= kFullEnergy)
        return;
    // With a gain of 20 per second and a step of 0.1 seconds, 99 becomes 101; the check above then
    // stops the refill until the value falls below 100.
    energy.SetValue(value + m_AddEnergy * engine::Time::DeltaTime());
}

void PanelEnabler::AddActions(Framework::GenericEventSystem::ActionList list) {
    EventableBehaviour::AddActions(list);
    // The positions listed in the header follow the order of these calls, so one inserted in
    // between moves those after it.
    list.Add(engine::Bind<&PanelEnabler::ShowStartPanel>(this));
    list.Add(engine::Bind<&PanelEnabler::ShowGamePlayPanel>(this));
    list.Add(engine::Bind<&PanelEnabler::ShowWinPanel>(this));
    list.Add(engine::Bind<&PanelEnabler::ShowLosePanel>(this));
}

// ---- EnergyBar ----

void EnergyBar::OnEnable() {
    auto& resource = Required(m_Resource, "EnergyBar", "m_Resource");
    resource.OnChangeValue.AddListener(engine::Bind<&EnergyBar::OnChange>(this));
    // The listener hears only later changes, so the current value is drawn here once.
    UpdateUI(resource.GetValue());
}

void EnergyBar::OnDisable() {
    if (auto* resource = m_Resource.Get())
        resource->OnChangeValue.RemoveListener(engine::Bind<&EnergyBar::OnChange>(this));
}

void EnergyBar::UpdateUI(float value) {
    auto& image = Required(m_Image, "EnergyBar", "m_Image");
    // A value of 150 gives 1, 25 gives 0.25 and -5 gives 0.
    image.SetFillAmount(value > PanelEnabler::kFullEnergy
                            ? 1.0f
                            : std::max(value, 0.0f) / PanelEnabler::kFullEnergy);
}

// ---- LevelNumberDisplayer ----

void LevelNumberDisplayer::Start() {
    auto& levels = Required(m_Levels, "LevelNumberDisplayer", "m_Levels");
    // Without an inner list the synchronising is skipped and the number is still shown.
    if (auto* list = levels.Levels())
        list->SyncAndSave();
    Required(m_Text, "LevelNumberDisplayer", "m_Text")
        .SetText(FormatWith(m_Format, std::to_string(levels.InfiniteLevelNumber())));
}

// ---- GoNextLevelButton ----

void GoNextLevelButton::OnEnable() {
    Required(m_Button, "GoNextLevelButton", "m_Button")
        .OnClick()
        .AddListener(engine::Bind<&GoNextLevelButton::OnClick>(this));
}

void GoNextLevelButton::OnDisable() {
    if (auto* button = m_Button.Get())
        button->OnClick().RemoveListener(engine::Bind<&GoNextLevelButton::OnClick>(this));
}

void AdvanceAndSaveLevel(Framework::LevelManaging::InfiniteLevelList& levels) {
    // The switch comes before both saves, since a save made earlier would store the position being
    // left.
    levels.SwitchNextLevel();
    levels.Save();
    if (auto* list = levels.Levels())
        list->Save();
}

void GoNextLevelButton::OnClick() {
    AdvanceAndSaveLevel(Required(m_Levels, "GoNextLevelButton", "m_Levels"));
}

// ---- EnemyDeathResetter ----

void EnemyDeathResetter::ResetDeathes() {
    Required(m_EnemyDeathes, "EnemyDeathResetter", "m_EnemyDeathes").SetValue(0);
}

void EnemyDeathResetter::AddActions(Framework::GenericEventSystem::ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&EnemyDeathResetter::ResetDeathes>(this));
}

}  // namespace Kelm::Quillmarch::UI
