/*
 * Keeps typed key/value settings in memory and stores them as a checksummed JSON file, with the
 * previous version beside it as a ".bak". Opening resolves links, takes a lock file, then reads
 * the main file and, where that one is missing or bad, the backup; the outcome decides whether
 * later saves are allowed. Sets and deletes only change the map and mark it dirty, and a save
 * writes a temporary file that is renamed into place. The file system calls go through an
 * interface and report failure as negative errno values, which the helpers pass upward. One
 * process-wide store is saved at the end of a frame and once more at exit when it has changes.
 */
#include "engine/data/preferences.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/static_state.h"
#include "engine/data/json.h"

namespace engine {
namespace {
using nlohmann::json;

constexpr std::string_view kFormatName = "kelm-preferences";
constexpr int kFormatVersion = 1;

// Decodes each sequence and checks the resulting code point, not just the byte pattern. The strict
// JSON dump throws on invalid UTF-8, so Set relies on this check to keep saving free of
// exceptions. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t length;
        std::uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte gives the length and the top bits of the code point. For E2 82 AC the
            // code goes 0x2, 0x82, 0x20AC, which is at least 0x800 and so a proper three-byte
            // form.
            length = 2;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        // Must come before the loop below, which reads text[i + k] without a bounds check of its
        // own.
        if (text.size() - i < length)
            return false;
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond the last code point are not UTF-8.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by sequence length. C0 80 decodes to 0, below the 0x80 that a
        // two-byte form must reach, so it is rejected as overlong.
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The inverse of what EntriesJson writes for these values; the spelling must match exactly in both
// places or a saved entry is dropped on the next open.
std::optional<float> NonFiniteFromText(std::string_view text) {
    if (text == "NaN")
        return std::numeric_limits<float>::quiet_NaN();
    if (text == "Infinity")
        return std::numeric_limits<float>::infinity();
    if (text == "-Infinity")
        return -std::numeric_limits<float>::infinity();
    return std::nullopt;
}

// Reads one entry's value; the error names what is wrong with it.
std::optional<PreferenceValue> ReadEntry(const json& entry, std::string& error) {
    // Exactly one member is required, so begin() below is valid and there is no question of which
    // kind wins.
    if (!entry.is_object() || entry.size() != 1) {
        error = "an entry must be an object with one of \"int\", \"float\" or \"string\"";
        return std::nullopt;
    }
    // Through the object's own iterator: what items() yields refers into a temporary.
    auto member = entry.begin();
    const std::string& kind = member.key();
    const json& value = member.value();
    if (kind == "int") {
        // The parser stores non-negative integers as unsigned and negative ones as signed, and
        // is_number_integer() is true for both. This branch therefore takes the negative literals
        // such as -5, while 5 goes to the next one.
        if (value.is_number_integer() && !value.is_number_unsigned()) {
            auto number = value.get<std::int64_t>();
            if (number >= std::numeric_limits<std::int32_t>::min() &&
                number <= std::numeric_limits<std::int32_t>::max())
                return static_cast<std::int32_t>(number);
        } else if (value.is_number_unsigned()) {
            auto number = value.get<std::uint64_t>();
            if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return static_cast<std::int32_t>(number);
        } else if (value.is_number_float()) {
            double number = value.get<double>();
            if (std::isfinite(number) && std::trunc(number) == number && number >= -2147483648.0 &&
                number <= 2147483647.0)
                return static_cast<std::int32_t>(number);
        } else {
            error = "an \"int\" entry must hold a number";
            return std::nullopt;
        }
        // Reached by the numeric branches above whose range or wholeness test failed.
        error = "the integer is not a whole number within the 32-bit range";
        return std::nullopt;
    }
    if (kind == "float") {
        if (value.is_number()) {
            if (auto number = detail::FloatFromJsonNumber(value.get<double>()))
                return *number;
            error = "the number is outside the float range";
            return std::nullopt;
        }
        // A string other than the three accepted names falls through to the error below, so "1.5"
        // in quotes is not read as a number.
        if (value.is_string()) {
            if (auto number = NonFiniteFromText(value.get_ref<const std::string&>()))
                return *number;
        }
        error = "a \"float\" entry must hold a number, \"NaN\", \"Infinity\" or \"-Infinity\"";
        return std::nullopt;
    }
    if (kind == "string") {
        if (value.is_string())
            return value.get<std::string>();
        error = "a \"string\" entry must hold a string";
        return std::nullopt;
    }
    error = fmt::format("unknown entry kind \"{}\"", kind);
    return std::nullopt;
}

// UTC in the fixed-width form YYYYMMDD-HHMMSS, so comparing stamps as text also compares them by
// time. KeepAside depends on this to find the oldest files. tm_year counts from 1900 and tm_mon
// from 0.
std::string TimestampNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", parts.tm_year + 1900, parts.tm_mon + 1,
                       parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

// "a/b" gives "a", "/b" gives "/" and "b" gives ".". The result is never empty for these forms, so
// it can be opened as a folder and joined with "/" and a name.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Takes the negative errno value that the file system calls return, hence the sign change.
std::string ErrorText(int code) {
    return std::strerror(-code);
}

// CRC-32 (IEEE 802.3, as zip and PNG use), to catch a file damaged in a way that still parses.
std::uint32_t Crc32(std::string_view bytes) {
    // Built once on the first call: entry i is the remainder after shifting the byte i through
    // eight steps of the reflected polynomial, which lets the loop below consume a byte at a time.
    static const auto kTable = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        return table;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    // The cast to unsigned char matters: a negative char would be sign-extended, and the bytes
    // above 0x7F must give the same checksum on every platform.
    for (char byte : bytes)
        crc = kTable[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Each value becomes an object with one member naming its kind, for example {"int":5}. That keeps
// an integer apart from a float that happens to be whole, which a bare JSON number would not.
// ReadEntry is the reader for this form, so the two must change together.
json EntriesJson(const PreferenceEntries& entries) {
    json out = json::object();
    for (const auto& [key, value] : entries) {
        json entry = json::object();
        if (auto* number = std::get_if<std::int32_t>(&value)) {
            entry["int"] = *number;
        } else if (auto* real = std::get_if<float>(&value)) {
            // JSON has no spelling for these values and the library would dump them as null, which
            // ReadEntry rejects. They are written as strings instead.
            if (std::isnan(*real))
                entry["float"] = "NaN";
            else if (std::isinf(*real))
                entry["float"] = *real > 0 ? "Infinity" : "-Infinity";
            else
                entry["float"] = detail::JsonNumberForFloat(*real);
        } else {
            entry["string"] = std::get<std::string>(value);
        }
        out[key] = std::move(entry);
    }
    return out;
}

// The form ChecksumOf writes ("crc32:" and 8 hex digits), also with one of its parts damaged.
bool ChecksumShaped(const std::string& text) {
    constexpr std::string_view kPrefix = "crc32:";
    return text.size() == kPrefix.size() + 8 &&
           (text.compare(0, kPrefix.size(), kPrefix) == 0 || text[kPrefix.size() - 1] == ':');
}

// The checksum covers the entries as this program writes them (compact, keys sorted), so it
// does not depend on the file's layout and a file read back checks against what it holds. The
// size limit is on the same text.
std::string ChecksumOfCompact(std::string_view compact) {
    return fmt::format("crc32:{:08x}", Crc32(compact));
}

// The entries' compact text (keys and strings were checked to be UTF-8 when set or read, so the
// strict dump cannot throw).
std::string CompactEntries(const PreferenceEntries& entries) {
    return EntriesJson(entries).dump();
}

// What one entry adds to the compact text: its member and the comma before the next one.
std::int64_t CompactEntryBytes(std::string_view key, const PreferenceValue& value) {
    PreferenceEntries one;
    one.emplace(std::string(key), value);
    return static_cast<std::int64_t>(CompactEntries(one).size()) - 1;
}

// The file's text: laid out for a person when that fits in the file limit, else compact (the
// entries' limit leaves room for the members around them).
std::string FileText(json entries, std::string_view compactEntries) {
    json root = json::object();
    root["format"] = kFormatName;
    root["version"] = kFormatVersion;
    root["checksum"] = ChecksumOfCompact(compactEntries);
    root["entries"] = std::move(entries);
    std::string text = root.dump(2) + "\n";
    if (text.size() <= PreferencesStore::kMaxFileBytes)
        return text;
    return root.dump() + "\n";
}

// Declared ahead because the save function and the exit object below call it before its
// definition.
PreferencesStore& GlobalStore();

void SaveGlobalStoreIfDirty() {
    (void)GlobalStore().SaveIfDirty();
}

// The last chance for the sets of the final frame when the program ends without an engine reset.
struct SaveAtExit {
    ~SaveAtExit() {
        // A destructor that lets an exception out ends the program through std::terminate, so a
        // failed last save is swallowed here.
        try {
            (void)GlobalStore().SaveIfDirty();
        } catch (...) {
        }
    }
};

// Created on first use, so the order in which other static objects are set up does not matter.
// Destroying the store itself releases its lock but saves nothing.
PreferencesStore& GlobalStore() {
    static PreferencesStore store;
    static SaveAtExit saveAtExit;  // made after the store, so it runs before the store goes
    return store;
}
// Registers the reset while this file's static objects are initialized. The move assignment
// releases the lock and replaces the entries without writing them, so changes that must last have
// to be saved before the reset runs.
const bool kGlobalStoreReset =
    StaticState::Register("engine::Preferences", [] { GlobalStore() = PreferencesStore(); });
}  // namespace

// ---- the file format ----

PreferencesParseResult ParsePreferencesText(std::string_view text) {
    PreferencesParseResult result;
    try {
        json root = json::parse(text.begin(), text.end());
        if (!root.is_object()) {
            result.error = "the file is not a JSON object";
            return result;
        }
        auto format = root.find("format");
        if (format == root.end() || !format->is_string() ||
            format->get<std::string>() != kFormatName) {
            result.error = fmt::format("\"format\" is not \"{}\"", kFormatName);
            return result;
        }
        auto version = root.find("version");
        // Only an integer equal to the current version passes; 1.0 is parsed as floating point and
        // is refused.
        if (version == root.end() || !version->is_number_integer() ||
            version->get<std::int64_t>() != kFormatVersion) {
            result.error = fmt::format("\"version\" is not {}", kFormatVersion);
            return result;
        }
        auto entries = root.find("entries");
        if (entries == root.end() || !entries->is_object()) {
            result.error = "\"entries\" is not an object";
            return result;
        }
        auto checksum = root.find("checksum");
        // Checked here so that the get_ref further down can take the text without throwing.
        if (checksum != root.end() && !checksum->is_string()) {
            result.error = "\"checksum\" is not a text";
            return result;
        }
        for (auto member = entries->begin(); member != entries->end(); ++member) {
            const std::string& key = member.key();
            std::string error;
            auto value = ReadEntry(member.value(), error);
            if (!value) {
                // One bad entry does not cost the others. It does change the recomputed checksum
                // below, so a file with a dropped entry will normally also fail that comparison.
                result.dropped.push_back(fmt::format("entry \"{}\": {}", key, error));
                continue;
            }
            result.entries.insert_or_assign(key, std::move(*value));
        }
        if (checksum == root.end()) {
            // A member of another name holding a text of the checksum's form is the checksum
            // under a damaged name: this program writes no such member, and taking the file for
            // one from before checksums would trust entries that may be damaged too.
            for (auto member = root.begin(); member != root.end(); ++member)
                if (member.key() != "format" && member.key() != "version" &&
                    member.key() != "entries" && member->is_string() &&
                    ChecksumShaped(member->get_ref<const std::string&>())) {
                    checksum = member;
                    break;
                }
        }
        // Recomputed from the entries as they were understood, not from the bytes of the file.
        // Changing spaces or line breaks by hand keeps the checksum valid; changing a value does
        // not.
        const std::string compact = CompactEntries(result.entries);
        result.entriesBytes = compact.size();
        if (checksum != root.end()) {
            result.hasChecksum = true;
            result.checksumMatches =
                checksum->get_ref<const std::string&>() == ChecksumOfCompact(compact);
        }
        result.ok = true;
    } catch (const json::exception& failure) {
        // The exception may arrive after some entries were collected, so the result starts afresh
        // and no half-read data is returned with the error.
        result = PreferencesParseResult();
        result.error = detail::JsonExceptionText(failure.what());
    }
    return result;
}

std::string PreferencesText(const PreferenceEntries& entries) {
    json entriesJson = EntriesJson(entries);
    // The dump has to be taken before entriesJson is moved from on the next line.
    const std::string compact = entriesJson.dump();
    return FileText(std::move(entriesJson), compact);
}

// ---- the store ----

struct PreferencesStore::FileRead {
    enum class Outcome { Read, Missing, Failed } outcome = Outcome::Missing;
    std::string bytes;
    std::string error;
};

namespace {
// Why the damaged or broken file was not used, for the log.
std::string ProblemOf(const PreferencesParseResult& parsed) {
    if (!parsed.ok)
        return parsed.error;
    std::string problem;
    if (!parsed.dropped.empty())
        problem = fmt::format("{} entr{} could not be read", parsed.dropped.size(),
                              parsed.dropped.size() == 1 ? "y" : "ies");
    if (!parsed.checksumMatches)
        problem += std::string(problem.empty() ? "" : "; ") + "the checksum does not match";
    return problem;
}

std::string TooManyEntries(const std::string& path, std::size_t bytes) {
    return fmt::format("the entries of \"{}\" take {} bytes, more than the limit of {}", path,
                       bytes, PreferencesStore::kMaxEntriesBytes);
}

// Creates the missing parents first by recursion. For "a/b/c" with only "a" present it goes up to
// "a", then makes "a/b" and "a/b/c". The recursion ends at "/" or ".", where FolderOf would keep
// returning the same folder.
int MakeFolders(PreferencesFileSystem& files, const std::string& folder) {
    PreferencesFileSystem::Status status;
    if (files.LinkStatus(folder, status) == 0)
        return 0;
    if (folder == "/" || folder == ".")
        return 0;
    if (int made = MakeFolders(files, FolderOf(folder)); made < 0)
        return made;
    int made = files.MakeFolder(folder);
    // Another process may create the folder between the check above and this call, so finding it
    // already there counts as success.
    return made == -EEXIST ? 0 : made;
}

// Follows links at path to the file they name (which may not exist yet).
int ResolveLinks(PreferencesFileSystem& files, const std::string& path, std::string& target) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        PreferencesFileSystem::Status status;
        int found = files.LinkStatus(current, status);
        // A name that does not exist ends the search successfully, because the first save will
        // create it.
        if (found == -ENOENT || (found == 0 && status.kind != PreferencesFileSystem::Kind::Link)) {
            target = current;
            return 0;
        }
        if (found < 0)
            return found;
        std::string next;
        if (int read = files.ReadLink(current, next); read < 0)
            return read;
        if (next.empty())
            return -ENOENT;
        // A relative link is read from the folder that holds the link: "/cfg/p" pointing to
        // "../data/p" becomes "/cfg/../data/p".
        current = next.front() == '/' ? next : FolderOf(current) + "/" + next;
    }
    // Forty links without an end are taken for a loop, such as two links naming each other.
    return -ELOOP;
}

// A write may accept fewer bytes than asked, so this continues from where the last one stopped
// until everything is written.
int WriteAll(PreferencesFileSystem& files, int fd, std::string_view bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        long count = files.Write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0)
            return static_cast<int>(count);
        // No progress is treated as an error; going on would loop forever.
        if (count == 0)
            return -EIO;
        written += static_cast<size_t>(count);
    }
    return 0;
}

