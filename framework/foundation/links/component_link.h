#pragma once
// A scene component that registers a component into a link asset: at its creation and (by
// choice) at every enable, and removes it at its destruction and (by choice) at every disable.
#include <concepts>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/foundation/links/data_asset_link.h"

namespace Kelm::Framework::ComponentAssetLinking {

// T may be the link component itself (a component that links itself), so it may be incomplete
// where the class is named; the requirement on it is checked where it is used.
template <class T>
class ComponentLink : public GenericEventSystem::EventableBehaviour, public IObjectLink<T> {
  public:
    // With the defaults a newer link component replaces an older one, at creation and at every
    // enable; a disabled linked component stays linked.
    bool ForceLinkOnEnable = true;
    bool UnlinkOnDisable = false;

    // The component to register.
    T* LinkedObject() const override = 0;

  protected:
    ComponentLink() = default;

    // The asset to register into.
    virtual DataAssetLink<T>* LinkedDataAsset() const = 0;

    void OnDestroy() override {
        EventableBehaviour::OnDestroy();
        UnlinkComponent();
    }
    void Awake() override { LinkComponent(); }
    void OnEnable() final {
        if (ForceLinkOnEnable)
            LinkComponent();
    }
    void OnDisable() override {
        if (UnlinkOnDisable)
            UnlinkComponent();
    }

    void LinkComponent() {
        static_assert(std::derived_from<T, engine::Object>);
        DataAssetLink<T>* asset = LinkedDataAsset();
        if (!engine::IsAlive(asset))
            return;
        if (ForceLinkOnEnable)
            asset->ForceLink(LinkedObject());
        else
            asset->Link(LinkedObject());
    }
    void UnlinkComponent() {
        DataAssetLink<T>* asset = LinkedDataAsset();
        if (engine::IsAlive(asset))
            asset->Unlink(LinkedObject());
    }
};

}  // namespace Kelm::Framework::ComponentAssetLinking
