#include "engine/data/resources.h"

#include "engine/core/exceptions.h"
#include "engine/core/static_state.h"
#include "engine/internal/world.h"

namespace engine {
namespace {

struct Entry {
    std::string path;
    Ref<SceneObject> templateObject;      // set for a template
    std::unique_ptr<DataAsset> unloaded;  // an asset until its first load
    Ref<DataAsset> asset;                 // an asset from its first load on
    bool isAsset = false;
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

const bool kRegistered = StaticState::Register("engine.Resources", &Resources::Reset);

std::string_view TrimSlashes(std::string_view path) {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

bool InFolder(std::string_view path, std::string_view folder) {
    if (folder.empty())
        return true;
    if (path.size() < folder.size() || path.substr(0, folder.size()) != folder)
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

// The entry's object, enabling an asset at its first load.
DataAsset* LoadAsset(size_t index) {
    Entry& entry = Entries()[index];
    if (entry.unloaded) {
        std::unique_ptr<DataAsset> asset = std::move(entry.unloaded);
        entry.asset = Ref<DataAsset>(asset.get());
        // OnEnable may load or register further resources; the entry may move meanwhile.
        detail::World::Get().AdoptAsset(std::move(asset));
    }
    return Entries()[index].asset.Get();
}

}  // namespace

void Resources::RegisterTemplate(std::string path, SceneObject* templateObject) {
    (void)kRegistered;
    if (!IsAlive(templateObject) || !templateObject->IsTemplate())
        throw ArgumentException("Only a live object template can be registered as a resource.",
                                "templateObject");
    Entry entry;
    entry.path = std::string(TrimSlashes(path));
    entry.templateObject = Ref<SceneObject>(templateObject);
    Entries().push_back(std::move(entry));
}

void Resources::AddAsset(std::string path, std::unique_ptr<DataAsset> asset) {
    (void)kRegistered;
    Entry entry;
    entry.path = std::string(TrimSlashes(path));
    entry.unloaded = std::move(asset);
    entry.isAsset = true;
    Entries().push_back(std::move(entry));
}

std::string_view Resources::LastPart(std::string_view path) {
    path = TrimSlashes(path);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void Resources::Find(std::string_view path, bool asFolder, const Matcher& match, bool firstOnly,
                     std::vector<Object*>& out) {
    path = TrimSlashes(path);
    // Match first, load afterwards: enabling an asset runs its code, which may change the list.
    std::vector<size_t> matches;
    std::vector<Object*> templates;
    for (size_t i = 0; i < Entries().size(); ++i) {
        const Entry& entry = Entries()[i];
        if (asFolder ? !InFolder(entry.path, path) : entry.path != path)
            continue;
        Object* found = nullptr;
        if (!entry.isAsset) {
            if (SceneObject* root = entry.templateObject.Get())
                found = match.fromTemplate(root);
        } else {
            // An asset destroyed before its first load stays owned here, dead, until the reset.
            DataAsset* asset = entry.unloaded ? entry.unloaded.get() : entry.asset.Get();
            if (IsAlive(asset))
                found = match.fromAsset(asset);
        }
        if (found == nullptr)
            continue;
        matches.push_back(i);
        templates.push_back(entry.isAsset ? nullptr : found);
        if (firstOnly)
            break;
    }
    for (size_t m = 0; m < matches.size(); ++m) {
        if (templates[m] != nullptr) {
            out.push_back(templates[m]);
            continue;
        }
        DataAsset* asset = LoadAsset(matches[m]);
        if (Object* found = IsAlive(asset) ? match.fromAsset(asset) : nullptr)
            out.push_back(found);
    }
}

void Resources::Reset() {
    // Moved out first: releasing an asset must not find the list half cleared.
    std::vector<Entry> entries = std::move(Entries());
    Entries().clear();
}

}  // namespace engine
