#pragma once
// The file calls the preferences store makes, as a seam: the real file system through POSIX
// calls, or one a test or fuzzer supplies (in memory, or with a failing call injected).
//
// Each call returns what its POSIX counterpart returns on success (0, a count, a descriptor) and
// the negated errno value on failure (-ENOENT, -ENOSPC, ...), so no caller reads errno.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class PreferencesFileSystem {
  public:
    enum class Kind { Regular, Folder, Link, Other };
    struct Status {
        Kind kind = Kind::Other;
        std::uint64_t size = 0;
        std::uint32_t mode = 0;  // the permission bits
    };
    enum class OpenMode {
        Read,       // an existing file, for reading; never blocks (a pipe or device opens at once)
                    // and fails on a link (the store resolves links itself)
        CreateNew,  // a new file for writing: fails if the name exists, also as a link
        Lock,       // the lock file for reading and writing, created when missing; not a link
        Folder,     // a folder, for syncing its entries
    };

    virtual ~PreferencesFileSystem() = default;
    virtual int Open(const std::string& path, OpenMode mode) = 0;
    virtual long Read(int fd, char* buffer, std::size_t size) = 0;
    // Writes some of the bytes (at least one unless it fails).
    virtual long Write(int fd, const char* bytes, std::size_t size) = 0;
    virtual int Sync(int fd) = 0;
    virtual int Stat(int fd, Status& status) = 0;
    virtual int SetMode(int fd, std::uint32_t mode) = 0;
    // An exclusive advisory lock that does not wait: -EWOULDBLOCK when another holds it.
    virtual int Lock(int fd) = 0;
    virtual int Close(int fd) = 0;
    // The entry itself, a link not followed.
    virtual int LinkStatus(const std::string& path, Status& status) = 0;
    virtual int ReadLink(const std::string& path, std::string& target) = 0;
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    virtual int Remove(const std::string& path) = 0;
    virtual int MakeFolder(const std::string& path) = 0;
    virtual int List(const std::string& folder, std::vector<std::string>& names) = 0;
};

class PosixPreferencesFileSystem : public PreferencesFileSystem {
  public:
    int Open(const std::string& path, OpenMode mode) override;
    long Read(int fd, char* buffer, std::size_t size) override;
    long Write(int fd, const char* bytes, std::size_t size) override;
    int Sync(int fd) override;
    int Stat(int fd, Status& status) override;
    int SetMode(int fd, std::uint32_t mode) override;
    int Lock(int fd) override;
    int Close(int fd) override;
    int LinkStatus(const std::string& path, Status& status) override;
    int ReadLink(const std::string& path, std::string& target) override;
    int Rename(const std::string& from, const std::string& to) override;
    int Remove(const std::string& path) override;
    int MakeFolder(const std::string& path) override;
    int List(const std::string& folder, std::vector<std::string>& names) override;
};

}  // namespace engine
