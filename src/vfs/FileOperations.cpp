#include "vfs/FileOperations.h"

#include <memory>

#include "platform/DiskFiles.h"
#include "vfs/DirectoryIterator.h"
#include "vfs/VfsFile.h"
#include "vfs/VfsFileStream.h"

namespace {

// Tested on the resolved path, the one the system calls below act on: a
// mount shadows the real folder under it however the path is spelt.
bool IsMounted(const char* path)
{
    return VirtualFileSystem::Instance().IsMountedPath(AbsoluteFilePathOf(path).c_str());
}

// Operating-system calls get the resolved path: the working directory may lie
// inside a mount, where the process's current directory is elsewhere. A
// trailing '/' would make the system follow a link, so it is dropped.
std::string DiskPathOf(const char* path)
{
    std::string resolved = AbsoluteFilePathOf(path);
    while (resolved.size() > 1 && resolved.back() == '/')
        resolved.pop_back();
    return resolved;
}

bool IsLink(const char* path) { return platform::IsSymbolicLink(DiskPathOf(path).c_str()); }

}  // namespace

PathKind KindOf(const char* path)
{
    VfsStatRecord record;
    if (VfsStat(path, record) != 0 || !record.exists)
        return PathKind::Missing;
    return record.isDirectory ? PathKind::Directory : PathKind::File;
}

bool RemoveFile(const char* path)
{
    if (KindOf(path) != PathKind::File)
        return true;
    if (IsMounted(path))
        return false;
    return platform::RemovePath(DiskPathOf(path).c_str()) == 0;
}

bool RemoveDirectoryTree(const char* path, bool deleteFiles, bool recurse)
{
    if (KindOf(path) != PathKind::Directory)
        return true;
    bool mounted = IsMounted(path);
    std::string absolute = DiskPathOf(path);
    if (!mounted && platform::IsSymbolicLink(absolute.c_str()))
        return platform::RemovePath(absolute.c_str()) == 0;
    if (!mounted && platform::RemoveDir(absolute.c_str()) == 0)
        return true;
    if (!deleteFiles && !recurse)
        return false;
    {
        WorkingDirectoryGuard guard;
        if (VirtualFileSystem::Instance().SetWorkingDirectory(path) != 0)
            return false;
        DirectoryListing listing;
        if (deleteFiles) {
            listing.Reset();
            while (const char* entry = listing.NextFile()) {
                std::string name = entry;
                // A link whose target is gone stats as missing: removed as the link.
                if (IsLink(name.c_str()))
                    platform::RemovePath(DiskPathOf(name.c_str()).c_str());
                else
                    RemoveFile(name.c_str());
            }
        }
        if (recurse) {
            listing.Reset();
            while (const char* entry = listing.NextDirectory()) {
                std::string name = entry;
                if (name == "." || name == "..")
                    continue;
                if (IsLink(name.c_str()))
                    platform::RemovePath(DiskPathOf(name.c_str()).c_str());
                else
                    RemoveDirectoryTree(name.c_str(), deleteFiles, recurse);
            }
        }
    }
    return !mounted && platform::RemoveDir(absolute.c_str()) == 0;
}

bool CopyPath(const char* source, const char* destination)
{
    PathKind kind = KindOf(source);
    if (kind == PathKind::Missing)
        return false;
    if (kind == PathKind::File) {
        VfsFileStream in;
        VfsFileStream out;
        if (!in.Open(source, VfsFileStream::READ) || !out.Open(destination, VfsFileStream::READ_WRITE_NEW))
            return false;
        // Buffered bytes that cannot be written show only when flushed.
        const uint32_t copied = out.WriteStream(in);
        return out.Flush() == 0 && copied == in.GetLength();
    }
    std::string target = AbsoluteDirectoryPathOf(destination);
    VirtualFileSystem::Instance().CreateDirectories(target.c_str());
    WorkingDirectoryGuard guard;
    // Listing on from where we stand would copy the wrong folder.
    if (VirtualFileSystem::Instance().SetWorkingDirectory(source) != 0)
        return false;
    std::unique_ptr<DirectoryIterator> entries = DirectoryIterator::Create();
    while (entries->Next()) {
        std::string name = entries->CurrentName();
        if (name == "." || name == ".." || IsLink(name.c_str()))
            continue;
        if (!CopyPath(name.c_str(), (target + name).c_str()))
            return false;
    }
    return true;
}

bool RenamePath(const char* from, const char* to)
{
    if (IsMounted(from) || IsMounted(to))
        return false;
    std::string resolvedFrom = DiskPathOf(from);
    std::string resolvedTo = DiskPathOf(to);
    return platform::RenamePath(resolvedFrom.c_str(), resolvedTo.c_str()) == 0;
}
