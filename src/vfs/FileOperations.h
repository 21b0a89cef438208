#pragma once
// File work on the virtual file system that goes beyond one call: copying
// files and trees, removing files and trees, renaming. Files are written,
// removed and renamed only in real folders, never inside mounts.

#include <string>

#include "vfs/VirtualFileSystem.h"

enum class PathKind { Missing, File, Directory };

PathKind KindOf(const char* path);

// Restores the working directory when a function that moved it returns.
class WorkingDirectoryGuard {
public:
    WorkingDirectoryGuard() : saved_(VirtualFileSystem::Instance().GetWorkingDirectory()) {}
    WorkingDirectoryGuard(const WorkingDirectoryGuard&) = delete;
    WorkingDirectoryGuard& operator=(const WorkingDirectoryGuard&) = delete;
    ~WorkingDirectoryGuard() { VirtualFileSystem::Instance().SetWorkingDirectory(saved_.c_str()); }

private:
    std::string saved_;
};

// Copies a file, or a folder tree into `destination`. Symbolic links inside a
// copied tree are skipped, never followed.
bool CopyPath(const char* source, const char* destination);
// Removes an empty folder, or with `deleteFiles`/`recurse` its files and
// subfolders first. A symbolic link inside the tree is removed itself, never
// followed; a link named as the tree is removed as the link.
bool RemoveDirectoryTree(const char* path, bool deleteFiles, bool recurse);
// True when nothing is left at the path (a missing file counts).
bool RemoveFile(const char* path);
// False when either path lies in a mount.
bool RenamePath(const char* from, const char* to);
