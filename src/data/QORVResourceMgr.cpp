/*
 * Mounts resource packages, shows their named entries as files of one mount directory per mount
 * point in the virtual file system, and passes lookups, loads, unloads, clears and dumps to the
 * mounted packages in mount order. MountPackage opens and holds a ResourcePackage, then finds or
 * creates the directory for the lower-cased absolute mount path and files the package's entries in
 * it. A dying directory removes itself from the manager's map, and the destructor swaps that map
 * out before unmounting so those removals find nothing. Each script function fetches the singleton
 * from the registry first.
 */
#include "data/QORVResourceMgr.h"

#include <cctype>

#include "core/DIVALogMgr.h"
#include "data/ResourcePackage.h"
#include "vfs/VfsFile.h"
#include "vfs/VirtualFileSystem.h"

namespace {

// Banner line printed above and below a mount failure message.
constexpr const char kStars[] = "********************************************************************************";

}  // namespace

// Files of one package mount directory --------------------------------------

PackageEntryStream::PackageEntryStream(const MMapStream& slab, uint32_t base, uint32_t size)
    : stream_(slab), base_(base), size_(size)
{
}

// Clamps the read to the bytes left in the file. For example, with size 10, position 8 and count
// 5, only 2 bytes are read. The slab cursor is set again on every call because Seek and Ungetc
// change only position_.
uint32_t PackageEntryStream::Read(void* buffer, uint32_t count)
{
    // A position past the end, which Seek allows, reads nothing.
    if (position_ >= size_)
        return 0;
    const uint32_t left = size_ - uint32_t(position_);
    const uint32_t wanted = count < left ? count : left;
    stream_.SetCursor(base_ + uint32_t(position_));
    const uint32_t got = stream_.ReadBytes(buffer, wanted);
    // Advances by the bytes actually read, so a short slab read leaves the position on the next
    // unread byte.
    position_ += got;
    return got;
}

// Targets past the end are kept, as files allow; targets before the start or
// beyond what a 32-bit position can say are refused.
int PackageEntryStream::Seek(int64_t offset, int whence)
{
    // whence 0, 1 and 2 count from the start, the current position and the end. With size 100,
    // whence 2 and offset -10, the target is 90. Offset -200 gives -100, which is refused, and the
    // position is left unchanged.
    int64_t from = 0;
    if (whence == 1)
        from = position_;
    else if (whence == 2)
        from = size_;
    else if (whence != 0)
        return -1;
    int64_t target = 0;
    if (__builtin_add_overflow(from, offset, &target) || target < 0 || target > int64_t(0xFFFFFFFFu))
        return -1;
    position_ = target;
    return 0;
}

// The byte is ignored and only the position steps back, so the next read returns the byte already
// in the slab; at position 0 it is refused.
int PackageEntryStream::Ungetc(int)
{
    if (position_ == 0)
        return -1;
    --position_;
    return 0;
}

namespace {

// Visitor handed to ResourcePackage::ForEachEntry that files each visited name as a
// PackageFileEntry over its slab range, recording the package it came from.
class DirectoryFiller : public PackageEntryVisitor {
public:
    DirectoryFiller(PackageMountDirectory& directory, const ResourcePackage* package)
        : directory_(directory), package_(package)
    {
    }
    void VisitEntry(const std::string& name, const MMapStream& stream, uint32_t offset, uint32_t size) override
    {
        directory_.AddEntry(std::make_unique<PackageFileEntry>(stream, offset, size), name, package_);
    }

private:
    PackageMountDirectory& directory_;
    const ResourcePackage* package_;
};

}  // namespace

PackageMountDirectory::PackageMountDirectory(QORVResourceMgr* manager, std::string mountPath)
    : manager_(manager), mountPath_(std::move(mountPath))
{
}

// manager_ is weak. Only a manager that still exists is told to drop this directory from its map.
PackageMountDirectory::~PackageMountDirectory()
{
    if (QORVResourceMgr* manager = manager_.GetAs<QORVResourceMgr>())
        manager->ForgetDirectory(this);
    packages_.clear();
    root.Clear();
}

// Adding a package that is already present does nothing, so its entries are never filed twice. The
// strong reference taken here lasts until the directory is destroyed.
void PackageMountDirectory::AddPackage(ResourcePackage* package)
{
    for (const StrongRef<ResourcePackage>& added : packages_) {
        if (added.Get() == package)
            return;
    }
    packages_.emplace_back(package);
    DirectoryFiller filler(*this, package);
    package->ForEachEntry(filler);
}