// Shared by all stores in the process so that two of them never draw the same temporary name,
// short of the counter wrapping around. The process id in the name separates processes.
std::atomic<unsigned> g_TemporaryCounter{0};
}  // namespace

// A null file system selects the real one, so m_Files can be used without a null check elsewhere.
PreferencesStore::PreferencesStore(std::shared_ptr<PreferencesFileSystem> fileSystem)
    : m_Files(fileSystem ? std::move(fileSystem) : std::make_shared<PosixPreferencesFileSystem>()) {
}

// Changes still marked dirty are not saved here; the owner has to call a save first.
PreferencesStore::~PreferencesStore() {
    ReleaseLock();
}

// The file system is shared with the source rather than moved out of it, because the assignment
// ends by closing the source, which must remain usable.
PreferencesStore::PreferencesStore(PreferencesStore&& other) noexcept : m_Files(other.m_Files) {
    *this = std::move(other);
}

PreferencesStore& PreferencesStore::operator=(PreferencesStore&& other) noexcept {
    if (this == &other)
        return *this;
    // Before m_Files is replaced: the held descriptor belongs to the old file system and has to be
    // closed through it. Unsaved entries of this store are dropped.
    ReleaseLock();
    m_Files = other.m_Files;
    m_Path = std::move(other.m_Path);
    m_Target = std::move(other.m_Target);
    m_Entries = std::move(other.m_Entries);
    // The source gives up the descriptor here. Otherwise the Close on it below would release the
    // lock this store has just taken over.
    m_LockFd = std::exchange(other.m_LockFd, -1);
    m_SaveBlocked = other.m_SaveBlocked;
    m_ReadOnly = other.m_ReadOnly;
    m_OpenProblem = std::move(other.m_OpenProblem);
    m_Dirty = other.m_Dirty;
    m_ReplaceDamaged = other.m_ReplaceDamaged;
    m_TooLargeBytes = other.m_TooLargeBytes;
    m_SizeChange = other.m_SizeChange;
    m_LastError = std::move(other.m_LastError);
    m_LastProblem = std::move(other.m_LastProblem);
    m_LastCause = std::move(other.m_LastCause);
    m_RetryGap = other.m_RetryGap;
    m_RetryWait = other.m_RetryWait;
    other.Close();
    return *this;
}

