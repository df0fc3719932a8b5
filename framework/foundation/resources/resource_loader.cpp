/*
 * Moves records between storables and the preferences store as JSON text, and brings a list of
 * resources to their stored or initial state. A save copies the record, turns it into text, stores
 * it and marks the store for saving through StorableResource. A load reads the text into a copy of
 * the record and hands that copy back only on success. LoadFromPreferences reports by result or
 * exception, and LoadStorable turns both into log entries. The list pass, done at once or spread
 * over frames, runs Handle on one entry after another and leaves the stored format to the
 * resource.
 */
#include "framework/foundation/resources/resource_loader.h"

#include <fmt/format.h>

#include <exception>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/data/preferences.h"
#include "framework/foundation/resources/storable_resource.h"

namespace Kelm::Framework::PrimaryResourceSystem {

namespace {
// The storable as the log's context object, when it is a live engine object.
const engine::Object* ContextOf(const ICustomStorable* storable) {
    // A cast across the hierarchy at run time, since ICustomStorable does not derive from
    // engine::Object. A storable that is no engine object gives null, and its messages are logged
    // without a context.
    const auto* object = dynamic_cast<const engine::Object*>(storable);
    return engine::IsAlive(object) ? object : nullptr;
}
}  // namespace

std::string ResourceLoader::GetInvalidKeySaveMessage(const IStorageData& storage) {
    return fmt::format("The local key of {} is empty or null! It's value won't be saved.",
                       engine::ToText(&storage));
}

std::string ResourceLoader::GetInvalidKeyLoadMessage(const IStorageData& storage) {
    return fmt::format("The local key of {} is empty or null! It's value won't be loaded.",
                       engine::ToText(&storage));
}

void ResourceLoader::SaveStorable(ICustomStorable* storable) {
    if (storable == nullptr)
        throw engine::NullReferenceException();
    // The record is copied and turned into text before the key is checked, so GetStorageData and
    // ToJson run even when the key turns out to be empty.
    const StorageData data = storable->GetStorageData();
    const std::string key = storable->StorageId();
    const std::string text = data.ToJson();
    if (key.empty()) {
        engine::Log::Error(GetInvalidKeySaveMessage(*storable), ContextOf(storable));
        return;
    }
    engine::Preferences::SetString(key, text);
    StorableResource::CommitPreferences();
}

bool ResourceLoader::SaveToPreferences(const StorageData& data, std::string_view key) {
    if (key.empty())
        return false;
    // A refused write returns before the commit, so it does not mark the store for saving.
    if (!engine::Preferences::SetString(key, data.ToJson()))
        return false;
    StorableResource::CommitPreferences();
    return true;
}

ResourceLoader::LoadResult ResourceLoader::LoadFromPreferences(StorageData& data,
                                                               std::string_view key) {
    std::string ignored;
    return LoadFromPreferences(data, key, ignored);
}

ResourceLoader::LoadResult ResourceLoader::LoadFromPreferences(StorageData& data,
                                                               std::string_view key,
                                                               std::string& dataString) {
    // Cleared before the key check, so that a caller reusing its string does not find the text of
    // an earlier load after InvalidKey.
    dataString.clear();
    if (key.empty())
        return LoadResult::InvalidKey;
    dataString = engine::Preferences::GetString(key);
    if (dataString.empty())
        return LoadResult::KeyNotFound;
    // The result is also a failure when data holds no record, so an empty StorageData ends in the
    // FormatException below as soon as a text is found under the key.
    engine::JsonResult result = data.FromJsonOverwrite(dataString);
    if (!result)
        throw engine::FormatException("JSON parse error: " + result.error);
    return LoadResult::Succeeded;
}

void ResourceLoader::LoadStorable(ICustomStorable* storable) {
    if (storable == nullptr)
        throw engine::NullReferenceException();
    const engine::Object* context = ContextOf(storable);
    // The copy of the current record is the base of the overwrite: fields that the stored text
    // does not name keep their present values.
    StorageData data = storable->GetStorageData();
    const std::string key = storable->StorageId();
    // Declared outside the try block so that the handlers can quote the text that failed. It is
    // still empty when the failure came before the text was read.
    std::string dataString;
    auto reportUnreadable = [&] {
        engine::Log::Error(
            fmt::format("The data string \"{}\" for object \"{}\" couldn't convert from json to "
                        "object.",
                        dataString, engine::ToText(storable)),
            context);
    };
    try {
        switch (LoadFromPreferences(data, key, dataString)) {
            case LoadResult::Succeeded:
                // Reached only after the whole text was read, so a failed parse never passes a
                // record to the storable.
                storable->SetStorageData(data);
                break;
            case LoadResult::KeyNotFound:
                engine::Log::Info(
                    fmt::format("The key \"{}\" from object \"{}\" doesn't exist in the "
                                "preferences store; the object keeps its default value.",
                                key, engine::ToText(storable)),
                    context);
                break;
            case LoadResult::InvalidKey:
                engine::Log::Error(GetInvalidKeyLoadMessage(*storable), context);
                break;
        }
    } catch (const std::exception& failure) {
        engine::Log::Exception(failure, context);
        reportUnreadable();
    } catch (...) {
        engine::Log::Error("Unknown exception", context);
        reportUnreadable();
    }
}

void ResourceLoader::Handle(size_t index) {
    engine::Object* entry = m_Resources.at(index).Get();
    if (entry == nullptr)
        throw engine::NullReferenceException();
    // The list holds plain object references, so whether an entry is a storable resource is only
    // known here, at run time.
    auto* resource = dynamic_cast<IStorableResource*>(entry);
    if (resource == nullptr)
        throw engine::InvalidCastException("Specified cast is not valid: " + entry->ToString() +
                                           " is not a storable resource.");
    if (resource->IsStored()) {
        resource->Load();
    } else {
        // Initialize has to come first: Save then stores the state it leaves, and the next pass
        // finds the entry stored and takes the Load branch.
        resource->Initialize();
        resource->Save();
    }
}

void ResourceLoader::LoadDeterminedResources() {
    // The size is read again at each step, so an entry appended while the pass runs is handled in
    // the same pass.
    for (size_t i = 0; i < m_Resources.size(); ++i)
        Handle(i);
}

engine::Routine ResourceLoader::LoadDeterminedResourcesAsync() {
    for (size_t i = 0; i < m_Resources.size(); ++i) {
        Handle(i);
        // Read at every step: the authored count may change while the routine runs. A count of
        // 0 would divide by zero; it waits after every entry instead.
        const long long perFrame = m_ResourceLoadPerFrame == 0 ? 1 : m_ResourceLoadPerFrame;
        // Both operands are signed, so a negative count works like its positive one: with -2,
        // index 4 gives 4 % -2 = 0 and waits. Unsigned arithmetic would turn -2 into a huge
        // divisor.
        if (static_cast<long long>(i) % perFrame == 0)
            co_await engine::NextFrame{};
    }
}

void ResourceLoader::AddActions(GenericEventSystem::ActionList list) {
    list.Add(engine::Bind<&ResourceLoader::LoadDeterminedResources>(this));
    list.Add(engine::BindStatic<&ResourceLoader::SaveStorable>());
    list.Add(engine::BindStatic<&ResourceLoader::LoadStorable>());
}

void ResourceLoader::OnDestroy() {
    m_OnDestroy.Fire(this);
}

}  // namespace Kelm::Framework::PrimaryResourceSystem
