/*
 * Passes ownership of a data asset on to the world.
 */
#include "engine/data_asset.h"

#include "engine/world.h"

namespace engine {

void DataAsset::Adopt(std::unique_ptr<DataAsset> asset) {
    detail::World::Get().AdoptAsset(std::move(asset));
}

}  // namespace engine
