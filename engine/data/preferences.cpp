#include "engine/data/preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/static_state.h"
#include "engine/data/json.h"

namespace engine {
namespace {
using nlohmann::json;

constexpr std::string_view kFormatName = "kelm-preferences";
constexpr int kFormatVersion = 1;

std::string ErrnoText(std::string_view what, const std::filesystem::path& path) {
    return fmt::format("{} \"{}\": {}", what, path.string(), std::strerror(errno));
}

// Closes a descriptor on every path out of a step.
class Descriptor {
  public:
    explicit Descriptor(int fd) : m_Fd(fd) {}
    ~Descriptor() {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_Fd; }
    // Closes now, so a failing close (deferred write errors) is seen.
    bool Close() {
        int fd = m_Fd;
        m_Fd = -1;
        return ::close(fd) == 0;
    }

  private:
    int m_Fd;
};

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
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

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
    if (!entry.is_object() || entry.size() != 1) {
        error = "an entry must be an object with one of \"int\", \"float\" or \"string\"";
        return std::nullopt;
    }
    // Through the object's own iterator: what items() yields refers into a temporary.
    auto member = entry.begin();
    const std::string& kind = member.key();
    const json& value = member.value();
    if (kind == "int") {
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

std::string TimestampNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", parts.tm_year + 1900, parts.tm_mon + 1,
                       parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += std::string(suffix);
    return result;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    auto folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

PreferencesStore& GlobalStore() {
    static PreferencesStore store;
    return store;
}
const bool kGlobalStoreReset =
    StaticState::Register("engine::Preferences", [] { GlobalStore() = PreferencesStore(); });
}  // namespace

// ---- the real file system ----

PreferencesFileOps::ReadResult PosixPreferencesFileOps::Read(const std::filesystem::path& path) {
    ReadResult result;
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        result.outcome = errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
        result.error = ErrnoText("cannot open", path);
        return result;
    }
    char buffer[16384];
    for (;;) {
        ssize_t count = ::read(fd.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            result.outcome = ReadOutcome::Failed;
            result.error = ErrnoText("cannot read", path);
            return result;
        }
        if (count == 0)
            break;
        result.bytes.append(buffer, static_cast<size_t>(count));
    }
    result.outcome = ReadOutcome::Read;
    return result;
}

bool PosixPreferencesFileOps::Exists(const std::filesystem::path& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

FileStatus PosixPreferencesFileOps::CreateFolders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return FileStatus::Fail(
            fmt::format("cannot create the folder \"{}\": {}", folder.string(), error.message()));
    return FileStatus::Ok();
}

FileStatus PosixPreferencesFileOps::Write(const std::filesystem::path& path,
                                          std::string_view bytes) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.Get() < 0)
        return FileStatus::Fail(ErrnoText("cannot create", path));
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(fd.Get(), bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return FileStatus::Fail(ErrnoText("cannot write", path));
        written += static_cast<size_t>(count);
    }
    if (!fd.Close())
        return FileStatus::Fail(ErrnoText("cannot close", path));
    return FileStatus::Ok();
}

FileStatus PosixPreferencesFileOps::Flush(const std::filesystem::path& path) {
    // fsync applies to the file itself, whichever descriptor asks.
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return FileStatus::Fail(ErrnoText("cannot open for flushing", path));
    if (::fsync(fd.Get()) != 0)
        return FileStatus::Fail(ErrnoText("cannot flush", path));
    if (!fd.Close())
        return FileStatus::Fail(ErrnoText("cannot close", path));
    return FileStatus::Ok();
}

FileStatus PosixPreferencesFileOps::Rename(const std::filesystem::path& from,
                                           const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return FileStatus::Fail(fmt::format("cannot rename \"{}\" to \"{}\": {}", from.string(),
                                            to.string(), std::strerror(errno)));
    return FileStatus::Ok();
}

FileStatus PosixPreferencesFileOps::SyncFolder(const std::filesystem::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0)
        return FileStatus::Fail(ErrnoText("cannot open the folder", folder));
    if (::fsync(fd.Get()) != 0)
        return FileStatus::Fail(ErrnoText("cannot sync the folder", folder));
    return FileStatus::Ok();
}

FileStatus PosixPreferencesFileOps::Remove(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return FileStatus::Fail(ErrnoText("cannot remove", path));
    return FileStatus::Ok();
}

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
        for (auto member = entries->begin(); member != entries->end(); ++member) {
            const std::string& key = member.key();
            std::string error;
            auto value = ReadEntry(member.value(), error);
            if (!value) {
                result.error = fmt::format("entry \"{}\": {}", key, error);
                result.entries.clear();
                return result;
            }
            result.entries.insert_or_assign(key, std::move(*value));
        }
        result.ok = true;
    } catch (const json::exception& failure) {
        result.error = detail::JsonExceptionText(failure.what());
        result.entries.clear();
    }
    return result;
}

