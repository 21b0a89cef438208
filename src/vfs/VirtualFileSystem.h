#pragma once
// The process-wide mount table and working directory of the virtual file
// system, and the path functions everything else resolves paths with.
//
// Normalised paths use '/' only; "." and ".." components are resolved; a
// directory path ends in '/'. A path is absolute when it begins with '/' or
// '\\' or has ':' as its second character; any other path (the empty one too)
// is taken from the working directory. Mount paths compare without regard to
// letter case, paths inside an archive with it.

#include <memory>
#include <mutex>
#include <string>

#include "vfs/MountableArchive.h"

std::string NormalizeSeparators(const std::string& path);
std::string NormalizeFilePath(const std::string& path);
std::string NormalizeDirPath(const std::string& path);
// Length of the longest prefix of a, ending in '/', that matches b (letter
// case ignored); a prefix also matches where b has just ended.
size_t MatchPathPrefix(const std::string& a, const std::string& b);
std::string DirectoryPartOf(const std::string& path);
bool IsAbsolutePath(const char* path);

class VirtualMount {
public:
    void Init(const std::string& absoluteDirPath);
    // The path below the mount point when its directory is in the archive.
    bool LocalPath(const std::string& absolutePath, std::string& local) const;

    std::string mountPath;  // absolute normalised directory path
    std::string name;       // last component of mountPath
    std::unique_ptr<MountableArchive> archive;
    std::unique_ptr<VirtualMount> next;  // older mount
};

class VirtualFileSystem {
public:
    static VirtualFileSystem& Instance();

    void Init();
    void Cleanup();

    std::string GetWorkingDirectory() const;
    // Inside a mount only the virtual directory moves; on the disk the
    // process's current directory follows. 0 or -1.
    int SetWorkingDirectory(const char* path);

    // A null path gives "/".
    std::string GetAbsoluteDirPath(const char* path) const;
    std::string GetAbsoluteFilePath(const char* path) const;
    std::string GetRelativePath(const char* path) const;

    int CreateDirectories(const char* path);

    VirtualMount* FindMount(const std::string& path) const;
    VirtualMount* FindNextMountUnder(const std::string& path, const VirtualMount* after) const;
    bool IsMountedPath(const char* path) const;

    // Mounts the zip archive archiveFile at path; a null archiveFile unmounts.
    int MountVirtualDirectory(const char* path, const char* archiveFile);
    // Mounts any archive at path, replacing one mounted there; null unmounts.
    int MountArchive(const char* path, std::unique_ptr<MountableArchive> archive);

private:
    VirtualFileSystem() = default;

    mutable std::mutex mutex_;  // guards workingDirectory_ only
    std::string workingDirectory_ = "/";
    std::unique_ptr<VirtualMount> mounts_;  // newest first
};

// String-returning wrappers used across the engine.
std::string AbsoluteDirectoryPathOf(const char* path);
std::string AbsoluteFilePathOf(const char* path);
std::string CurrentDirectoryPath();
std::string RelativePathOf(const char* path);
