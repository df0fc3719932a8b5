#pragma once
// The fuzzing entry points, shared by the libFuzzer programs and the test that replays the
// corpus. Each takes one input and returns an empty text, or a description of the invariant the
// input broke (the fuzzer aborts on it, the test fails with it).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/log.h"
#include "engine/data/json.h"
#include "engine/data/preferences.h"

namespace engine::fuzzing {

// Files in memory, so the store's own open and save run without touching the disk.
class MemoryFileOps : public PreferencesFileOps {
  public:
    std::map<std::filesystem::path, std::string> files;

    ReadResult Read(const std::filesystem::path& path) override {
        auto found = files.find(path);
        if (found == files.end())
            return {ReadOutcome::Missing, {}, "missing"};
        return {ReadOutcome::Read, found->second, {}};
    }
    bool Exists(const std::filesystem::path& path) override { return files.contains(path); }
    FileStatus CreateFolders(const std::filesystem::path&) override { return FileStatus::Ok(); }
    FileStatus Write(const std::filesystem::path& path, std::string_view bytes) override {
        files[path] = std::string(bytes);
        return FileStatus::Ok();
    }
    FileStatus Flush(const std::filesystem::path&) override { return FileStatus::Ok(); }
    FileStatus Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        auto found = files.find(from);
        if (found == files.end())
            return FileStatus::Fail("missing");
        std::string bytes = std::move(found->second);
        files.erase(found);
        files[to] = std::move(bytes);
        return FileStatus::Ok();
    }
    FileStatus SyncFolder(const std::filesystem::path&) override { return FileStatus::Ok(); }
    FileStatus Remove(const std::filesystem::path& path) override {
        files.erase(path);
        return FileStatus::Ok();
    }
};

// Loading a preferences file: a file that parses writes out and parses back to the same
// entries; the store keeps a bad file's bytes aside and starts empty.
inline std::string PreferencesLoad(const std::uint8_t* data, std::size_t size) {
    CapturingLogSink quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    PreferencesParseResult parsed = ParsePreferencesText(bytes);
    std::string text;
    if (parsed.ok) {
        text = PreferencesText(parsed.entries);
        PreferencesParseResult again = ParsePreferencesText(text);
        if (!again.ok)
            return "the written file does not load: " + again.error;
        if (PreferencesText(again.entries) != text)
            return "the written file loads different entries";
    } else if (parsed.error.empty() || !parsed.entries.empty()) {
        return "a failed load has no reason or keeps entries";
    }

    auto files = std::make_shared<MemoryFileOps>();
    const std::filesystem::path path = "prefs/preferences.json";
    files->files[path] = bytes;
    PreferencesStore store(files);
    PreferencesStore::OpenOutcome outcome = store.Open(path);
    if (parsed.ok) {
        if (outcome != PreferencesStore::OpenOutcome::Loaded ||
            PreferencesText(store.Entries()) != text)
            return "the store did not load a file that parses";
        if (!store.Save() || files->files[path] != text)
            return "the store did not save what it loaded";
    } else {
        if (outcome != PreferencesStore::OpenOutcome::MovedAside || !store.Entries().empty())
            return "the store did not move a bad file aside";
        if (files->files.size() != 1 || files->files.begin()->second != bytes ||
            files->files.contains(path))
            return "the bad file's bytes were not kept aside";
    }
    return {};
}

struct FuzzStats {
    int hp = 10;
    float speed = 1.5f;
    static constexpr auto JsonFields() {
        return JsonFieldList(JsonField("hp", &FuzzStats::hp),
                             JsonField("speed", &FuzzStats::speed));
    }
};

enum class FuzzMode : std::uint8_t { Idle, Running };

struct FuzzRecord {
    int i = 1;
    unsigned u = 2;
    std::int64_t wide = 3;
    std::uint64_t uwide = 4;
    std::int8_t small = 5;
    float f = 0.5f;
    bool b = false;
    std::string s = "text";
    FuzzMode mode = FuzzMode::Idle;
    glm::vec3 v{1, 2, 3};
    glm::ivec2 cell{4, 5};
    FuzzStats stats;
    std::vector<int> ints{7, 8};
    std::vector<FuzzStats> team;
    std::vector<std::string> names;
    std::vector<std::vector<float>> grid;
    static constexpr auto JsonFields() {
        return JsonFieldList(
            JsonField("i", &FuzzRecord::i), JsonField("u", &FuzzRecord::u),
            JsonField("wide", &FuzzRecord::wide), JsonField("uwide", &FuzzRecord::uwide),
            JsonField("small", &FuzzRecord::small), JsonField("f", &FuzzRecord::f),
            JsonField("b", &FuzzRecord::b), JsonField("s", &FuzzRecord::s),
            JsonField("mode", &FuzzRecord::mode), JsonField("v", &FuzzRecord::v),
            JsonField("cell", &FuzzRecord::cell), JsonField("stats", &FuzzRecord::stats),
            JsonField("ints", &FuzzRecord::ints), JsonField("team", &FuzzRecord::team),
            JsonField("names", &FuzzRecord::names), JsonField("grid", &FuzzRecord::grid));
    }
};

// Loading a JSON record: a failure leaves the record as it was; what loads writes out and loads
// back to the same text.
inline std::string JsonRecordLoad(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FuzzRecord record;
    const std::string before = ToJson(record);
    JsonResult result = FromJsonOverwrite(text, record);
    const std::string after = ToJson(record);
    if (!result) {
        if (result.error.empty())
            return "a failed load has no error text";
        if (after != before)
            return "a failed load changed the record";
        return {};
    }
    FuzzRecord again;
    JsonResult reread = FromJsonOverwrite(after, again);
    if (!reread)
        return "the written record does not load: " + reread.error;
    if (ToJson(again) != after)
        return "the written record loads differently";
    return {};
}

}  // namespace engine::fuzzing
