/*
 * Finds a body's tagger by walking up from its transform; a destroyed tagger is passed over and
 * the search goes on above it.
 */
#include "framework/world/zones/zone_tag.h"

#include "engine/core/transform.h"

namespace Kelm::Framework::ZoneManaging::detail {

ZoneTagger* FindTagger(engine::Transform* body) {
    for (engine::Transform* t = body; engine::IsAlive(t); t = t->Parent()) {
        if (ZoneTagger* tagger = t->GetComponent<ZoneTagger>(); engine::IsAlive(tagger))
            return tagger;
    }
    return nullptr;
}

}  // namespace Kelm::Framework::ZoneManaging::detail
