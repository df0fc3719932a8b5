/*
 * Answers file calls from two maps of path to shared node, one for the present state and one for
 * what a power loss brings back. Open hands out a numbered descriptor that holds the node itself,
 * and the descriptor calls reach the bytes through it, so an open file outlives the renaming or
 * removal of its name. The file operations are numbered as they run, and that number is compared
 * with the chosen failure and crash points. To try a crash, fill in content with PutFile, set
 * crashAt, run the code, catch Crash, call PowerLoss and look at what is left. Failures are
 * returned as negative errno values.
 */
#pragma once
// A file system in memory for the preferences store's fuzzing and fault tests. It can fail any
// one call (with a chosen error, a write tearing half-way), run out of space, and crash: a crash
// keeps only what was made durable, the folder entries as of the last folder sync and each file's
// bytes as of its last sync, as a power loss may.
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/preferences_file_system.h"

namespace engine::fuzzing {

// The maps, the counters and the nodes carry no synchronisation, so an instance must not be used
// by two threads at once.
class MemoryFileSystem : public PreferencesFileSystem {
  public:
    struct Node {
        Kind kind = Kind::Regular;
        std::string data;
        // What PowerLoss puts back into data. It starts empty, so a file whose folder entry was
        // synced but whose bytes were not comes back with no content.
        std::string durable;
        std::uint32_t mode = 0644;
        // Given back by ReadLink only; no call here follows it, and Open refuses a link with an
        // error in each mode.
        std::string link;
        // The descriptor that holds the lock, or 0 when it is free. Descriptors are numbered from
        // 3, so 0 cannot be a real holder.
        long lockHolder = 0;
    };
    using NodePtr = std::shared_ptr<Node>;

    // Thrown by the call chosen to crash, so nothing after it runs.
    struct Crash {};

    std::map<std::string, NodePtr> names;
    // Shares its nodes with names. A file removed or renamed since the last folder sync is
    // therefore still reachable here under its old path.
    std::map<std::string, NodePtr> durableNames;
    long calls = 0;
    // Calls are numbered from 1, as the counter is raised before it is compared, so -1 matches
    // none. To fail the very next call, set this to calls + 1.
    long failAt = -1;  // the call number that fails
    // Must be negative: the operations treat a result of Call as a fault only when it is below
    // zero.
    int failCode = -EIO;
    long crashAt = -1;                 // the call number that crashes
    // Unset means no limit, while 0 means full.
    std::optional<std::size_t> space;  // bytes that may still be written

    MemoryFileSystem() { Sync(); }

    // Everything made durable now, as after a clean shutdown.
    void Sync() {
        for (auto& [name, node] : names)
            node->durable = node->data;
        durableNames = names;
    }
    // The power goes: only what was durable remains and every descriptor is gone.
    void PowerLoss() {
        // The call counter, the fault settings and the remaining space carry over. As the counter
        // is already past crashAt after a crash, recovery code can run on the same object without
        // crashing again.
        names = durableNames;
        for (auto& [name, node] : names) {
            node->data = node->durable;
            node->lockHolder = 0;
        }
        m_Open.clear();
    }
    // Not counted as a call, and durable at once. It puts a new node under the path, so
    // descriptors opened earlier keep the old one. The parent is not checked, but Open and
    // MakeFolder will look for it, so put the folder in as well where they are to create entries.
    void PutFile(const std::string& path, std::string bytes, Kind kind = Kind::Regular) {
        auto node = std::make_shared<Node>();
        node->kind = kind;
        node->data = node->durable = std::move(bytes);
        names[path] = node;
        durableNames[path] = node;
    }
    // Not counted, so looking at a file does not shift the numbering of faults. The pointer leads
    // into the node and must not be kept past a change to the file.
    const std::string* FileBytes(const std::string& path) const {
        auto found = names.find(path);
        return found == names.end() ? nullptr : &found->second->data;
    }