// Closing the descriptor gives up the lock, and setting it to -1 at the same time makes a second
// call harmless. The lock file stays on disk: if it were removed, two processes could each lock a
// different file of the same name.
void PreferencesStore::ReleaseLock() {
    if (m_LockFd >= 0)
        (void)m_Files->Close(std::exchange(m_LockFd, -1));
}

PreferencesStore::OpenOutcome PreferencesStore::Open(const std::filesystem::path& path) {
    return OpenWith(path, true);
}

PreferencesStore::OpenOutcome PreferencesStore::OpenReadOnly(const std::filesystem::path& path) {
    return OpenWith(path, false);
}

// Reads a whole file within the size limit. Absence is reported as Missing without an error text;
// every other trouble is Failed with the bytes cleared, so a partial read is never parsed.
PreferencesStore::FileRead PreferencesStore::ReadFile(const std::string& path) {
    FileRead result;
    auto failed = [&](std::string error) {
        result.outcome = FileRead::Outcome::Failed;
        result.error = std::move(error);
        result.bytes.clear();
        return result;
    };
    int fd = m_Files->Open(path, PreferencesFileSystem::OpenMode::Read);
    if (fd == -ENOENT)
        return result;
    if (fd < 0)
        return failed(fmt::format("cannot open \"{}\": {}", path, ErrorText(fd)));
    // Closes the descriptor on each of the returns below.
    struct Closer {
        PreferencesFileSystem& files;
        int fd;
        ~Closer() { (void)files.Close(fd); }
    } closer{*m_Files, fd};
    PreferencesFileSystem::Status status;
    // Examines the opened descriptor, not the path, so the checks apply to the same file that is
    // read even if the name is replaced meanwhile.
    if (int code = m_Files->Stat(fd, status); code < 0)
        return failed(fmt::format("cannot examine \"{}\": {}", path, ErrorText(code)));
    // A device or pipe could deliver data without end or block the program.
    if (status.kind != PreferencesFileSystem::Kind::Regular)
        return failed(fmt::format("\"{}\" is not a regular file", path));
    if (status.size > kMaxFileBytes)
        return failed(
            fmt::format("\"{}\" is larger than the limit of {} bytes", path, kMaxFileBytes));
    char buffer[16384];
    for (;;) {
        long count = m_Files->Read(fd, buffer, sizeof buffer);
        if (count < 0)
            return failed(
                fmt::format("cannot read \"{}\": {}", path, ErrorText(static_cast<int>(count))));
        if (count == 0)
            break;
        result.bytes.append(buffer, static_cast<size_t>(count));
        // The file may grow while it is read.
        if (result.bytes.size() > kMaxFileBytes)
            return failed(
                fmt::format("\"{}\" is larger than the limit of {} bytes", path, kMaxFileBytes));
    }
    result.outcome = FileRead::Outcome::Read;
    return result;
}

