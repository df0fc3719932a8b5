#pragma once
// The authored switch that keeps a data asset loaded while the engine releases the assets that
// nothing refers to, so that it is enabled once and keeps its in-memory value for the whole run.
#include "engine/core/object.h"
#include "framework/foundation/values/runtime_distinguishable.h"

namespace Kelm::Framework::PrimaryResourceSystem {

class NeverUnloadUtility {
  public:
    // Setting assigns exactly the keep-loaded hide flag (other hide flags are cleared); clearing
    // removes only that flag's bit. Nothing changes when the flag already matches.
    static void SetNeverUnload(engine::Object& container, bool neverUnload);
};

class NeverUnloadFlag {
  public:
    bool Flag() const { return m_NeverUnload.Value(); }
    // Applies the authored value to the container.
    void Initialize(engine::Object& container);
    // Stores and applies a new value; nothing when it equals the current one.
    void SetFlag(engine::Object& container, bool value);

    // Serialized.
    Values::DistinguishableBool m_NeverUnload;
};

}  // namespace Kelm::Framework::PrimaryResourceSystem
