#pragma once
// What the virtual file system can mount: an archive that files its entries in
// a directory tree and opens a read-only stream on any of them. Zip archives
// and the resource manager's package mount directories implement it.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "vfs/VfsFile.h"

// A read-only stream over one archive entry, owned by the VfsFile holding it.
class ArchiveStream {
public:
    virtual ~ArchiveStream() = default;
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    // As Read, but stops after the first line feed; zero bytes are read as
    // any other byte. Byte by byte unless a stream can do better.
    virtual uint32_t ReadLine(char* buffer, uint32_t count);
    // whence 0 from the start, 1 from the cursor, 2 from the end; 0 or -1.
    virtual int Seek(int64_t offset, int whence) = 0;
    virtual uint32_t Tell() const = 0;
    // Pushes a byte back in front of the cursor; 0 or -1 when refused.
    virtual int Ungetc(int byte) = 0;
    virtual int IsAtEnd() const = 0;
};

// A file filed in an ArchiveDirectory; owner names who filed it.
class ArchiveEntry {
public:
    virtual ~ArchiveEntry() = default;
    const void* owner = nullptr;
    std::string name;  // within its directory, no '/'
};

// Archive-local paths: '/' separated, one leading '/' skipped.
// a/b/c.txt -> (a/, b/); a/ -> (a/, ""); c.txt -> ("", "").
std::pair<std::string, std::string> SplitFirstDirectory(const std::string& path);
// a/b/c.txt -> (a/b/, c.txt); c.txt -> ("", c.txt).
std::pair<std::string, std::string> SplitDirectoryAndName(const std::string& path);

class ArchiveDirectory {
public:
    ArchiveDirectory() = default;
    explicit ArchiveDirectory(std::string nodeName) : name(std::move(nodeName)) {}
    ~ArchiveDirectory() { Clear(); }
    ArchiveDirectory(const ArchiveDirectory&) = delete;
    ArchiveDirectory& operator=(const ArchiveDirectory&) = delete;

    // Only the directory part of path counts: sub/file.txt finds sub/.
    ArchiveDirectory* FindSubDir(const std::string& path);
    ArchiveDirectory& AffirmSubDir(const std::string& path);
    ArchiveEntry* FindEntry(const std::string& entryName) const;
    // Unfiles the newest entry of owner under entryName and hands it back.
    std::unique_ptr<ArchiveEntry> RemoveEntryOf(const std::string& entryName, const void* owner);
    void Clear();

    std::string name;  // own component with its '/', empty for the root
    // Newest entry first in each list.
    std::map<std::string, std::list<std::unique_ptr<ArchiveEntry>>> files;
    std::map<std::string, std::unique_ptr<ArchiveDirectory>> children;
};

class MountableArchive {
public:
    MountableArchive() = default;
    virtual ~MountableArchive();
    MountableArchive(const MountableArchive&) = delete;
    MountableArchive& operator=(const MountableArchive&) = delete;

    // Opens the entry at a path local to the mount point; null when missing.
    virtual std::unique_ptr<ArchiveStream> OpenStream(const std::string& localPath) = 0;
    // Fills the record for a local path, or leaves it; returns 0.
    virtual int Stat(const std::string& localPath, VfsStatRecord& record) = 0;

    void AddEntry(std::unique_ptr<ArchiveEntry> entry, const std::string& path, const void* owner);
    std::unique_ptr<ArchiveEntry> RemoveEntry(const std::string& path, const void* owner);
    ArchiveEntry* FindEntry(const std::string& path);

    ArchiveDirectory root;
};