// Returns an open descriptor, or a negative error. Only a name already in use is tried again, up
// to 100 times. The file is made beside the target because a rename is atomic only within one file
// system, and its ".tmp-" part is what RemoveStaleFiles looks for.
int PreferencesStore::CreateTemporary(std::string& temporary) {
    int fd = -EEXIST;
    for (int attempt = 0; attempt < 100 && fd == -EEXIST; ++attempt) {
        temporary = fmt::format("{}.tmp-{}-{}", m_Target, static_cast<long>(::getpid()),
                                g_TemporaryCounter.fetch_add(1));
        fd = m_Files->Open(temporary, PreferencesFileSystem::OpenMode::CreateNew);
    }
    return fd;
}

// Preserves a damaged file under a ".corrupt-" name beside the target and returns 0 once that is
// done. With copyOf null the source is renamed; otherwise those bytes are written to a new file
// and the source is left alone. On failure the source is still in place.
int PreferencesStore::KeepAside(const std::string& source, const std::string* copyOf,
                                std::string& aside) {
    // Names sort oldest first: the stamp, then a number past any already used with it.
    const std::string folder = FolderOf(m_Target);
    const std::string prefix = NameOf(m_Target) + ".corrupt-";
    const std::string stamp = TimestampNow();
    std::vector<std::string> names;
    (void)m_Files->List(folder, names);
    // The value -1 means the stamp is unused and gives the plain name. A plain name alone counts
    // as 0 and leads to "-001"; if "-004" is the highest, the next is "-005".
    int used = -1;
    for (const std::string& name : names) {
        if (name == prefix + stamp)
            used = std::max(used, 0);
        else if (name.rfind(prefix + stamp + "-", 0) == 0)
            used = std::max(used, std::atoi(name.c_str() + prefix.size() + stamp.size() + 1));
    }
    aside = used < 0 ? m_Target + ".corrupt-" + stamp
                     : fmt::format("{}.corrupt-{}-{:03}", m_Target, stamp, used + 1);
    PreferencesFileSystem::Status status;
    // A rename would silently replace an existing file, and the listing above may have failed.
    // Only a definite "does not exist" lets it go on.
    if (m_Files->LinkStatus(aside, status) != -ENOENT)
        return -EEXIST;
    if (copyOf == nullptr) {
        if (int moved = m_Files->Rename(source, aside); moved < 0)
            return moved;
    } else {
        // A copy, made whole under a temporary name first: the source stays where the next open
        // reads it until what replaces it is on disk.
        std::string temporary;
        int fd = CreateTemporary(temporary);
        if (fd < 0)
            return fd;
        int code = WriteAll(*m_Files, fd, *copyOf);
        if (code == 0)
            code = m_Files->Sync(fd);
        // The descriptor is closed even after a failed write, but the close result counts only if
        // nothing failed earlier, so the first error is the one reported.
        if (int closed = m_Files->Close(fd); code == 0)
            code = closed;
        if (code == 0)
            code = m_Files->Rename(temporary, aside);
        if (code < 0) {
            (void)m_Files->Remove(temporary);
            return code;
        }
    }
    // The name aside is made durable before anything replaces the source.
    if (int fd = m_Files->Open(folder, PreferencesFileSystem::OpenMode::Folder); fd >= 0) {
        (void)m_Files->Sync(fd);
        (void)m_Files->Close(fd);
    }
    // Keep the newest few: a file damaged at every start must not fill the disk.
    if (m_Files->List(folder, names) == 0) {
        std::vector<std::string> kept;
        for (const std::string& name : names)
            if (name.rfind(prefix, 0) == 0)
                kept.push_back(name);
        // Ascending order puts the oldest stamps first. The prefix covers kept main files and kept
        // backups alike, so they share one limit.
        std::sort(kept.begin(), kept.end());
        // Written as a sum because size() minus the limit would wrap around when fewer files
        // exist. With a limit of 3 and 5 files, indexes 0 and 1 are removed.
        for (size_t i = 0; i + kKeptCorruptFiles < kept.size(); ++i)
            (void)m_Files->Remove(folder + "/" + kept[i]);
    }
    return 0;
}

// Removes temporary files left by saves that were cut short. It may run only while the lock is
// held and before this store creates a temporary file of its own, or it could delete a save in
// progress.
void PreferencesStore::RemoveStaleFiles() {
    // Saves in progress belong to the lock holder, which is this store.
    const std::string folder = FolderOf(m_Target);
    const std::string prefix = NameOf(m_Target) + ".tmp-";
    std::vector<std::string> names;
    if (m_Files->List(folder, names) != 0)
        return;
    for (const std::string& name : names)
        if (name.rfind(prefix, 0) == 0)
            (void)m_Files->Remove(folder + "/" + name);
}

