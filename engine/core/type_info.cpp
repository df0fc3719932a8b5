/*
 * Keeps one descriptor per C++ type in a process-wide registry, built on first request and then
 * returned by reference. A name comes from the fixed table if the type is listed there, otherwise
 * from the demangled C++ name rewritten into dotted form. Explicit registration updates both the
 * table and an existing descriptor, so it works before or after the first lookup. The remaining
 * functions cut and assemble such names as plain text.
 */
#include "engine/core/type_info.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {
namespace {

std::string Demangled(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, so std::free must release it. On failure the raw
    // type name is used, so there is still some text to return.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

struct Registry {
    // Descriptors are held by pointer and not removed, so their addresses outlast a rehash;
    // TypeOf<T>() keeps such a reference in a static.
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> types;
    std::unordered_map<std::type_index, std::string> names;
    // Library class types as the compiler spells them, replaced by their fixed names wherever they
    // appear inside a derived name (template arguments).
    std::vector<std::pair<std::string, std::string>> spellings;

    void AddClass(const std::type_info& type, const char* name) {
        names.emplace(type, name);
        spellings.emplace_back(Demangled(type), name);
    }

    Registry() {
        AddClass(typeid(std::string), "string");
        AddClass(typeid(glm::vec2), "Vector2");
        AddClass(typeid(glm::vec3), "Vector3");
        AddClass(typeid(glm::vec4), "Vector4");
        AddClass(typeid(glm::ivec2), "Vector2Int");
        AddClass(typeid(glm::ivec3), "Vector3Int");
        AddClass(typeid(glm::quat), "Quaternion");
        // These get a fixed name but no spelling, because replacing "long" inside derived names
        // would also hit identifiers that contain it, such as "Belongings".
        names.emplace(typeid(long), "long");
        names.emplace(typeid(unsigned long), "ulong");
    }
};

Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // Resumes after the inserted text, so a replacement is not scanned again. The searched text
    // must not be empty, as it would match at every position and the loop would not end.
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
}

std::string DerivedName(const Registry& registry, const std::type_info& type) {
    std::string name = Demangled(type);
    // Spellings go first because they contain "::" and may contain " >"; once those are rewritten
    // below, they would no longer match. For example, "engine::Pool<engine::Item*>" ends as
    // "engine.Pool<engine.Item>".
    for (const auto& [spelling, fixed] : registry.spellings)
        ReplaceAll(name, spelling, fixed);
    ReplaceAll(name, "(anonymous namespace)::", "");
    ReplaceAll(name, "::", ".");
    ReplaceAll(name, " >", ">");
    // Engine objects travel as pointers; the system names such a reference by its type alone.
    ReplaceAll(name, "*", "");
    return name;
}

}  // namespace

const TypeInfo& TypeOf(const std::type_info& type) {
    Registry& registry = GetRegistry();
    std::type_index key(type);
    auto it = registry.types.find(key);
    if (it != registry.types.end())
        return *it->second;
    auto named = registry.names.find(key);
    // A fixed name wins over the derived one.
    std::string full = named != registry.names.end() ? named->second : DerivedName(registry, type);
    auto info = std::make_unique<TypeInfo>(TypeInfo{ShortTypeName(full), full, key});
    return *registry.types.emplace(key, std::move(info)).first->second;
}

void RegisterTypeName(const std::type_info& type, std::string fullName) {
    Registry& registry = GetRegistry();
    registry.names[std::type_index(type)] = fullName;
    // An existing descriptor is changed in place, so holders of a reference see the new name.
    // Names of templates that take this type as an argument are not rebuilt.
    auto it = registry.types.find(std::type_index(type));
    if (it != registry.types.end()) {
        it->second->full_name = fullName;
        it->second->name = ShortTypeName(fullName);
    }
}

std::string ShortTypeName(std::string_view fullName) {
    // Dots count only at depth 0. In "A.B<C.D, E>" the first dot sets start to 2, the one inside
    // the brackets is passed over, and the rest from 2 is returned. Without such a dot the whole
    // name comes back.
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < fullName.size(); ++i) {
        char c = fullName[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (c == '.' && depth == 0)
            start = i + 1;
    }
    return std::string(fullName.substr(start));
}

std::string GenericTypeName(std::string_view name, const TypeList& args) {
    std::string text(name);
    // Without arguments the bare name is returned, with no empty "<>".
    if (args.empty())
        return text;
    text += '<';
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            text += ", ";
        text += args[i]->full_name;
    }
    text += '>';
    return text;
}

}  // namespace engine
