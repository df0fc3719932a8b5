#pragma once
// The key-value preferences store: 32-bit integers, floats and strings under string keys, kept in
// memory and written to one file on an explicit Save().
//
// File format (UTF-8 JSON, keys sorted, two-space indent, so a person can read and edit it):
//   {
//     "format": "kelm-preferences",
//     "version": 1,
//     "entries": {
//       "coins": {"int": 12},
//       "volume": {"float": 0.75},
//       "name": {"string": "Ann"}
//     }
//   }
// Each entry is an object with exactly one member naming its kind. Integers must be JSON integers
// (or integral numbers such as 3.0) within the 32-bit range. Floats are written in their shortest
// round-trip form; a number that would round past the largest float is out of range. Non-finite
// floats, which JSON numbers cannot hold, are written as the strings "NaN", "Infinity" and
// "-Infinity". A repeated key keeps its last entry, as JSON readers usually do. Anything else that
// does not fit (not JSON, another format or version, an unknown kind, a value of the wrong kind or
// out of range) makes the whole file fail to load: nothing in it is guessed at or silently changed.
//
// Saving is atomic and durable: the text goes to "<file>.tmp" beside the file, is flushed to
// disk, renamed over the file, and the folder is synced; a crash leaves the old or the new file.
// A file that fails to load is renamed to "<file>.corrupt-<UTC timestamp>" with a warning and the
// store starts empty. If it cannot be moved aside (or could not even be read), the store refuses
// to save over it until another Open.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// The outcome of one file step: ok, or what went wrong.
struct FileStatus {
    bool ok = true;
    std::string error;

    static FileStatus Ok() { return {}; }
    static FileStatus Fail(std::string message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

// The file steps the store takes, as a seam so tests can fail any one of them.
class PreferencesFileOps {
  public:
    enum class ReadOutcome { Read, Missing, Failed };
    struct ReadResult {
        ReadOutcome outcome = ReadOutcome::Missing;
        std::string bytes;
        std::string error;
    };

    virtual ~PreferencesFileOps() = default;
    virtual ReadResult Read(const std::filesystem::path& path) = 0;
    virtual bool Exists(const std::filesystem::path& path) = 0;
    virtual FileStatus CreateFolders(const std::filesystem::path& folder) = 0;
    // Creates or truncates the file and writes every byte.
    virtual FileStatus Write(const std::filesystem::path& path, std::string_view bytes) = 0;
    // Flushes the file's contents to the disk.
    virtual FileStatus Flush(const std::filesystem::path& path) = 0;
    // Replaces `to` with `from` in one step.
    virtual FileStatus Rename(const std::filesystem::path& from,
                              const std::filesystem::path& to) = 0;
    // Makes the folder's entries (a rename into it) durable.
    virtual FileStatus SyncFolder(const std::filesystem::path& folder) = 0;
    virtual FileStatus Remove(const std::filesystem::path& path) = 0;
};

// The real file system, through POSIX calls.
class PosixPreferencesFileOps : public PreferencesFileOps {
  public:
    ReadResult Read(const std::filesystem::path& path) override;
    bool Exists(const std::filesystem::path& path) override;
    FileStatus CreateFolders(const std::filesystem::path& folder) override;
    FileStatus Write(const std::filesystem::path& path, std::string_view bytes) override;
    FileStatus Flush(const std::filesystem::path& path) override;
    FileStatus Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    FileStatus SyncFolder(const std::filesystem::path& folder) override;
    FileStatus Remove(const std::filesystem::path& path) override;
};

using PreferenceValue = std::variant<std::int32_t, float, std::string>;
using PreferenceEntries = std::map<std::string, PreferenceValue, std::less<>>;

struct PreferencesParseResult {
    bool ok = false;
    std::string error;  // why the text failed to load, when it did
    PreferenceEntries entries;
};

// The file format on its own (see above); parsing never throws.
PreferencesParseResult ParsePreferencesText(std::string_view text);
std::string PreferencesText(const PreferenceEntries& entries);

class PreferencesStore {
  public:
    enum class OpenOutcome {
        Loaded,       // the file was read
        Missing,      // no file yet: the store starts empty
        MovedAside,   // the file failed to load and was moved aside: the store starts empty
        SaveBlocked,  // the file failed to load and stays where it is: saving is refused
    };

    // Without file operations the store uses the real file system.
    explicit PreferencesStore(std::shared_ptr<PreferencesFileOps> fileOps = nullptr);

    // Forgets the current entries and loads the file at path.
    OpenOutcome Open(const std::filesystem::path& path);
    // Forgets the file and the entries (a store with no file keeps its entries in memory only).
    void Close();
    const std::filesystem::path& Path() const { return m_Path; }
    bool IsOpen() const { return !m_Path.empty(); }
    bool IsSaveBlocked() const { return m_SaveBlocked; }

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Setting a key replaces whatever kind of value it held. Keys and strings must be valid
    // UTF-8 (the file is); an invalid one is logged and nothing is stored.
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    // A missing key, or one holding another kind of value, reads as the default.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Writes every entry to the file; false (and logged) when nothing was written.
    bool Save();

    const PreferenceEntries& Entries() const { return m_Entries; }

  private:
    bool Set(std::string_view key, PreferenceValue value);

    std::shared_ptr<PreferencesFileOps> m_FileOps;
    std::filesystem::path m_Path;
    PreferenceEntries m_Entries;
    bool m_SaveBlocked = false;
};

// The process-wide store the game uses. It starts with no file; the program opens one.
// Its reset hook returns it to an empty store without a file.
class Preferences {
  public:
    static PreferencesStore& Store();

    static PreferencesStore::OpenOutcome Open(const std::filesystem::path& path) {
        return Store().Open(path);
    }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static void SetInt(std::string_view key, std::int32_t value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) {
        Store().SetString(key, value);
    }
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return Store().GetString(key, defaultValue);
    }
    static bool Save() { return Store().Save(); }
};

}  // namespace engine
