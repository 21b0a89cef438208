#pragma once
// The singleton through which the game mounts resource packages and reaches
// their resources. A mounted package is kept in mount order for lookups by
// name, and its named entries appear as files of a mount directory in the
// virtual file system. Packages are never unmounted while the manager lives.

#include <string>
#include <vector>

#include "divacore/ScriptClassHolder.h"

class QORVResource;
class ResourcePackage;

class QORVResourceMgr : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(QORVResourceMgr)

    QORVResourceMgr();
    ~QORVResourceMgr() override;

    void PublishScriptConstants(LuaStackView& view) override;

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

private:
    struct MountedPackage {
        ResourcePackage* package;  // held by the manager
        std::string path;
    };

    std::vector<MountedPackage> packages_;
};
