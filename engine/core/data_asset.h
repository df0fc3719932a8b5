#pragma once
// Data assets: engine objects outside every scene that hold shared data. The engine owns them.
// An asset is enabled (OnEnable) once it is fully constructed, never from a base constructor.
// Assets are never released during a run unless destroyed explicitly (Destroy: OnDisable, then
// OnDestroy, at the end of the frame); an engine reset disables and releases all of them.
#include <concepts>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/object.h"

namespace engine {

namespace detail {
class World;
}

class DataAsset : public Object {
  public:
    // Makes an asset of type T, names it and then enables it.
    template <class T>
    requires std::derived_from<T, DataAsset>
    static T* Create(std::string name = {}) {
        auto asset = std::make_unique<T>();
        T* raw = asset.get();
        raw->SetName(std::move(name));
        Adopt(std::move(asset));
        return raw;
    }

    // Whether OnEnable ran and OnDisable has not.
    bool IsEnabled() const { return m_Enabled; }

  protected:
    DataAsset() = default;

    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class detail::World;
    static void Adopt(std::unique_ptr<DataAsset> asset);
    void EngineMarkDestroyed() { MarkDestroyed(); }

    bool m_Enabled = false;
    bool m_DestroyRequested = false;
};

}  // namespace engine
