#pragma once
// Texts that show a resource's value: set once on enable and again on every change.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/ui_elements.h"
#include "framework/events/custom_action.h"
#include "framework/foundation/resources/int_resource.h"

namespace Kelm::Framework::UI::PrimaryResourceSystem {

namespace detail {
// The resource and the text are authored and must be set (an unset one fails the enable,
// logged by the engine).
template <class TResource, class TValue>
class ResourceTextBase : public engine::Behaviour {
  public:
    engine::Ref<TResource> m_Resource;
    engine::Ref<engine::Text> m_Text;

  protected:
    ResourceTextBase() = default;
    ResourceTextBase(const ResourceTextBase&) = default;

    TResource* Resource() const { return m_Resource.Get(); }
    engine::Text* Text() const { return m_Text.Get(); }

    virtual void UpdateUI(TValue value) = 0;

    void OnEnable() override {
        m_Resource->OnChangeValue.AddListener(Listener());
        UpdateUI(m_Resource->GetValue());
    }
    void OnDisable() override {
        if (TResource* resource = m_Resource.Get())
            resource->OnChangeValue.RemoveListener(Listener());
    }

  private:
    void HandleChange(TValue value) { UpdateUI(value); }
    // Handed over as the plain action the delegate overload would make: spares g++ 12 a false
    // free-nonheap-object warning.
    engine::Rc<GenericEventSystem::CustomAction<TValue>> Listener() {
        return engine::MakeRc<GenericEventSystem::CustomAction<TValue>>(
            engine::Bind<&ResourceTextBase::HandleChange>(this));
    }
};
}  // namespace detail

class FloatResourceText
    : public detail::ResourceTextBase<::Kelm::Framework::PrimaryResourceSystem::FloatResource,
                                      float> {
  public:
    // Number of floating digits to be displayed (0 to 9 in the editor).
    int m_FloatingPresision = 2;

  protected:
    void UpdateUI(float value) override;
};

class IntResourceText
    : public detail::ResourceTextBase<::Kelm::Framework::PrimaryResourceSystem::IntResource, int> {
  protected:
    void UpdateUI(int value) override;
};

// The text of the rich text renderer; every "{0}" in m_Format is replaced by the value (the
// format is authored text, never read as a format string).
class IntResourceTMProText
    : public detail::ResourceTextBase<::Kelm::Framework::PrimaryResourceSystem::IntResource, int> {
  public:
    std::string m_Format = "x{0}";

  protected:
    void UpdateUI(int value) override;
};

}  // namespace Kelm::Framework::UI::PrimaryResourceSystem