// Every entry of the tree is a PackageFileEntry: AddPackage files nothing else.
std::unique_ptr<ArchiveStream> PackageMountDirectory::OpenStream(const std::string& localPath)
{
    // An unknown path gives nullptr. Each successful open gets its own stream starting at position
    // 0.
    const auto* entry = static_cast<const PackageFileEntry*>(FindEntry(localPath));
    if (entry == nullptr)
        return nullptr;
    return std::make_unique<PackageEntryStream>(entry->stream, entry->offset, entry->size);
}

// Returns 0 in every case; whether anything exists is told only through the record.
int PackageMountDirectory::Stat(const std::string& localPath, VfsStatRecord& record)
{
    if (const auto* entry = static_cast<const PackageFileEntry*>(FindEntry(localPath))) {
        record = VfsStatRecord();
        record.exists = 1;
        record.size = entry->size;
        return 0;
    }
    // Directories are looked up with a trailing slash, so "a/b" and "a/b/" find the same
    // subdirectory.
    std::string directory = localPath;
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    if (root.FindSubDir(directory) != nullptr) {
        record = VfsStatRecord();
        record.exists = 1;
        record.isDirectory = 1;
    }
    return 0;
}

// The manager ----------------------------------------------------------------

QORVResourceMgr::QORVResourceMgr()
{
    DeclareTypeRecord<QORVResourceMgr, DIVALuaObject>(this);
}

QORVResourceMgr::~QORVResourceMgr()
{
    // Moved out first: the directories unmounted here report their end.
    std::map<std::string, PackageMountDirectory*> directories;
    directories.swap(directories_);
    for (const auto& [key, directory] : directories)
        VirtualFileSystem::Instance().MountArchive(directory->MountPath().c_str(), nullptr);
    // Packages are released only after every directory is unmounted; the directories took their
    // own strong references.
    for (MountedPackage& mounted : packages_)
        ReleaseHeldObject(mounted.package);
    packages_.clear();
}

