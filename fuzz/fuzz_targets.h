#pragma once
// The fuzzing entry points, shared by the libFuzzer programs and the test that replays the
// corpus. Each takes one input and returns an empty text, or a description of the invariant the
// input broke (the fuzzer aborts on it, the test fails with it).
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/log.h"
#include "engine/data/json.h"
#include "engine/data/preferences.h"
#include "fuzz/memory_file_system.h"

namespace engine::fuzzing {

namespace detail {
inline const std::string* AsideBytes(const MemoryFileSystem& files) {
    for (const auto& [name, node] : files.names)
        if (name.find(".corrupt-") != std::string::npos)
            return &node->data;
    return nullptr;
}
}  // namespace detail

// Loading a preferences file: a file that parses writes out and parses back to the same
// entries; the store keeps a bad file's bytes aside, keeping only the entries that read.
inline std::string PreferencesLoad(const std::uint8_t* data, std::size_t size) {
    CapturingLogSink quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    PreferencesParseResult parsed = ParsePreferencesText(bytes);
    std::string text;
    if (parsed.ok) {
        text = PreferencesText(parsed.entries);
        PreferencesParseResult again = ParsePreferencesText(text);
        if (!again.Whole())
            return "the written file does not load whole: " + again.error;
        if (PreferencesText(again.entries) != text)
            return "the written file loads different entries";
    } else if (parsed.error.empty() || !parsed.entries.empty()) {
        return "a failed load has no reason or keeps entries";
    }

    auto files = std::make_shared<MemoryFileSystem>();
    const std::string path = "prefs/preferences.json";
    files->PutFile("prefs", {}, PreferencesFileSystem::Kind::Folder);
    files->PutFile(path, bytes);
    PreferencesStore store(files);
    PreferencesStore::OpenOutcome outcome = store.Open(path);
    if (parsed.Whole()) {
        if (outcome != PreferencesStore::OpenOutcome::Loaded ||
            PreferencesText(store.Entries()) != text)
            return "the store did not load a whole file";
        if (!store.Save() || !files->FileBytes(path) || *files->FileBytes(path) != text)
            return "the store did not save what it loaded";
        return {};
    }
    const auto expected = parsed.ok ? PreferencesStore::OpenOutcome::Salvaged
                                    : PreferencesStore::OpenOutcome::MovedAside;
    if (outcome != expected)
        return "the store did not salvage or move aside a damaged file";
    if (PreferencesText(store.Entries()) != PreferencesText(parsed.entries))
        return "the store kept other entries than those that read";
    const std::string* aside = detail::AsideBytes(*files);
    if (!aside || *aside != bytes)
        return "the bad file's bytes were not kept aside";
    // What was salvaged is written back at once; nothing else takes the file's place.
    const std::string* now = files->FileBytes(path);
    if (store.Entries().empty() ? now != nullptr
                                : (!now || *now != PreferencesText(store.Entries())))
        return "the salvaged entries were not written back";
    return {};
}

// Sets, saves and reopenings of a store over a file system that fails calls, runs out of space,
// loses power and has its files damaged. A value reported saved is never lost: after a power
// loss the store reopens with the entries of the last save that went through, or of a later one
// that was under way; after damage to the files it loads only values that some save held.
inline std::string PreferencesFaults(const std::uint8_t* data, std::size_t size) {
    CapturingLogSink quiet;
    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    auto files = std::make_shared<MemoryFileSystem>();
    const std::string path = "save/preferences.json";
    auto store = std::make_unique<PreferencesStore>(files);
    store->Open(path);

    PreferenceEntries committed;              // as of the last save that went through
    std::vector<PreferenceEntries> underWay;  // saves tried since then
    std::vector<PreferenceEntries> history{committed};
    bool damaged = false;

    auto reopen = [&]() -> std::string {
        store = std::make_unique<PreferencesStore>(files);
        files->failAt = files->crashAt = -1;
        const PreferencesStore::OpenOutcome outcome = store->Open(path);
        const PreferenceEntries& now = store->Entries();
        if (!damaged) {
            bool known = now == committed;
            for (const auto& tried : underWay)
                known = known || now == tried;
            if (!known)
                return "a reopened store lost a saved value (outcome " +
                       std::to_string(static_cast<int>(outcome)) + ": " + PreferencesText(now) +
                       " against " + PreferencesText(committed) + ")";
        } else if (outcome != PreferencesStore::OpenOutcome::Salvaged &&
                   store->OpenProblem().find("cannot be moved aside") == std::string::npos) {
            // Salvaged entries of a file failing its checksum may hold the damage itself (also
            // when the damaged file could not be kept aside, on a full disk, and the store is
            // blocked); any other outcome holds only values some save held.
            for (const auto& [key, value] : now) {
                bool seen = false;
                for (const auto& entries : history) {
                    auto found = entries.find(key);
                    seen = seen || (found != entries.end() && found->second == value);
                }
                if (!seen)
                    return "a reopened store holds a value no save held (outcome " +
                           std::to_string(static_cast<int>(outcome)) + ", key " + key + ")";
            }
        }
        committed = now;
        underWay.clear();
        history.push_back(committed);
        // What was recovered from damaged files counts as saved once it is on disk.
        damaged = damaged && store->IsDirty();
        return {};
    };
    auto save = [&](bool coalesced) {
        PreferenceEntries attempt = store->Entries();
        const bool due = store->IsDirty();
        bool ok = false;
        try {
            ok = coalesced ? store->SaveIfDirty() : store->Save();
        } catch (const MemoryFileSystem::Crash&) {
            files->PowerLoss();
            underWay.push_back(attempt);
            history.push_back(attempt);
            return reopen();
        }
        history.push_back(attempt);
        if (ok && (due || !coalesced) && !store->IsDirty()) {
            committed = attempt;
            underWay.clear();
        } else if (due || !coalesced) {
            underWay.push_back(attempt);
        }
        return std::string();
    };

    for (int steps = 0; at < size && steps < 64; ++steps) {
        const std::uint8_t op = next();
        const std::string key = "k" + std::to_string(next() % 6);
        std::string broken;
        switch (op % 10) {
            case 0:
                store->SetInt(key, static_cast<std::int8_t>(next()));
                break;
            case 1:
                store->SetFloat(key, static_cast<float>(next()) / 8.0f);
                break;
            case 2:
                store->SetString(key, std::string(next() % 5, 'a' + next() % 26));
                break;
            case 3:
                store->DeleteKey(key);
                break;
            case 4:
                broken = save(false);
                break;
            case 5:
                broken = save(true);
                break;
            case 6: {
                static const int kCodes[] = {-EIO, -ENOSPC, -EACCES, -EROFS};
                files->failAt = files->calls + 1 + next() % 24;
                files->failCode = kCodes[next() % 4];
                break;
            }
            case 7:
                files->crashAt = files->calls + 1 + next() % 24;
                break;
            case 8:
                if (next() % 2)
                    files->space.reset();
                else
                    files->space = next() * 8;
                break;
            case 9: {
                // Damage a file as a bad sector or a stray write would.
                const std::string target = next() % 2 ? path : path + ".bak";
                if (auto found = files->names.find(target); found != files->names.end()) {
                    std::string& bytes = found->second->data;
                    if (!bytes.empty()) {
                        const std::size_t where = next() % bytes.size();
                        if (next() % 2)
                            bytes[where] = static_cast<char>(bytes[where] ^ (1 + next() % 255));
                        else
                            bytes.resize(where);
                        found->second->durable = bytes;
                        damaged = true;
                    }
                }
                break;
            }
        }
        if (!broken.empty())
            return broken;
        if (op % 16 == 15) {
            files->PowerLoss();
            if (std::string failed = reopen(); !failed.empty())
                return failed;
        }
    }
    // A last clean save and reopen gives exactly what the store held.
    files->failAt = files->crashAt = -1;
    files->space.reset();
    const PreferenceEntries last = store->Entries();
    if (store->IsReadOnly() || store->IsSaveBlocked())
        return {};
    if (!store->Save())
        return "a save without faults failed: " + store->LastSaveError();
    files->PowerLoss();
    store = std::make_unique<PreferencesStore>(files);
    store->Open(path);
    if (store->Entries() != last)
        return "the last save did not reopen whole";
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
constexpr JsonEnumRange<FuzzMode> JsonEnumValues(FuzzMode) {
    return {FuzzMode::Idle, FuzzMode::Running};
}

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
