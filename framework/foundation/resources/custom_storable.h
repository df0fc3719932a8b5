#pragma once
// A storable resource whose state is one plain record, kept in an authored holder and stored as
// the record's JSON text under the resource's key. Loading overwrites only the fields the stored
// text names.
#include <utility>

#include "engine/data/json.h"
#include "framework/foundation/resources/resource_interfaces.h"
#include "framework/foundation/resources/resource_loader.h"
#include "framework/foundation/resources/storable_resource.h"

namespace Kelm::Framework::PrimaryResourceSystem {

// TData: a plain record (engine::JsonRecord); TDistinguishable: a value holder of TData. The
// concrete subclass answers IsStored.
template <engine::JsonRecord TData, class TDistinguishable>
class CustomStorable : public StorableResource, public ICustomStorable {
  public:
    void Initialize() override {
        StorableResource::Initialize();
        m_Data.Initialize();
    }
    void Save() override { ResourceLoader::SaveStorable(this); }
    void Load() override { ResourceLoader::LoadStorable(this); }

    void SetStorageData(const StorageData& data) final {
        if (const TData* record = data.As<TData>())
            SetData(*record);
    }
    StorageData GetStorageData() const final { return StorageData::Of<TData>(Data()); }

    std::string StorageId() const override { return StorableResource::StorageId(); }

    // Authored.
    TDistinguishable m_Data;

  protected:
    CustomStorable() = default;

    // A copy of the record.
    TData Data() const { return m_Data.Value(); }
    void SetData(const TData& data) { m_Data.SetValue(data); }
};

}  // namespace Kelm::Framework::PrimaryResourceSystem
