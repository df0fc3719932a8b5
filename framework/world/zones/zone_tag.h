#pragma once
// Zone tags tell bodies apart in zone notices: a ZoneTagger on a body (or on one of its parents)
// names a ZoneTag asset, and zone components compare that asset by identity with their own.
#include "engine/core/behaviour.h"
#include "engine/core/data_asset.h"
#include "engine/core/object.h"

namespace engine {
class Transform;
}

namespace Kelm::Framework::ZoneManaging {

// Menu "KELM/Framework/ZoneManaging/ZoneTag", file name "ZoneTag". It holds nothing: only its
// identity matters.
class ZoneTag : public engine::DataAsset {};

// Tags the body it sits on, and every collider below it that has no tagger of its own.
class ZoneTagger : public engine::Behaviour {
  public:
    // The authored tag; absent when unset or destroyed.
    ZoneManaging::ZoneTag* ZoneTag() const { return m_Tag.Get(); }

    // Authored, may be empty.
    engine::Ref<ZoneManaging::ZoneTag> m_Tag;
};

namespace detail {

// The tagger of a body: the one on the body's own object, else the nearest ancestor's; null when
// the chain has none (or the body is absent).
ZoneTagger* FindTagger(engine::Transform* body);

// Tags match by identity; two absent tags (unset or destroyed) match as well.
inline bool SameTag(const ZoneTag* a, const ZoneTag* b) {
    return a == b;
}

}  // namespace detail

}  // namespace Kelm::Framework::ZoneManaging
