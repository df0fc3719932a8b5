/*
 * Keeps one hide flag of an engine object in step with a stored boolean. Initialize pushes the
 * stored value to the object, while SetFlag first changes the stored value and then pushes it on.
 * Both go through SetNeverUnload, which reads the object's present flags and writes only when they
 * differ from the wanted state.
 */
#include "framework/foundation/resources/never_unload_flag.h"

namespace Kelm::Framework::PrimaryResourceSystem {

void NeverUnloadUtility::SetNeverUnload(engine::Object& container, bool neverUnload) {
    constexpr engine::HideFlags kKeep = engine::HideFlags::DontUnloadUnusedAsset;
    const engine::HideFlags flags = container.GetHideFlags();
    const bool isSet = engine::HasFlag(flags, kKeep);
    if (neverUnload && !isSet) {
        container.SetHideFlags(kKeep);
    } else if (!neverUnload && isSet) {
        container.SetHideFlags(static_cast<engine::HideFlags>(static_cast<uint32_t>(flags) &
                                                              ~static_cast<uint32_t>(kKeep)));
    }
}

void NeverUnloadFlag::Initialize(engine::Object& container) {
    m_NeverUnload.Initialize();
    NeverUnloadUtility::SetNeverUnload(container, Flag());
}

void NeverUnloadFlag::SetFlag(engine::Object& container, bool value) {
    // Compares with the stored value alone, so a flag changed on the object by other means is
    // brought back into step by Initialize, not here.
    if (value == Flag())
        return;
    m_NeverUnload.SetValue(value);
    NeverUnloadUtility::SetNeverUnload(container, value);
}

}  // namespace Kelm::Framework::PrimaryResourceSystem
