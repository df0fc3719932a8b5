#pragma once
// The key-value preferences store: 32-bit integers, floats and strings under string keys, kept in
// memory and written to one file on an explicit Save().
//
// File format (UTF-8 JSON, keys sorted, two-space indent so a person can read and edit it; compact
// when the indented text would pass kMaxFileBytes):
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
// "-Infinity". A repeated key keeps its last entry, as JSON readers usually do. A file that is not
// JSON, or of another format or version, or whose "entries" is not an object, is broken: nothing
// in it is used. An entry that does not fit (an unknown kind, a value of the wrong kind or out of
// range) is dropped with a warning and the others are kept (salvaged); such a file counts as
// damaged, and the backup is preferred to it when the backup is whole. Nothing is guessed at or
// silently changed.
//
// Files beside the store's file "<file>" (all in the folder of the file a link at "<file>"
// points to, when it is one: the store writes through the link):
//   "<file>.bak"           the previous generation, read when "<file>" is missing or damaged
//   "<file>.lock"          holds the advisory lock of the process that has the store open for
//                          writing (never removed: removing a lock file races with its next user)
//   "<file>.tmp-<pid>-<n>" a save in progress (made exclusively; stale ones are removed at open)
//   "<file>.corrupt-<UTC timestamp>" a damaged file or backup kept aside (the newest few are
//                          kept)
// Since the entries' checksum was added, every file written holds
// "checksum": "crc32:<8 hex digits>" over the compact text of its entries; a file without one
// still loads, a file whose checksum does not match its entries is damaged. A member of another
// name holding a text of the checksum's form counts as the checksum (its name was damaged).
//
// Saving is atomic and durable: the text goes to a new temporary file beside the file (created
// exclusively, never through a link), gets the file's permission bits, is flushed to disk; the
// file becomes the backup, the temporary file is renamed to the file, and the folder is synced.
// A crash leaves the old or the new file, or (between the two renames) only the backup, which
// the next open reads. An open that repairs damaged files keeps them aside (the one whose entries
// it took is copied, so it stays in place) before writing the recovered entries over the file in
// one rename, so a crash during the repair leaves the entries in the file or the backup.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/data/preferences_file_system.h"

namespace engine {

using PreferenceValue = std::variant<std::int32_t, float, std::string>;
using PreferenceEntries = std::map<std::string, PreferenceValue, std::less<>>;

struct PreferencesParseResult {
    bool ok = false;    // the file's structure is sound (some entries may have been dropped)
    std::string error;  // why the file is broken, when it is
    PreferenceEntries entries;
    std::vector<std::string> dropped;  // "entry "<key>": <reason>" for each entry left out
    bool hasChecksum = false;
    bool checksumMatches = true;   // also true when the file has no checksum
    std::size_t entriesBytes = 0;  // the size of the entries' compact text (the one size limit)

    // Sound, every entry read, and the checksum (if any) matches.
    bool Whole() const { return ok && dropped.empty() && checksumMatches; }
};

// The file format on its own (see above); parsing never throws.
PreferencesParseResult ParsePreferencesText(std::string_view text);
std::string PreferencesText(const PreferenceEntries& entries);

class PreferencesStore {
  public:
    enum class OpenOutcome {
        Loaded,       // the file was read whole
        Missing,      // no file (and no backup) yet: the store starts empty
        MovedAside,   // the file was broken and was moved aside: the store starts empty
        Restored,     // the file was missing or damaged; the backup was read (a damaged file was
                      // moved aside)
        Salvaged,     // the file (or, without one, the backup) was damaged and nothing whole was
                      // left: its good entries were kept and the damaged file moved aside
        SaveBlocked,  // the file could not be read or moved aside and stays where it is: saving is
                      // refused (the backup's entries are loaded when it is whole)
        ReadOnly,  // the lock could not be taken (another process has the store open for writing),
                   // or the file is write-protected (its owner may not write it): the entries are
                   // loaded, nothing is ever written, moved or made beside the file; OpenProblem()
                   // says which
    };

    // Files larger than this are not read.
    static constexpr std::uint64_t kMaxFileBytes = 16u << 20;
    // The one limit on what is stored: the entries' compact text (as the checksum covers it). A
    // save of more is refused, and a file holding more is treated as too large, so a file the
    // store wrote always loads and entries that loaded always save. The file is laid out for a
    // person when that fits in kMaxFileBytes, else written compact; the difference between the
    // two limits is room for the members around the entries.
    static constexpr std::uint64_t kMaxEntriesBytes = kMaxFileBytes - 4096;
    // Damaged files kept aside; older ones are removed.
    static constexpr int kKeptCorruptFiles = 3;

