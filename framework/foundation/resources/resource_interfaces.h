#pragma once
// The contracts of resources and of the records they store, and the untyped record that passes
// between a record resource and the JSON storage.
#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/data/json.h"

namespace Kelm::Framework::PrimaryResourceSystem {

class IResource {
  public:
    virtual ~IResource() = default;
    virtual void Initialize() = 0;
};

class IStorageData {
  public:
    virtual ~IStorageData() = default;
    // The key under which the data is stored.
    virtual std::string StorageId() const = 0;
};

class IStorableResource : public virtual IResource, public virtual IStorageData {
  public:
    virtual bool IsStored() const = 0;
    virtual void Save() = 0;
    virtual void Load() = 0;
};

// A copy of some plain record, of any type, that knows its JSON form. Empty when it holds none.
class StorageData {
  public:
    StorageData() = default;
    template <engine::JsonRecord T>
    static StorageData Of(T record) {
        StorageData data;
        data.m_Holder = std::make_unique<Holder<T>>(std::move(record));
        return data;
    }
    StorageData(const StorageData& other)
        : m_Holder(other.m_Holder ? other.m_Holder->Clone() : nullptr) {}
    StorageData(StorageData&&) noexcept = default;
    StorageData& operator=(StorageData other) noexcept {
        std::swap(m_Holder, other.m_Holder);
        return *this;
    }

    bool HasValue() const { return m_Holder != nullptr; }
    // The record when it is a T, else null.
    template <class T>
    const T* As() const {
        auto* holder = dynamic_cast<const Holder<T>*>(m_Holder.get());
        return holder ? &holder->record : nullptr;
    }
    // The record's JSON text; empty when there is no record.
    std::string ToJson() const { return m_Holder ? m_Holder->ToJson() : std::string(); }
    // Overwrites the fields the text names; on failure nothing changes. Fails without a record.
    engine::JsonResult FromJsonOverwrite(std::string_view text) {
        if (!m_Holder)
            return {false, "there is no record to read into"};
        return m_Holder->FromJsonOverwrite(text);
    }

  private:
    struct HolderBase {
        virtual ~HolderBase() = default;
        virtual std::unique_ptr<HolderBase> Clone() const = 0;
        virtual std::string ToJson() const = 0;
        virtual engine::JsonResult FromJsonOverwrite(std::string_view text) = 0;
    };
    template <class T>
    struct Holder final : HolderBase {
        explicit Holder(T value) : record(std::move(value)) {}
        std::unique_ptr<HolderBase> Clone() const override {
            return std::make_unique<Holder>(record);
        }
        std::string ToJson() const override { return engine::ToJson(record); }
        engine::JsonResult FromJsonOverwrite(std::string_view text) override {
            return engine::FromJsonOverwrite(text, record);
        }
        T record;
    };

    std::unique_ptr<HolderBase> m_Holder;
};

// A resource whose state is one record, stored as JSON text.
class ICustomStorable : public virtual IStorageData {
  public:
    // Takes the record over when data holds one of the storable's type; otherwise nothing.
    virtual void SetStorageData(const StorageData& data) = 0;
    // A new copy of the record.
    virtual StorageData GetStorageData() const = 0;
};

}  // namespace Kelm::Framework::PrimaryResourceSystem