// Works in stages: resolve the path, take the lock, read the main file and perhaps the backup,
// keep damaged files aside, then write recovered entries back. Nothing on disk is changed unless
// canChange is true. m_Path stays as given, for messages, while m_Target is the file behind any
// links and is used for the file operations.
PreferencesStore::OpenOutcome PreferencesStore::OpenWith(const std::filesystem::path& path,
                                                         bool writable) {
    // Drops whatever was open before, including unsaved changes, and frees its lock.
    Close();
    m_Path = path;
    m_ReadOnly = !writable;
    if (!writable)
        m_OpenProblem = "it was opened read-only";
    if (path.empty()) {
        m_SaveBlocked = true;
        m_OpenProblem = "the path is empty";
        Log::Error("Preferences: the path is empty; the store will not save.");
        return OpenOutcome::SaveBlocked;
    }
    if (int resolved = ResolveLinks(*m_Files, path.string(), m_Target); resolved < 0) {
        m_Target = path.string();
        m_SaveBlocked = true;
        m_OpenProblem = fmt::format("its links cannot be followed ({})", ErrorText(resolved));
        Log::Error(
            fmt::format("Preferences: cannot follow the links at \"{}\" ({}); the store "
                        "starts empty and will not save.",
                        path.string(), ErrorText(resolved)));
        return OpenOutcome::SaveBlocked;
    }

    // What stands at the target decides whether anything may be made beside it: nothing is made
    // beside a folder or a device (a link to /dev/zero must not create /dev/zero.lock), and a file
    // without its owner's write permission is one the user protected: it is only read.
    PreferencesFileSystem::Status target;
    const int examined = m_Files->LinkStatus(m_Target, target);
    const bool notAFile = examined == 0 && target.kind != PreferencesFileSystem::Kind::Regular;
    // 0200 is the owner's write bit: mode 0444 has it clear and counts as protected, 0644 has it
    // set. The bit is tested because a rename needs write permission on the folder only and would
    // replace a protected file without complaint.
    const bool protectedFile = examined == 0 && !notAFile && (target.mode & 0200) == 0;
    bool lockedOut = false;
    if (writable && protectedFile) {
        lockedOut = true;
        m_ReadOnly = true;
        m_OpenProblem = "the file is write-protected";
        Log::Warning(
            fmt::format("Preferences: \"{}\" is write-protected (mode {:04o}); the store reads "
                        "it and will not save.",
                        path.string(), target.mode));
    } else if (writable && !notAFile) {
        const std::string lockPath = m_Target + ".lock";
        // One variable carries the result of both steps: 0 or a negative error from making the
        // folders, then the descriptor or an error from opening the lock file.
        int fd = MakeFolders(*m_Files, FolderOf(m_Target));
        if (fd >= 0)
            fd = m_Files->Open(lockPath, PreferencesFileSystem::OpenMode::Lock);
        int locked = fd;
        if (fd >= 0) {
            locked = m_Files->Lock(fd);
            if (locked < 0)
                (void)m_Files->Close(fd);
            else
                m_LockFd = fd;
        }
        if (locked < 0) {
            lockedOut = true;
            m_ReadOnly = true;
            m_OpenProblem = locked == -EWOULDBLOCK || locked == -EAGAIN
                                ? std::string("another process has it open for writing")
                                : fmt::format("it cannot be locked ({})", ErrorText(locked));
            if (locked == -EWOULDBLOCK || locked == -EAGAIN)
                Log::Error(fmt::format(
                    "Preferences: \"{}\" is open for writing in another process; this one reads "
                    "it and will not save.",
                    path.string()));
            else
                Log::Error(
                    fmt::format("Preferences: cannot lock \"{}\" ({}); the store reads "
                                "the file and will not save.",
                                lockPath, ErrorText(locked)));
        }
    }
    // True only when the lock is held. A target that is not a regular file gets no lock either;
    // reading it fails below, which blocks saving.
    const bool canChange = writable && !lockedOut && !notAFile;
    if (canChange)
        RemoveStaleFiles();

    const std::string backupPath = m_Target + ".bak";
    FileRead backupRead;
    // Returns true when the backup was read and is not too large, even if its text could not be
    // parsed. Callers therefore still have to test ok or Whole() on the result.
    auto readBackup = [&](PreferencesParseResult& parsed) {
        backupRead = ReadFile(backupPath);
        if (backupRead.outcome == FileRead::Outcome::Read) {
            parsed = ParsePreferencesText(backupRead.bytes);
            if (parsed.ok && parsed.entriesBytes > kMaxEntriesBytes) {
                backupRead.outcome = FileRead::Outcome::Failed;
                backupRead.error = TooManyEntries(backupPath, parsed.entriesBytes);
                parsed = PreferencesParseResult();
            } else {
                return true;
            }
        }
        if (backupRead.outcome == FileRead::Outcome::Failed)
            Log::Warning(
                fmt::format("Preferences: the backup cannot be used: {}.", backupRead.error));
        return false;
    };
    auto warnDropped = [&](const PreferencesParseResult& parsed, const std::string& file) {
        for (const std::string& dropped : parsed.dropped)
            Log::Warning(
                fmt::format("Preferences: \"{}\": {}; the entry was dropped.", file, dropped));
    };

    // The damaged files to keep aside, in order: those whose entries the store did not take are
    // moved, the one it took them from is copied (it stays in place until its entries are
    // written back over it or beside it), so at every moment the good entries are in the file or
    // the backup.
    struct Damaged {
        const std::string* path;
        const std::string* copyOf;  // null: moved
    };
    std::vector<Damaged> damaged;
    // Must be called after the recovered entries are in m_Entries, since it looks there to choose
    // between copy and move. If nothing was recovered from the backup there is nothing to protect,
    // and it is moved.
    auto keepBackup = [&](const PreferencesParseResult& parsed, bool source) {
        if (backupRead.outcome == FileRead::Outcome::Read && !parsed.Whole())
            damaged.push_back(
                {&backupPath, source && !m_Entries.empty() ? &backupRead.bytes : nullptr});
    };

    OpenOutcome outcome = OpenOutcome::Missing;
    // Read after the lock was tried, so when it is held no other store that honors the lock can be
    // in the middle of replacing the file.
    FileRead main = ReadFile(m_Target);
    PreferencesParseResult parsed;
    if (main.outcome == FileRead::Outcome::Read) {
        parsed = ParsePreferencesText(main.bytes);
        // Entries that could not be saved again are not taken: the file is treated as too large.
        if (parsed.ok && parsed.entriesBytes > kMaxEntriesBytes) {
            main.outcome = FileRead::Outcome::Failed;
            main.error = TooManyEntries(m_Target, parsed.entriesBytes);
            parsed = PreferencesParseResult();
        }
    }
    std::string mainProblem;  // why the file was not used as it stands
    std::string used;         // what the store took instead
    if (main.outcome == FileRead::Outcome::Failed) {
        // Its contents are unknown, so nothing may replace it.
        m_SaveBlocked = true;
        m_OpenProblem = main.error;
        outcome = OpenOutcome::SaveBlocked;
        PreferencesParseResult backup;
        // Only an undamaged backup is used here. The store cannot write in this state, so no
        // repair could follow.
        const bool useBackup = readBackup(backup) && backup.Whole();
        if (useBackup)
            m_Entries = std::move(backup.entries);
        Log::Error(fmt::format(
            "Preferences: {}; the store {} and will not save over the file.", main.error,
            useBackup ? "loaded the backup \"" + backupPath + "\"" : std::string("starts empty")));
    } else if (main.outcome == FileRead::Outcome::Missing) {
        PreferencesParseResult backup;
        if (readBackup(backup) && backup.ok) {
            // A save stopped between its two renames, or the file was removed.
            m_Entries = std::move(backup.entries);
            outcome = backup.Whole() ? OpenOutcome::Restored : OpenOutcome::Salvaged;
            warnDropped(backup, backupPath);
            used = fmt::format("the backup \"{}\" was loaded{}", backupPath,
                               backup.Whole() ? "" : " (" + ProblemOf(backup) + ")");
            // The entries exist only in the backup so far; marking them dirty makes the next
            // SaveIfDirty recreate the main file.
            m_Dirty = canChange;
            keepBackup(backup, true);
        } else if (backupRead.outcome == FileRead::Outcome::Read) {
            used = fmt::format("the backup \"{}\" is broken ({}); the store starts empty",
                               backupPath, backup.error);
            keepBackup(backup, false);
        }
    } else {
        // An intact main file settles the matter and the backup is not even read.
        if (parsed.Whole()) {
            m_Entries = std::move(parsed.entries);
            outcome = OpenOutcome::Loaded;
        } else {
            mainProblem = ProblemOf(parsed);
            PreferencesParseResult backup;
            const bool hasBackup = readBackup(backup);
            bool fromMain = false;
            // The order of preference is a whole backup, the good entries of the main file, the
            // good entries of the backup, and finally an empty store. A whole backup comes first
            // because it is complete, though it may be one save older.
            if (hasBackup && backup.Whole()) {
                m_Entries = std::move(backup.entries);
                outcome = OpenOutcome::Restored;
                used = fmt::format("the backup \"{}\" was loaded", backupPath);
            } else if (parsed.ok) {
                warnDropped(parsed, m_Path.string());
                m_Entries = std::move(parsed.entries);
                outcome = OpenOutcome::Salvaged;
                fromMain = true;
                used = fmt::format("its {} good entr{} were kept{}", m_Entries.size(),
                                   m_Entries.size() == 1 ? "y" : "ies",
                                   parsed.checksumMatches ? ""
                                                          : " (with the checksum wrong, a kept "
                                                            "value may be damaged)");
                keepBackup(backup, false);
            } else if (hasBackup && backup.ok) {
                warnDropped(backup, backupPath);
                m_Entries = std::move(backup.entries);
                outcome = OpenOutcome::Salvaged;
                used = fmt::format("the good entries of the backup \"{}\" were kept", backupPath);
            } else {
                outcome = OpenOutcome::MovedAside;
                used = "the store starts empty";
            }
            // The pointers refer to m_Target and to locals of this function, which outlive the
            // loop that uses them.
            damaged.push_back({&m_Target, fromMain && !m_Entries.empty() ? &main.bytes : nullptr});
            if (!fromMain)
                keepBackup(backup, true);
        }
    }

    if (!canChange) {
        if (!mainProblem.empty())
            Log::Warning(fmt::format("Preferences: the file \"{}\" failed to load ({}); {}.",
                                     m_Path.string(), mainProblem, used));
        else if (!used.empty())
            Log::Warning(
                fmt::format("Preferences: the file \"{}\" is missing; {}.", m_Path.string(), used));
        // Nothing was moved, since this store may not change files, so the outcome must not say
        // so.
        if (outcome == OpenOutcome::MovedAside)
            outcome = OpenOutcome::SaveBlocked;
        return lockedOut ? OpenOutcome::ReadOnly : outcome;
    }

    std::string mainAside;
    std::string backupAside;
    for (const Damaged& file : damaged) {
        // Compares addresses, not text: each record points either at m_Target or at backupPath.
        const bool isMain = file.path == &m_Target;
        std::string& aside = isMain ? mainAside : backupAside;
        // Happens before any write-back, so the damaged bytes are kept before something takes
        // their place. On failure the entries already read stay available to the getters.
        if (int kept = KeepAside(*file.path, file.copyOf, aside); kept < 0) {
            // Replacing it now would lose it: nothing is written until it can be kept.
            m_SaveBlocked = true;
            m_Dirty = false;
            m_OpenProblem = isMain ? "it is damaged and cannot be moved aside"
                                   : "its backup is damaged and cannot be moved aside";
            Log::Error(fmt::format(
                "Preferences: the {} \"{}\" failed to load ({}) and could not be moved aside "
                "({}); the store will not save over it.",
                isMain ? "file" : "backup", isMain ? m_Path.string() : backupPath,
                isMain ? mainProblem : std::string("it is damaged"), ErrorText(kept)));
            return OpenOutcome::SaveBlocked;
        }
    }
    if (!mainProblem.empty())
        Log::Warning(fmt::format(
            "Preferences: the file \"{}\" failed to load ({}); it was kept aside as \"{}\" and "
            "{}.",
            m_Path.string(), mainProblem, mainAside, used));
    else if (!used.empty())
        Log::Warning(
            fmt::format("Preferences: the file \"{}\" is missing; {}.", m_Path.string(), used));
    if (!backupAside.empty())
        Log::Warning(fmt::format("Preferences: the damaged backup \"{}\" was kept aside as \"{}\".",
                                 backupPath, backupAside));
    if (!damaged.empty() && !m_Entries.empty()) {
        // What was recovered exists only in memory and in the copy aside: write it back at once,
        // over the damaged file rather than into the backup.
        m_Dirty = true;
        // Tells WriteFile not to rename the main file to ".bak". That rename would overwrite the
        // backup, possibly the only good copy, with the damaged file. The flag stays set until a
        // save succeeds.
        m_ReplaceDamaged = true;
        (void)Save();
    }
    return outcome;
}

