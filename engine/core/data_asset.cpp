/*
 * Hands ownership of a newly made asset to the world singleton.
 */
#include "engine/core/data_asset.h"

#include "engine/internal/world.h"

namespace engine {

void DataAsset::Adopt(std::unique_ptr<DataAsset> asset) {
    detail::World::Get().AdoptAsset(std::move(asset));
}

}  // namespace engine