    // Without a file system the store uses the real one.
    explicit PreferencesStore(std::shared_ptr<PreferencesFileSystem> fileSystem = nullptr);
    ~PreferencesStore();
    PreferencesStore(PreferencesStore&& other) noexcept;
    PreferencesStore& operator=(PreferencesStore&& other) noexcept;
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // Forgets the current entries (and the file, releasing its lock) and opens the file at path
    // for writing: takes its lock, then loads it. A file that is write-protected or not a regular
    // file is only read: no lock is taken and nothing is made beside it.
    OpenOutcome Open(const std::filesystem::path& path);
    // Loads the file at path without the lock and without changing anything on disk; saves are
    // refused. Outcomes: Loaded, Missing, Restored, Salvaged, or SaveBlocked for a file that gave
    // nothing.
    OpenOutcome OpenReadOnly(const std::filesystem::path& path);
    // Forgets the file and the entries and releases the lock; unsaved changes are dropped (save
    // first). A store with no file keeps its entries in memory only.
    void Close();
    const std::filesystem::path& Path() const { return m_Path; }
    bool IsOpen() const { return !m_Path.empty(); }
    bool IsSaveBlocked() const { return m_SaveBlocked; }
    bool IsReadOnly() const { return m_ReadOnly; }
    // Why the open store cannot write (read-only or save-blocked), in a few words for the
    // player; empty when it can.
    const std::string& OpenProblem() const { return m_OpenProblem; }
    // Changed since the last save that went through.
    bool IsDirty() const { return m_Dirty; }

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Setting a key replaces whatever kind of value it held. Keys and strings must be valid
    // UTF-8 (the file is); an invalid one is logged, nothing is stored and the result is false.
    bool SetInt(std::string_view key, std::int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    // A missing key, or one holding another kind of value, reads as the default.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Marks the store for the next SaveIfDirty even when nothing changed.
    void MarkDirty() { m_Dirty = true; }
    // Writes every entry to the file now; false when nothing (durable) was written, with the
    // reason in LastSaveError(). A failure is logged once per cause: a save failing the same way
    // again returns false without a new log line.
    bool Save();
    // The coalesced save: writes when the store is open and dirty; true when nothing was due.
    // After a failure the next attempts are spaced out (1, 2, 4 ... up to 64 calls apart), so a
    // full disk is not rewritten every frame; an explicit Save always tries.
    bool SaveIfDirty();
    // Why the last save failed; empty after a save that went through.
    const std::string& LastSaveError() const { return m_LastError; }
    // The same in a few words for the player ("the file is open read-only", "cannot write: No
    // space left on device"); empty after a save that went through.
    const std::string& LastSaveProblem() const { return m_LastProblem; }

    const PreferenceEntries& Entries() const { return m_Entries; }

  private:
    struct FileRead;
    OpenOutcome OpenWith(const std::filesystem::path& path, bool writable);
    bool Set(std::string_view key, PreferenceValue value);
    bool Fail(const std::string& cause, const std::string& problem, const std::string& message);
    bool WriteFile(std::string& error, std::string& cause);
    FileRead ReadFile(const std::string& path);
    int CreateTemporary(std::string& temporary);
    // Moves the damaged file at source aside, or, given its bytes, copies it there; 0 or the
    // negated errno value.
    int KeepAside(const std::string& source, const std::string* copyOf, std::string& aside);
    void RemoveStaleFiles();
    void ReleaseLock();

    std::shared_ptr<PreferencesFileSystem> m_Files;
    std::filesystem::path m_Path;
    std::string m_Target;  // the file written: m_Path with its links resolved
    PreferenceEntries m_Entries;
    int m_LockFd = -1;
    bool m_SaveBlocked = false;
    bool m_ReadOnly = false;
    bool m_Dirty = false;
    bool m_ReplaceDamaged = false;  // the next save replaces the damaged file, keeping no backup
    // After a save refused as too large: the compact size it had, and the change since (0: no
    // such refusal stands).
    std::int64_t m_TooLargeBytes = 0;
    std::int64_t m_SizeChange = 0;
    std::string m_LastError;
    std::string m_LastProblem;
    std::string m_OpenProblem;
    std::string m_LastCause;  // the failure last logged
    int m_RetryGap = 0;       // coalesced saves to skip after a failure
    int m_RetryWait = 0;
};

// The process-wide store the game uses. It starts with no file; the program opens one. Sets mark
// it dirty and it is written once at the end of the frame (an end-of-frame loop system), at the
// end of an engine reset (the shutdown of the engine's objects and assets) and when the process
// exits. Its reset hook returns it to an empty store without a file (unsaved changes dropped).
class Preferences {
  public:
    static PreferencesStore& Store();

    static PreferencesStore::OpenOutcome Open(const std::filesystem::path& path) {
        return Store().Open(path);
    }
    static PreferencesStore::OpenOutcome OpenReadOnly(const std::filesystem::path& path) {
        return Store().OpenReadOnly(path);
    }
    static void Close() { Store().Close(); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool SetInt(std::string_view key, std::int32_t value) {
        return Store().SetInt(key, value);
    }
    static bool SetFloat(std::string_view key, float value) { return Store().SetFloat(key, value); }
    static bool SetString(std::string_view key, std::string_view value) {
        return Store().SetString(key, value);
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
    // Writes now and reports the outcome (see PreferencesStore::Save).
    static bool Save() { return Store().Save(); }
    // The coalesced save (see PreferencesStore::SaveIfDirty); the end-of-frame system calls it.
    static bool SaveIfDirty() { return Store().SaveIfDirty(); }
};

}  // namespace engine