// Forgets all state without saving, and keeps the file system so that the store can be opened
// again. The move assignment also uses it to empty its source, so a new member has to be reset
// here as well.
void PreferencesStore::Close() {
    ReleaseLock();
    m_Path.clear();
    m_Target.clear();
    m_Entries.clear();
    m_SaveBlocked = false;
    m_ReadOnly = false;
    m_OpenProblem.clear();
    m_Dirty = false;
    m_ReplaceDamaged = false;
    m_TooLargeBytes = 0;
    m_SizeChange = 0;
    m_LastError.clear();
    m_LastProblem.clear();
    m_LastCause.clear();
    m_RetryGap = 0;
    m_RetryWait = 0;
}

bool PreferencesStore::HasKey(std::string_view key) const {
    return m_Entries.contains(key);
}

// A key that does not exist leaves the store unchanged and does not mark it dirty.
void PreferencesStore::DeleteKey(std::string_view key) {
    if (auto found = m_Entries.find(key); found != m_Entries.end()) {
        // Has to be measured before the erase, after which found no longer refers to an entry.
        if (m_TooLargeBytes > 0)
            m_SizeChange -= CompactEntryBytes(found->first, found->second);
        m_Entries.erase(found);
        m_Dirty = true;
    }
}

// Marks the store dirty even if it was empty already. Clearing m_TooLargeBytes lets the next
// SaveIfDirty try at once; the old m_SizeChange does no harm because it is read only while that
// value is positive, and WriteFile zeroes it when setting it again.
void PreferencesStore::DeleteAll() {
    m_TooLargeBytes = 0;
    m_Entries.clear();
    m_Dirty = true;
}

