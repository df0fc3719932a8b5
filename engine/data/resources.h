#pragma once
// The resource folders: object templates and data assets registered under a path (folders
// separated by "/", no file extension) and loaded by path and type. A data asset registered here
// is constructed at registration, so that its authored fields can be set, and enabled when it is
// first loaded. Registrations are cleared by StaticState::ResetAll().
#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {

class Resources {
  public:
    // The folder of object templates and the folder of data assets among the resource folders.
    static constexpr std::string_view TemplateFolder = "Prefabs";
    static constexpr std::string_view AssetFolder = "ScriptableObjects";

    // Registers a template (SceneObject::CreateTemplate) under the path. Throws
    // ArgumentException for an object that is not a live template.
    static void RegisterTemplate(std::string path, SceneObject* templateObject);

    // Constructs an asset of type T named after the path's last part and registers it under the
    // path. It is not enabled until it is first loaded; set its authored fields before that.
    template <class T>
    requires std::derived_from<T, DataAsset>
    static T* RegisterAsset(std::string path) {
        auto asset = std::make_unique<T>();
        T* raw = asset.get();
        raw->SetName(std::string(LastPart(path)));
        AddAsset(std::move(path), std::move(asset));
        return raw;
    }

    // The first registration at exactly this path that is a T: for a template, its root object
    // when T is SceneObject, else the root's first component of type T; for an asset, the asset
    // when it is a T (enabled now if this is its first load). Null when there is none; destroyed
    // templates and assets are skipped.
    template <class T>
    requires std::derived_from<T, Object>
    static T* Load(std::string_view path) {
        std::vector<Object*> found;
        Find(path, false, Matcher{&FromTemplate<T>, &FromAsset<T>}, true, found);
        return found.empty() ? nullptr : static_cast<T*>(found.front());
    }

    // Every registration of type T in the folder or below it, in registration order; an empty
    // folder means all of them.
    template <class T>
    requires std::derived_from<T, Object>
    static std::vector<T*> LoadAll(std::string_view folder) {
        std::vector<Object*> found;
        Find(folder, true, Matcher{&FromTemplate<T>, &FromAsset<T>}, false, found);
        std::vector<T*> result;
        result.reserve(found.size());
        for (Object* object : found)
            result.push_back(static_cast<T*>(object));
        return result;
    }

    // Forgets every registration; assets that were never loaded are released without callbacks.
    static void Reset();

  private:
    struct Matcher {
        Object* (*fromTemplate)(SceneObject*);
        Object* (*fromAsset)(DataAsset*);
    };

    template <class T>
    static Object* FromTemplate(SceneObject* root) {
        if constexpr (std::is_base_of_v<T, SceneObject>)
            return root;
        else if constexpr (std::is_base_of_v<Component, T>)
            return root->GetComponent<T>();
        else
            return nullptr;
    }
    template <class T>
    static Object* FromAsset(DataAsset* asset) {
        if constexpr (std::is_base_of_v<T, DataAsset> || std::is_base_of_v<DataAsset, T>)
            return dynamic_cast<T*>(asset);
        else
            return nullptr;
    }

    static std::string_view LastPart(std::string_view path);
    static void AddAsset(std::string path, std::unique_ptr<DataAsset> asset);
    static void Find(std::string_view path, bool asFolder, const Matcher& match, bool firstOnly,
                     std::vector<Object*>& out);
};

}  // namespace engine
