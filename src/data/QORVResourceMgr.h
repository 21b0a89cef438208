#pragma once
// The singleton through which the game mounts resource packages and reaches
// their resources. A mounted package is kept in mount order for lookups by
// name, and its named entries appear as files of a mount directory in the
// virtual file system. Packages are never unmounted while the manager lives.
//
// The virtual file system owns each mount directory and may destroy it at any
// time (a zip archive or another directory mounted at the same path). A
// directory therefore tells its manager when it dies, and the manager keys
// its directories by the path the file system compares, so that it never
// keeps or uses a directory the file system has destroyed.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ScriptBinding.h"
#include "util/MMapStream.h"
#include "vfs/MountableArchive.h"

class QORVResource;
class ResourcePackage;
struct VfsFile;

// One file of a mount directory: a range of a package's slab.
class PackageFileEntry : public ArchiveEntry {
public:
    PackageFileEntry(const MMapStream& slab, uint32_t offset, uint32_t size)
        : stream(slab), offset(offset), size(size)
    {
    }

    MMapStream stream;
    uint32_t offset;  // of the file's first byte in the slab
    uint32_t size;
};

// A read-only stream over one package file. Positions are those of the file;
// reads never leave its range, and positions before its start are refused.
class PackageEntryStream : public ArchiveStream {
public:
    PackageEntryStream(const MMapStream& slab, uint32_t base, uint32_t size);

    uint32_t Read(void* buffer, uint32_t count) override;
    int Seek(int64_t offset, int whence) override;
    uint32_t Tell() const override { return uint32_t(position_); }
    int Ungetc(int byte) override;
    int IsAtEnd() const override { return position_ >= size_ ? 1 : 0; }

private:
    MMapStream stream_;
    uint32_t base_;
    uint32_t size_;
    int64_t position_ = 0;  // 0 to 2^32 - 1; may lie past the end
};

class QORVResourceMgr;

// A mount directory of the virtual file system holding the files of the
// packages mounted at one mount point; the newest package's file of a path
// is the one found.
class PackageMountDirectory : public MountableArchive {
public:
    PackageMountDirectory(QORVResourceMgr* manager, std::string mountPath);
    ~PackageMountDirectory() override;

    void AddPackage(ResourcePackage* package);
    std::unique_ptr<ArchiveStream> OpenStream(const std::string& localPath) override;
    int Stat(const std::string& localPath, VfsStatRecord& record) override;

    // The absolute mount path it was mounted at.
    const std::string& MountPath() const { return mountPath_; }

private:
    WeakObjectRef manager_;
    std::string mountPath_;
    std::vector<StrongRef<ResourcePackage>> packages_;
};

class QORVResourceMgr : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(QORVResourceMgr)

    static constexpr const char* kDumpFile = "resources.txt";

    QORVResourceMgr();
    ~QORVResourceMgr() override;

    // True when the package is mounted, now or from before (the same path
    // mounts once, whatever the mount point).
    bool MountPackage(const char* path, const char* mountPoint);
    // The first package's resource of a prefixed name, in mount order; no log.
    QORVResource* FindResource(const char* name);
    void LoadResource(const char* name);
    void UnloadResource(const char* name);
    void ClearResources();
    // Writes every package's section to "resources.txt".
    void DumpToLog();

    size_t PackageCount() const { return packages_.size(); }
    ResourcePackage* Package(size_t index) const { return packages_[index].package; }
    // The live mount directory at a mount point, as the file system resolves
    // it now; none when there is none.
    PackageMountDirectory* MountDirectory(const char* mountPoint) const;

    // Called by a mount directory the file system destroys.
    void ForgetDirectory(PackageMountDirectory* directory);

    void PublishScriptConstants(LuaStackView& view) override;

    // Class functions, beside the members of the same name that they call.
    static int MountPackage(lua_State* L);
    static int GetResource(lua_State* L);
    static int LoadResource(lua_State* L);
    static int UnloadResource(lua_State* L);
    static int ClearResources(lua_State* L);
    static int DumpToLog(lua_State* L);

private:
    struct MountedPackage {
        ResourcePackage* package;  // held by the manager
        std::string path;
    };

    static std::string DirectoryKey(const std::string& absoluteMountPath);

    std::vector<MountedPackage> packages_;
    // Keyed by the absolute mount path in lower case: the file system treats
    // paths that differ only in case, separators or "." and ".." as one.
    std::map<std::string, PackageMountDirectory*> directories_;
};
