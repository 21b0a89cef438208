#pragma once
// Listing of the working directory: the mounts lying below it first (each by
// its last path component, as a directory), then the real folder's entries,
// "." and ".." included. A directory inside a mounted archive lists nothing.

#include <memory>
#include <string>

#include "platform/DiskFiles.h"

class ArchiveDirectory;
class VirtualMount;

class DirectoryIterator {
public:
    // An iterator on the working directory as it is now.
    static std::unique_ptr<DirectoryIterator> Create();

    bool Next();
    // The current name; null before the first entry and after the last.
    const char* CurrentName() const { return currentName_.empty() ? nullptr : currentName_.c_str(); }
    bool IsDirectory() const { return isDirectory_; }

private:
    DirectoryIterator() = default;
    void Open();

    std::string directory_;
    ArchiveDirectory* archiveDirectory_ = nullptr;
    VirtualMount* nextMount_ = nullptr;
    std::string currentName_;
    bool isDirectory_ = false;
    platform::DirectorySearch search_;
    bool searchDone_ = false;
};

class DirectoryListing {
public:
    void Reset();
    // Null when the listing has no further entry of that kind.
    const char* NextDirectory();
    const char* NextFile();

private:
    const char* NextOfKind(bool wantDirectory);

    std::unique_ptr<DirectoryIterator> iterator_;
    std::string name_;
};