// The one way in for all three setters. A refused key or string leaves any earlier value in place.
// A key may change its kind, as the new value simply replaces the old one, and the store becomes
// dirty even if the value is the same.
bool PreferencesStore::Set(std::string_view key, PreferenceValue value) {
    if (!IsValidUtf8(key)) {
        Log::Error("Preferences: a key is not valid UTF-8; nothing was stored.");
        return false;
    }
    if (auto* text = std::get_if<std::string>(&value); text && !IsValidUtf8(*text)) {
        Log::Error(fmt::format(
            "Preferences: the string for the key \"{}\" is not valid UTF-8; nothing was stored.",
            key));
        return false;
    }
    // While the entries are too large to save, the change in their size is followed.
    if (m_TooLargeBytes > 0)
        m_SizeChange += CompactEntryBytes(key, value);
    if (auto found = m_Entries.find(key); found != m_Entries.end()) {
        if (m_TooLargeBytes > 0)
            m_SizeChange -= CompactEntryBytes(found->first, found->second);
        found->second = std::move(value);
    } else {
        m_Entries.emplace(std::string(key), std::move(value));
    }
    m_Dirty = true;
    return true;
}

bool PreferencesStore::SetInt(std::string_view key, std::int32_t value) {
    return Set(key, value);
}
bool PreferencesStore::SetFloat(std::string_view key, float value) {
    return Set(key, value);
}
bool PreferencesStore::SetString(std::string_view key, std::string_view value) {
    return Set(key, std::string(value));
}

// A key stored as another kind gives the default just like a missing key; nothing is converted, so
// a float 3.0 is not returned as 3. The other two getters follow the same rule.
std::int32_t PreferencesStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    auto found = m_Entries.find(key);
    if (found == m_Entries.end())
        return defaultValue;
    auto* value = std::get_if<std::int32_t>(&found->second);
    return value ? *value : defaultValue;
}

float PreferencesStore::GetFloat(std::string_view key, float defaultValue) const {
    auto found = m_Entries.find(key);
    if (found == m_Entries.end())
        return defaultValue;
    auto* value = std::get_if<float>(&found->second);
    return value ? *value : defaultValue;
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto found = m_Entries.find(key);
    if (found == m_Entries.end())
        return std::string(defaultValue);
    auto* value = std::get_if<std::string>(&found->second);
    return value ? *value : std::string(defaultValue);
}

// Records the failure and returns false so that callers can return it directly. The message is
// logged only when the cause differs from the last one, or else a save retried over many frames
// would fill the log. The cause is therefore kept free of changing details such as byte counts.
bool PreferencesStore::Fail(const std::string& cause, const std::string& problem,
                            const std::string& message) {
    m_LastError = message;
    m_LastProblem = problem;
    if (cause != m_LastCause)
        Log::Error(message);
    m_LastCause = cause;
    return false;
}

