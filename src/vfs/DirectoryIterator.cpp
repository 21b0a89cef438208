/*
 * Iterates the working directory captured at creation in two phases: first the mounts under it,
 * found one by one through FindNextMountUnder, then the entries of the folder on disk from a
 * platform search started on first need. DirectoryListing wraps one iterator and filters its
 * entries by kind.
 */
#include "vfs/DirectoryIterator.h"

#include "vfs/VirtualFileSystem.h"

std::unique_ptr<DirectoryIterator> DirectoryIterator::Create()
{
    std::unique_ptr<DirectoryIterator> iterator(new DirectoryIterator);
    iterator->Open();
    return iterator;
}

void DirectoryIterator::Open()
{
    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    directory_ = vfs.GetWorkingDirectory();
    // Inside a mount only the matching archive directory is recorded, and its presence makes Next
    // return false at once.
    if (VirtualMount* mount = vfs.FindMount(directory_)) {
        ArchiveDirectory& root = mount->archive->root;
        archiveDirectory_ = &root;
        // The part of the path beyond the mount path locates a subdirectory; when that lookup
        // fails, the archive root stays.
        if (directory_.size() > mount->mountPath.size()) {
            if (ArchiveDirectory* sub = root.FindSubDir(directory_.substr(mount->mountPath.size())))
                archiveDirectory_ = sub;
        }
        return;
    }
    nextMount_ = vfs.FindNextMountUnder(directory_, nullptr);
}

bool DirectoryIterator::Next()
{
    currentName_.clear();
    isDirectory_ = false;
    if (archiveDirectory_)
        return false;
    if (nextMount_) {
        currentName_ = nextMount_->name;
        isDirectory_ = true;
        nextMount_ = VirtualFileSystem::Instance().FindNextMountUnder(directory_, nextMount_);
        return true;
    }
    // The folder is searched by its own path, not relative to the process's
    // current directory, so a listing stays right whatever that is.
    if (searchDone_ || (!search_.Started() && !search_.Start(directory_))) {
        // searchDone_ makes a failed start or an exhausted search final, so later calls return
        // false without retrying.
        searchDone_ = true;
        return false;
    }
    if (!search_.Next(currentName_, isDirectory_)) {
        currentName_.clear();
        isDirectory_ = false;
        searchDone_ = true;
        return false;
    }
    return true;
}

void DirectoryListing::Reset()
{
    iterator_.reset();
    name_.clear();
    iterator_ = DirectoryIterator::Create();
}

const char* DirectoryListing::NextOfKind(bool wantDirectory)
{
    if (!iterator_)
        return nullptr;
    while (iterator_->Next()) {
        if (iterator_->IsDirectory() == wantDirectory) {
            // The name is copied so the returned pointer stays valid until the next call or Reset.
            name_ = iterator_->CurrentName() ? iterator_->CurrentName() : "";
            return name_.c_str();
        }
    }
    return nullptr;
}

const char* DirectoryListing::NextDirectory()
{
    return NextOfKind(true);
}

const char* DirectoryListing::NextFile()
{
    return NextOfKind(false);
}