// Lower-cases byte by byte, so "/Data/Pkg" becomes "/data/pkg" and both spellings share one
// directory.
std::string QORVResourceMgr::DirectoryKey(const std::string& absoluteMountPath)
{
    std::string key = absoluteMountPath;
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

PackageMountDirectory* QORVResourceMgr::MountDirectory(const char* mountPoint) const
{
    const auto found = directories_.find(DirectoryKey(AbsoluteDirectoryPathOf(mountPoint)));
    return found == directories_.end() ? nullptr : found->second;
}

// A linear search by pointer that erases the first match. A directory missing from the map is
// ignored, as during the destructor after the swap.
void QORVResourceMgr::ForgetDirectory(PackageMountDirectory* directory)
{
    for (auto it = directories_.begin(); it != directories_.end(); ++it) {
        if (it->second == directory) {
            directories_.erase(it);
            return;
        }
    }
}

bool QORVResourceMgr::MountPackage(const char* path, const char* mountPoint)
{
    if (path == nullptr || mountPoint == nullptr)
        return false;
    // Paths are compared as exact strings, and a path already mounted returns true without looking
    // at mountPoint.
    for (const MountedPackage& mounted : packages_) {
        if (mounted.path == path)
            return true;
    }
    ResourcePackage* package = new ResourcePackage();
    // A package that fails to open was never held, so it is deleted directly after the failure
    // banner.
    if (!package->Open(path, mountPoint)) {
        ConsolePrint("\n%s\n", kStars);
        ConsolePrint("Failed to mount package %s to %s\n", path, mountPoint);
        ConsolePrint("%s\n\n", kStars);
        delete package;
        return false;
    }
    packages_.push_back(MountedPackage{package, path});
    HoldObject(package);

    const std::string mountPath = AbsoluteDirectoryPathOf(mountPoint);
    // operator[] inserts an empty slot for a new key, and that slot is filled just below. The file
    // system takes ownership of the directory while the map keeps only the raw pointer, which
    // ForgetDirectory clears when the directory dies.
    PackageMountDirectory*& directory = directories_[DirectoryKey(mountPath)];
    if (directory == nullptr) {
        auto created = std::make_unique<PackageMountDirectory>(this, mountPath);
        directory = created.get();
        VirtualFileSystem::Instance().MountArchive(mountPath.c_str(), std::move(created));
    }
    directory->AddPackage(package);
    return true;
}

// Each package checks its own mount prefix. The first non-null result wins, and that lookup may
// create the resource.
QORVResource* QORVResourceMgr::FindResource(const char* name)
{
    for (const MountedPackage& mounted : packages_) {
        if (QORVResource* resource = mounted.package->GetResource(name))
            return resource;
    }
    return nullptr;
}

// Every package is tried, not just the first; a package that lacks the name ignores it.
void QORVResourceMgr::LoadResource(const char* name)
{
    for (const MountedPackage& mounted : packages_)
        mounted.package->LoadResource(name);
}

void QORVResourceMgr::UnloadResource(const char* name)
{
    for (const MountedPackage& mounted : packages_)
        mounted.package->UnloadResource(name);
}

// Each package drops the resources that only it still holds.
void QORVResourceMgr::ClearResources()
{
    for (const MountedPackage& mounted : packages_)
        mounted.package->ReleaseUnused();
}

void QORVResourceMgr::DumpToLog()
{
    // Opened with "w", so each dump replaces the previous file.
    VfsFile* file = VfsOpen(kDumpFile, "w");
    if (file == nullptr) {
        LogText(nullptr, "QORVResourceMgr::DumpToLog() - Failed to open %s", kDumpFile);
        return;
    }
    for (const MountedPackage& mounted : packages_)
        mounted.package->WriteDump(file);
    VfsClose(file);
    LogText(nullptr, "QORVResourceMgr::DumpToLog() - Dumped to %s", kDumpFile);
}

// Script face ------------------------------------------------------------------

int QORVResourceMgr::MountPackage(lua_State* L)
{
    LuaStackView view(L);
    QORVResourceMgr* manager = Registry<QORVResourceMgr>();
    // Missing arguments are read as empty strings, never null. The result pushed is false when
    // there is no manager.
    const bool mounted = manager && manager->MountPackage(view.ReadString(1, ""), view.ReadString(2, ""));
    lua_pushboolean(L, mounted);
    return 1;
}

int QORVResourceMgr::GetResource(lua_State* L)
{
    LuaStackView view(L);
    // A missing name is read as null, which FindResource's packages reject. On failure nothing is
    // pushed and "nil" stands in for the name in the log.
    const char* name = view.ReadString(1, nullptr);
    QORVResourceMgr* manager = Registry<QORVResourceMgr>();
    if (QORVResource* resource = manager ? manager->FindResource(name) : nullptr) {
        view.PushObject(resource);
        return 1;
    }
    LogById(L, DIVA_FileNotFound_S, name ? name : "nil");
    return 0;
}

int QORVResourceMgr::LoadResource(lua_State* L)
{
    if (QORVResourceMgr* manager = Registry<QORVResourceMgr>())
        manager->LoadResource(LuaStackView(L).ReadString(1, ""));
    return 0;
}

int QORVResourceMgr::UnloadResource(lua_State* L)
{
    if (QORVResourceMgr* manager = Registry<QORVResourceMgr>())
        manager->UnloadResource(LuaStackView(L).ReadString(1, ""));
    return 0;
}

int QORVResourceMgr::ClearResources(lua_State* L)
{
    if (QORVResourceMgr* manager = Registry<QORVResourceMgr>())
        manager->ClearResources();
    return 0;
}

int QORVResourceMgr::DumpToLog(lua_State* L)
{
    if (QORVResourceMgr* manager = Registry<QORVResourceMgr>())
        manager->DumpToLog();
    return 0;
}

void QORVResourceMgr::PublishScriptConstants(LuaStackView& view)
{
    static const luaL_Reg functions[] = {
        {"MountPackage", &QORVResourceMgr::MountPackage},
        {"GetResource", &QORVResourceMgr::GetResource},
        {"LoadResource", &QORVResourceMgr::LoadResource},
        {"UnloadResource", &QORVResourceMgr::UnloadResource},
        {"ClearResources", &QORVResourceMgr::ClearResources},
        {"DumpToLog", &QORVResourceMgr::DumpToLog},
        {nullptr, nullptr},
    };
    // A null library name makes luaL_register add the functions to the table on top of the stack.
    luaL_register(view.State(), nullptr, functions);
}