// Replaces the file so that a crash leaves either the old or the new one readable: write and flush
// a temporary file, rename the current file to ".bak", then rename the temporary into place.
// Between the two renames only the backup exists, a state OpenWith recovers from.
bool PreferencesStore::WriteFile(std::string& error, std::string& cause) {
    auto failed = [&](std::string_view step, int code, std::string detail = {}) {
        cause = fmt::format("{}: {}", step, code);
        error = detail.empty() ? fmt::format("cannot {}: {}", step, ErrorText(code))
                               : std::move(detail);
        return false;
    };
    json entries = EntriesJson(m_Entries);
    const std::string compact = entries.dump();
    if (compact.size() > kMaxEntriesBytes) {
        // Remembers the measured size and starts following changes from zero; SaveIfDirty adds the
        // two to tell when another attempt is worthwhile.
        m_TooLargeBytes = static_cast<std::int64_t>(compact.size());
        m_SizeChange = 0;
        return failed("write", -EFBIG,
                      fmt::format("the entries take {} bytes, more than the limit of {}",
                                  compact.size(), kMaxEntriesBytes));
    }
    m_TooLargeBytes = 0;
    const std::string text = FileText(std::move(entries), compact);
    const std::string folder = FolderOf(m_Target);
    if (int made = MakeFolders(*m_Files, folder); made < 0)
        return failed("create the folder", made);

    // The file's permission bits carry over to the new file; a directory or a device where the
    // file should be is not replaced.
    PreferencesFileSystem::Status current;
    // Examined again on each save, since the file may have been removed, protected or replaced
    // since it was opened.
    int found = m_Files->LinkStatus(m_Target, current);
    if (found < 0 && found != -ENOENT)
        return failed("examine the file", found);
    const bool exists = found == 0;
    if (exists && current.kind != PreferencesFileSystem::Kind::Regular)
        return failed("replace the file", -EEXIST,
                      fmt::format("\"{}\" is not a regular file", m_Target));

    if (exists && (current.mode & 0200) == 0)
        return failed("replace the file", -EACCES,
                      fmt::format("\"{}\" is write-protected", m_Target));

    std::string temporary;
    int fd = CreateTemporary(temporary);
    if (fd < 0)
        return failed("create a temporary file", fd);
    // Gives up before the new file is in place and removes the temporary one. The open flag says
    // whether the descriptor still needs closing; after a failed Close it must not be closed a
    // second time.
    auto abandon = [&](std::string_view step, int code, bool open) {
        if (open)
            (void)m_Files->Close(fd);
        (void)m_Files->Remove(temporary);
        return failed(step, code);
    };
    if (exists) {
        // Set while the file still has its temporary name, so a file with mode 0600 is never
        // visible under its real name with wider permissions.
        if (int code = m_Files->SetMode(fd, current.mode); code < 0)
            return abandon("set the permissions", code, true);
    }
    if (int code = WriteAll(*m_Files, fd, text); code < 0)
        return abandon("write", code, true);
    // The data must reach the disk before the rename does. In the other order a crash could leave
    // the real name pointing at an empty or partial file.
    if (int code = m_Files->Sync(fd); code < 0)
        return abandon("flush", code, true);
    if (int code = m_Files->Close(fd); code < 0)
        return abandon("close", code, false);

    const std::string backup = m_Target + ".bak";
    // A damaged file (kept aside already) is replaced, not made the backup.
    if (exists && !m_ReplaceDamaged) {
        if (int code = m_Files->Rename(m_Target, backup); code < 0)
            return abandon("keep the backup", code, false);
    }
    if (int code = m_Files->Rename(temporary, m_Target); code < 0) {
        // Put the previous file back where readers look first; the backup would do as well.
        if (exists && !m_ReplaceDamaged)
            (void)m_Files->Rename(backup, m_Target);
        return abandon("rename", code, false);
    }
    // Syncing the file does not cover its name. The renames are entries in the folder, which has
    // to be flushed itself for them to survive a crash.
    int folderFd = m_Files->Open(folder, PreferencesFileSystem::OpenMode::Folder);
    int synced = folderFd < 0 ? folderFd : m_Files->Sync(folderFd);
    if (folderFd >= 0)
        (void)m_Files->Close(folderFd);
    if (synced < 0) {
        // The new file is in place but its name may not survive a crash.
        failed("sync the folder", synced);
        // Returning false keeps the store dirty, so the save is attempted again although the new
        // file is already in place.
        error += "; the save may not be durable";
        return false;
    }
    return true;
}

// Writes whether or not anything changed; SaveIfDirty is the one that checks. Entries stay in
// memory on every failure.
bool PreferencesStore::Save() {
    if (m_Path.empty()) {
        Log::Warning("Preferences: no file is open; nothing was saved.");
        m_LastError = "no file is open";
        m_LastProblem = m_LastError;
        return false;
    }
    if (m_ReadOnly)
        return Fail("read-only", "the file is open read-only",
                    fmt::format("Preferences: \"{}\" is open read-only; nothing was saved.",
                                m_Path.string()));
    if (m_SaveBlocked)
        return Fail("blocked", "the file failed to load and is still in place",
                    fmt::format("Preferences: the file \"{}\" failed to load and is "
                                "still in place; nothing was saved over it.",
                                m_Path.string()));
    std::string error;
    std::string cause;
    if (!WriteFile(error, cause))
        return Fail(cause, error,
                    fmt::format("Preferences: saving \"{}\" failed: {}; the values stay in memory "
                                "and the previous file stands.",
                                m_Path.string(), error));
    // A remaining cause means an earlier failure was reported, so the recovery is reported too.
    // This must come before the cause is cleared below.
    if (!m_LastCause.empty())
        Log::Info(fmt::format("Preferences: saving \"{}\" works again.", m_Path.string()));
    m_Dirty = false;
    m_ReplaceDamaged = false;
    m_LastError.clear();
    m_LastProblem.clear();
    m_LastCause.clear();
    m_RetryGap = 0;
    m_RetryWait = 0;
    return true;
}

// Made to be called every frame. True means saved or nothing to save, false means changes are
// still waiting. A direct Save ignores the waits kept here.
bool PreferencesStore::SaveIfDirty() {
    if (!m_Dirty || !IsOpen())
        return true;
    // Entries too large to save stay so until enough of them go: serializing them again to find
    // that out would cost a whole save every time.
    if (m_TooLargeBytes > 0 &&
        m_TooLargeBytes + m_SizeChange > static_cast<std::int64_t>(kMaxEntriesBytes))
        return false;
    // The wait is counted in calls, not in time, so at one call per frame it lasts that many
    // frames.
    if (m_RetryWait > 0) {
        --m_RetryWait;
        return false;
    }
    if (Save())
        return true;
    // Entries too large are retried once enough of them went (above), not after a wait.
    if (m_TooLargeBytes == 0) {
        // The gap doubles with each failure: 1, 2, 4 and so on up to 64 skipped calls. The max is
        // what starts it, since doubling 0 would stay 0. A successful save sets it back to 0.
        m_RetryGap = std::min(64, std::max(1, m_RetryGap * 2));
        m_RetryWait = m_RetryGap;
    }
    return false;
}

PreferencesStore& Preferences::Store() {
    (void)kGlobalStoreReset;
    // The initializer of a local static runs once, so the end-of-frame save is added on the first
    // call to this function and not again.
    static const bool kSavedAtFrameEnd = [] {
        PlayerLoop::AddSystem(PlayerLoopSlot::EndOfFrame, BindStatic<&SaveGlobalStoreIfDirty>());
        return true;
    }();
    (void)kSavedAtFrameEnd;
    return GlobalStore();
}

}  // namespace engine
