#pragma once
// Files and folders of the real disk, as the virtual file system needs them.
// Paths given here are already normalised ('/' separators).

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

struct DiskStat {
    bool isDirectory = false;
    int64_t creationTime = 0;      // status-change time where the system has no creation time
    int64_t modificationTime = 0;
    int64_t accessTime = 0;
    uint64_t size = 0;
};

// The process's current directory; false when it cannot be read.
bool GetCurrentDir(std::string& out);
// 0 on success, -1 with errno set.
int ChangeDir(const char* path);
int MakeDir(const char* path);
int StatPath(const char* path, DiskStat& out);
int RemovePath(const char* path);
// Removes an empty folder (never a file).
int RemoveDir(const char* path);
// Whether the path itself is a symbolic link (not followed).
bool IsSymbolicLink(const char* path);
int RenamePath(const char* from, const char* to);

// fopen for files only: a folder gives null with errno EISDIR, as opening
// one fails on systems whose file opens refuse folders.
FILE* OpenFile(const char* path, const char* mode);
FILE* OpenPipe(const char* command, const char* mode);
int ClosePipe(FILE* pipe);

// The entries of one folder, "." and ".." included, in the order the system
// gives them.
class DirectorySearch {
public:
    DirectorySearch() = default;
    ~DirectorySearch();
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    bool Start(const std::string& directory);
    bool Next(std::string& name, bool& isDirectory);
    bool Started() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;
    std::string directory_;
};

}  // namespace platform
