#pragma once
// Links let data assets and templates reach a live scene component without a scene reference:
// a link component registers the component into a link asset, which any holder of the asset
// reads through LinkedObject(). The link is run-time state only; at load an asset holds none.
#include <concepts>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/text.h"
#include "framework/events/eventable_asset.h"

namespace Kelm::Framework::ComponentAssetLinking {

template <class T>
class IObjectLink {
  public:
    virtual ~IObjectLink() = default;
    // The linked object, or null.
    virtual T* LinkedObject() const = 0;
};

// T may still be incomplete where the class is named (a component that links itself).
template <class T>
class DataAssetLink : public GenericEventSystem::EventableAsset, public IObjectLink<T> {
  public:
    // Null when nothing is linked or the linked object was destroyed.
    T* LinkedObject() const final { return m_LinkedComponent.Get(); }

    // Links the component unless another one is linked (that is logged as an error).
    void Link(T* component) { LinkInner(component, false); }
    // Links the component in place of any other one.
    void ForceLink(T* component) { LinkInner(component, true); }
    // Unlinks the component when it is the linked one.
    void Unlink(T* component) {
        if (!engine::IsAlive(component) || !m_LinkedComponent ||
            m_LinkedComponent.Get() != component)
            return;
        m_LinkedComponent = nullptr;
        OnUnlinkComponent(component);
    }

  protected:
    DataAssetLink() = default;

    virtual void OnLinkComponent(T*) {}
    virtual void OnUnlinkComponent(T*) {}

  private:
    void LinkInner(T* component, bool force) {
        static_assert(std::derived_from<T, engine::Object>);
        if (!engine::IsAlive(component))
            return;
        if (!m_LinkedComponent || force) {
            m_LinkedComponent = component;
            OnLinkComponent(component);
            return;
        }
        const std::string& typeName = GetType().full_name;
        engine::Log::Error(
            fmt::format("{0}: Another Component ({1}) is already linked to this asset. Check other "
                        "components with field of type {2} or choose another {2} for {3}.",
                        engine::ToText(this), engine::ToText(m_LinkedComponent.Get()), typeName,
                        engine::ToText(component)),
            this);
    }

    engine::Ref<T> m_LinkedComponent;
};

}  // namespace Kelm::Framework::ComponentAssetLinking
