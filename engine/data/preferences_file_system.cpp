/*
 * Carries out the store's file calls through POSIX and turns a failure into a negated errno at
 * once, before another call can overwrite it. Open yields a descriptor that Read, Write, Sync,
 * Stat, SetMode and Lock use until the caller passes it to Close; the other calls work on paths.
 * The class holds no state, so each open descriptor is the caller's to track.
 */
#include "engine/data/preferences_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {
PreferencesFileSystem::Status StatusOf(const struct stat& info) {
    PreferencesFileSystem::Status status;
    if (S_ISREG(info.st_mode))
        status.kind = PreferencesFileSystem::Kind::Regular;
    else if (S_ISDIR(info.st_mode))
        status.kind = PreferencesFileSystem::Kind::Folder;
    else if (S_ISLNK(info.st_mode))
        status.kind = PreferencesFileSystem::Kind::Link;
    else
        status.kind = PreferencesFileSystem::Kind::Other;
    status.size = static_cast<std::uint64_t>(info.st_size);
    // Drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes 0644,
    // which SetMode can hand back to fchmod.
    status.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
    return status;
}

int Result(int value) {
    return value < 0 ? -errno : value;
}
}  // namespace

int PosixPreferencesFileSystem::Open(const std::string& path, OpenMode mode) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read:
            // O_NONBLOCK keeps the open of a pipe without a writer from waiting. O_NOFOLLOW fails
            // with -ELOOP only when the last path part is a link; links among the parent folders
            // are still followed.
            flags |= O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
            break;
        case OpenMode::CreateNew:
            flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
            break;
        case OpenMode::Lock:
            flags |= O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
            break;
        case OpenMode::Folder:
            flags |= O_RDONLY | O_DIRECTORY;
            break;
    }
    int fd;
    do {
        // The mode matters only when O_CREAT makes a file, and the umask may clear bits from it.
        fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    return Result(fd);
}

long PosixPreferencesFileSystem::Read(int fd, char* buffer, std::size_t size) {
    ssize_t count;
    do {
        count = ::read(fd, buffer, size);
    } while (count < 0 && errno == EINTR);
    return count < 0 ? -errno : static_cast<long>(count);
}

// A short count is returned as it is, so the caller must loop to write the rest.
long PosixPreferencesFileSystem::Write(int fd, const char* bytes, std::size_t size) {
    ssize_t count;
    do {
        count = ::write(fd, bytes, size);
    } while (count < 0 && errno == EINTR);
    return count < 0 ? -errno : static_cast<long>(count);
}

int PosixPreferencesFileSystem::Sync(int fd) {
    return Result(::fsync(fd));
}

int PosixPreferencesFileSystem::Stat(int fd, Status& status) {
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return -errno;
    status = StatusOf(info);
    return 0;
}

int PosixPreferencesFileSystem::SetMode(int fd, std::uint32_t mode) {
    return Result(::fchmod(fd, static_cast<mode_t>(mode)));
}

int PosixPreferencesFileSystem::Lock(int fd) {
    int result;
    do {
        // The lock belongs to this open of the file: a second Open of the same path conflicts even
        // within one process.
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result < 0 && errno == EINTR);
    return Result(result);
}

int PosixPreferencesFileSystem::Close(int fd) {
    // Linux frees the descriptor even when close fails, so it is never retried.
    return Result(::close(fd));
}

int PosixPreferencesFileSystem::LinkStatus(const std::string& path, Status& status) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return -errno;
    status = StatusOf(info);
    return 0;
}

int PosixPreferencesFileSystem::ReadLink(const std::string& path, std::string& target) {
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t count = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (count < 0)
            return -errno;
        // readlink cuts a long target without an error, so a full buffer may hold only part of it:
        // a 256-byte target fills the first buffer and is read again with 512.
        if (static_cast<std::size_t>(count) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(count));
            target = std::move(buffer);
            return 0;
        }
        if (buffer.size() >= 65536)
            return -ENAMETOOLONG;
        buffer.resize(buffer.size() * 2);
    }
}

int PosixPreferencesFileSystem::Rename(const std::string& from, const std::string& to) {
    return Result(::rename(from.c_str(), to.c_str()));
}

int PosixPreferencesFileSystem::Remove(const std::string& path) {
    return Result(::unlink(path.c_str()));
}

int PosixPreferencesFileSystem::MakeFolder(const std::string& path) {
    return Result(::mkdir(path.c_str(), 0755));
}

int PosixPreferencesFileSystem::List(const std::string& folder, std::vector<std::string>& names) {
    // Cleared before opendir, so a failure leaves no stale names.
    names.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return -errno;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return 0;
}

}  // namespace engine