    int Open(const std::string& path, OpenMode mode) override {
        if (int fault = Call(); fault < 0)
            return fault;
        NodePtr node = Find(path);
        switch (mode) {
            // A folder may be opened this way too; it is Read that then refuses it with -EISDIR.
            case OpenMode::Read:
                if (!node)
                    return -ENOENT;
                if (node->kind == Kind::Link)
                    return -ELOOP;
                break;
            case OpenMode::CreateNew:
                if (node)
                    return -EEXIST;
                if (!ParentExists(path))
                    return -ENOENT;
                node = Make(path, Kind::Regular);
                break;
            case OpenMode::Lock:
                if (node && node->kind == Kind::Link)
                    return -ELOOP;
                if (!node) {
                    if (!ParentExists(path))
                        return -ENOENT;
                    node = Make(path, Kind::Regular);
                }
                break;
            case OpenMode::Folder:
                if (!node)
                    return -ENOENT;
                if (node->kind != Kind::Folder)
                    return -ENOTDIR;
                break;
        }
        int fd = m_NextFd++;
        m_Open[fd] = {node, 0};
        return fd;
    }
    long Read(int fd, char* buffer, std::size_t size) override {
        if (int fault = Call(); fault < 0)
            return fault;
        auto found = m_Open.find(fd);
        if (found == m_Open.end())
            return -EBADF;
        Node& node = *found->second.node;
        if (node.kind == Kind::Folder)
            return -EISDIR;
        if (node.kind != Kind::Regular)
            return -EAGAIN;
        std::size_t& pos = found->second.pos;
        // The first test keeps the unsigned subtraction from wrapping and copy from throwing on a
        // position past the end. With 10 bytes, position 8 and size 4, the count is 2; the next
        // read gets 0, which marks the end.
        std::size_t count = pos >= node.data.size() ? 0 : std::min(size, node.data.size() - pos);
        node.data.copy(buffer, count, pos);
        pos += count;
        return static_cast<long>(count);
    }
    long Write(int fd, const char* bytes, std::size_t size) override {
        // Looked up before the fault check because a failing write still needs the node for its
        // torn half. Of 5 bytes, 2 land; of 1 byte, none. When Call throws Crash instead, nothing
        // is written.
        auto found = m_Open.find(fd);
        if (int fault = Call(); fault < 0) {
            // A torn write: half the bytes land before the failure.
            if (found != m_Open.end())
                found->second.node->data.append(bytes, size / 2);
            return fault;
        }
        if (found == m_Open.end())
            return -EBADF;
        // A nearly full disk gives a short write, not an error: with 10 bytes left, a write of 16
        // stores 10 and returns 10, and the next one gets -ENOSPC. Callers have to loop on the
        // returned count.
        if (space) {
            if (*space == 0)
                return -ENOSPC;
            size = std::min(size, *space);
            *space -= size;
        }
        // Bytes go to the end whatever the descriptor's read position, which stays where it was.
        found->second.node->data.append(bytes, size);
        return static_cast<long>(size);
    }
    int Sync(int fd) override {
        if (int fault = Call(); fault < 0)
            return fault;
        auto found = m_Open.find(fd);
        if (found == m_Open.end())
            return -EBADF;
        // The two halves are independent. A new file needs its own sync for its bytes and a folder
        // sync for its name; with only the first, PowerLoss drops the file altogether. A folder
        // sync copies the whole name map, whichever folder the descriptor is for.
        Node& node = *found->second.node;
        if (node.kind == Kind::Folder)
            durableNames = names;
        else
            node.durable = node.data;
        return 0;
    }
    int Stat(int fd, Status& status) override {
        if (int fault = Call(); fault < 0)
            return fault;
        auto found = m_Open.find(fd);
        if (found == m_Open.end())
            return -EBADF;
        status = StatusOf(*found->second.node);
        return 0;
    }
    int SetMode(int fd, std::uint32_t mode) override {
        if (int fault = Call(); fault < 0)
            return fault;
        auto found = m_Open.find(fd);
        if (found == m_Open.end())
            return -EBADF;
        found->second.node->mode = mode;
        return 0;
    }
    int Lock(int fd) override {
        if (int fault = Call(); fault < 0)
            return fault;
        auto found = m_Open.find(fd);
        if (found == m_Open.end())
            return -EBADF;
        Node& node = *found->second.node;
        // Locks belong to descriptors, so a second descriptor on the same file is refused at once
        // without waiting, while the holder may lock again.
        if (node.lockHolder != 0 && node.lockHolder != fd)
            return -EWOULDBLOCK;
        node.lockHolder = fd;
        return 0;
    }
    int Close(int fd) override {
        auto found = m_Open.find(fd);
        if (found == m_Open.end())
            return -EBADF;
        // Descriptor numbers are not reused, so a later descriptor cannot be mistaken for this
        // holder.
        if (found->second.node->lockHolder == fd)
            found->second.node->lockHolder = 0;
        m_Open.erase(found);
        // The descriptor is gone even when close reports a failure. Close runs in destructors, so
        // it fails but never crashes.
        ++calls;
        // A crashAt that falls on a Close is passed over, and no later call crashes in its place,
        // since Call tests for equality.
        return calls == failAt ? failCode : 0;
    }
    int LinkStatus(const std::string& path, Status& status) override {
        if (int fault = Call(); fault < 0)
            return fault;
        NodePtr node = Find(path);
        if (!node)
            return -ENOENT;
        status = StatusOf(*node);
        return 0;
    }
    int ReadLink(const std::string& path, std::string& target) override {
        if (int fault = Call(); fault < 0)
            return fault;
        NodePtr node = Find(path);
        if (!node)
            return -ENOENT;
        if (node->kind != Kind::Link)
            return -EINVAL;
        target = node->link;
        return 0;
    }
    int Rename(const std::string& from, const std::string& to) override {
        if (int fault = Call(); fault < 0)
            return fault;
        NodePtr node = Find(from);
        if (!node)
            return -ENOENT;
        if (NodePtr existing = Find(to); existing && existing->kind == Kind::Folder)
            return -EISDIR;
        if (!ParentExists(to))
            return -ENOENT;
        // Erasing before assigning lets a file be renamed to its own path without losing its
        // entry. Only the present names change: until a folder sync, PowerLoss brings back the old
        // path.
        names.erase(from);
        names[to] = node;
        return 0;
    }
    int Remove(const std::string& path) override {
        if (int fault = Call(); fault < 0)
            return fault;
        NodePtr node = Find(path);
        if (!node)
            return -ENOENT;
        if (node->kind == Kind::Folder)
            return -EISDIR;
        // Drops the name only. Open descriptors keep the node alive, and a durable entry returns
        // at PowerLoss until a folder sync.
        names.erase(path);
        return 0;
    }
    int MakeFolder(const std::string& path) override {
        if (int fault = Call(); fault < 0)
            return fault;
        if (Find(path))
            return -EEXIST;
        if (!ParentExists(path))
            return -ENOENT;
        Make(path, Kind::Folder);
        return 0;
    }
    int List(const std::string& folder, std::vector<std::string>& list) override {
        if (int fault = Call(); fault < 0)
            return fault;
        list.clear();
        // Folders are compared as text, so the argument must be spelt as in the stored paths,
        // without a closing slash. For "prefs/a.txt", the folder "prefs" lists "a.txt"; a bare
        // "a.txt" belongs to ".". Only direct children match.
        for (const auto& [name, node] : names)
            if (FolderOf(name) == folder)
                list.push_back(name.substr(name.find_last_of('/') + 1));
        return 0;
    }