std::string PreferencesText(const PreferenceEntries& entries) {
    json root = json::object();
    root["format"] = kFormatName;
    root["version"] = kFormatVersion;
    json& out = root["entries"] = json::object();
    for (const auto& [key, value] : entries) {
        json entry = json::object();
        if (auto* number = std::get_if<std::int32_t>(&value)) {
            entry["int"] = *number;
        } else if (auto* real = std::get_if<float>(&value)) {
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
    // Keys and strings were checked to be UTF-8 when set, so the strict dump cannot throw.
    return root.dump(2) + "\n";
}

// ---- the store ----

PreferencesStore::PreferencesStore(std::shared_ptr<PreferencesFileOps> fileOps)
    : m_FileOps(fileOps ? std::move(fileOps) : std::make_shared<PosixPreferencesFileOps>()) {}

PreferencesStore::OpenOutcome PreferencesStore::Open(const std::filesystem::path& path) {
    m_Path = path;
    m_Entries.clear();
    m_SaveBlocked = false;

    auto read = m_FileOps->Read(path);
    if (read.outcome == PreferencesFileOps::ReadOutcome::Missing)
        return OpenOutcome::Missing;
    if (read.outcome == PreferencesFileOps::ReadOutcome::Failed) {
        // Its contents are unknown, so nothing may replace it.
        m_SaveBlocked = true;
        Log::Error(
            fmt::format("Preferences: {}; the store starts empty and will not save over the file.",
                        read.error));
        return OpenOutcome::SaveBlocked;
    }

    auto parsed = ParsePreferencesText(read.bytes);
    if (parsed.ok) {
        m_Entries = std::move(parsed.entries);
        return OpenOutcome::Loaded;
    }

    // Keep the unreadable file for whoever wants to repair it, under a name no save touches.
    std::filesystem::path aside = WithSuffix(path, ".corrupt-" + TimestampNow());
    for (int n = 1; m_FileOps->Exists(aside) && n < 1000; ++n)
        aside = WithSuffix(path, fmt::format(".corrupt-{}-{}", TimestampNow(), n));
    FileStatus moved = m_FileOps->Exists(aside) ? FileStatus::Fail("no free name to move it aside")
                                                : m_FileOps->Rename(path, aside);
    if (!moved) {
        m_SaveBlocked = true;
        Log::Error(fmt::format(
            "Preferences: the file \"{}\" failed to load ({}) and could not be moved aside ({}); "
            "the store starts empty and will not save over it.",
            path.string(), parsed.error, moved.error));
        return OpenOutcome::SaveBlocked;
    }
    if (FileStatus synced = m_FileOps->SyncFolder(FolderOf(path)); !synced)
        Log::Warning(fmt::format("Preferences: {}", synced.error));
    Log::Warning(
        fmt::format("Preferences: the file \"{}\" failed to load ({}); it was moved to \"{}\" "
                    "and the store starts empty.",
                    path.string(), parsed.error, aside.string()));
    return OpenOutcome::MovedAside;
}

void PreferencesStore::Close() {
    m_Path.clear();
    m_Entries.clear();
    m_SaveBlocked = false;
}

bool PreferencesStore::HasKey(std::string_view key) const {
    return m_Entries.contains(key);
}

void PreferencesStore::DeleteKey(std::string_view key) {
    if (auto found = m_Entries.find(key); found != m_Entries.end())
        m_Entries.erase(found);
}

void PreferencesStore::DeleteAll() {
    m_Entries.clear();
}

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
    if (auto found = m_Entries.find(key); found != m_Entries.end())
        found->second = std::move(value);
    else
        m_Entries.emplace(std::string(key), std::move(value));
    return true;
}

void PreferencesStore::SetInt(std::string_view key, std::int32_t value) {
    Set(key, value);
}
void PreferencesStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void PreferencesStore::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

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

bool PreferencesStore::Save() {
    if (m_Path.empty()) {
        Log::Warning("Preferences: no file is open; nothing was saved.");
        return false;
    }
    if (m_SaveBlocked) {
        Log::Error(fmt::format(
            "Preferences: the file \"{}\" failed to load and is still in place; nothing was saved "
            "over it.",
            m_Path.string()));
        return false;
    }
    const std::filesystem::path folder = FolderOf(m_Path);
    const std::filesystem::path temporary = WithSuffix(m_Path, ".tmp");
    auto fail = [&](const FileStatus& status, bool removeTemporary) {
        if (removeTemporary)
            (void)m_FileOps->Remove(temporary);
        Log::Error(fmt::format("Preferences: saving \"{}\" failed: {}; the previous file stands.",
                               m_Path.string(), status.error));
        return false;
    };

    if (FileStatus status = m_FileOps->CreateFolders(folder); !status)
        return fail(status, false);
    const std::string text = PreferencesText(m_Entries);
    if (FileStatus status = m_FileOps->Write(temporary, text); !status)
        return fail(status, true);
    if (FileStatus status = m_FileOps->Flush(temporary); !status)
        return fail(status, true);
    if (FileStatus status = m_FileOps->Rename(temporary, m_Path); !status)
        return fail(status, true);
    if (FileStatus status = m_FileOps->SyncFolder(folder); !status) {
        // The new file is in place but its name may not survive a crash.
        Log::Error(fmt::format("Preferences: saving \"{}\": {}; the save may not be durable.",
                               m_Path.string(), status.error));
        return false;
    }
    return true;
}

PreferencesStore& Preferences::Store() {
    (void)kGlobalStoreReset;
    return GlobalStore();
}

}  // namespace engine