  private:
    struct OpenFile {
        NodePtr node;
        std::size_t pos = 0;
    };

    // Runs before an operation changes anything, so a failed call leaves the state as it was, the
    // torn write excepted. If both numbers match, the crash wins.
    int Call() {
        ++calls;
        if (calls == crashAt)
            throw Crash{};
        return calls == failAt ? failCode : 0;
    }
    static std::string FolderOf(const std::string& path) {
        auto slash = path.find_last_of('/');
        return slash == std::string::npos ? "." : path.substr(0, slash);
    }
    NodePtr Find(const std::string& path) const {
        auto found = names.find(path);
        return found == names.end() ? nullptr : found->second;
    }
    bool ParentExists(const std::string& path) const {
        std::string folder = FolderOf(path);
        // These roots count as present without a node. A path such as "/a" yields an empty folder,
        // since the text before its only slash is empty.
        if (folder == "." || folder == "/" || folder.empty())
            return true;
        NodePtr parent = Find(folder);
        return parent && parent->kind == Kind::Folder;
    }
    // The new entry goes into names alone, so it is lost at PowerLoss unless a folder sync comes
    // first.
    NodePtr Make(const std::string& path, Kind kind) {
        auto node = std::make_shared<Node>();
        node->kind = kind;
        names[path] = node;
        return node;
    }
    static Status StatusOf(const Node& node) { return {node.kind, node.data.size(), node.mode}; }

    std::map<int, OpenFile> m_Open;
    int m_NextFd = 3;
};

}  // namespace engine::fuzzing
