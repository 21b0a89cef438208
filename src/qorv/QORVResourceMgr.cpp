/*
 * Exposes the resource manager to scripts and forwards each request to the mounted packages. Each
 * script function fetches the manager through Registry and does nothing, or reports false, when
 * there is none. The manager keeps its packages in mount order: a lookup stops at the first
 * package that has the name, while load, unload and clear go to every package. A package is held
 * from a successful mount and released only by the destructor.
 */
#include "qorv/QORVResourceMgr.h"

#include "divacore/DIVALogMgr.h"
#include "qorv/ResourcePackage.h"

namespace {

constexpr const char* kDumpFile = "resources.txt";

// Banner line printed above and below the mount-failure message so it stands out on the console.
const char* kStars = "********************************************************************************";

// Arguments 1 and 2 are the path and the mount point, with missing ones read as empty strings;
// always pushes exactly one boolean, false when there is no manager or the mount fails.
int ScriptMountPackage(lua_State* L)
{
    LuaStackView view(L);
    QORVResourceMgr* manager = Registry<QORVResourceMgr>();
    const bool mounted = manager && manager->MountPackage(view.ReadString(1, ""), view.ReadString(2, ""));
    lua_pushboolean(L, mounted);
    return 1;
}

// The name defaults to nullptr, so a missing argument is logged as "nil"; a miss logs the
// not-found message and returns no values instead of nil.
int ScriptGetResource(lua_State* L)
{
    LuaStackView view(L);
    const char* name = view.ReadString(1, nullptr);
    QORVResourceMgr* manager = Registry<QORVResourceMgr>();
    if (QORVResource* resource = manager ? manager->FindResource(name) : nullptr) {
        view.PushObject(resource);
        return 1;
    }
    LogById(L, DIVA_FileNotFound_S, name ? name : "nil");
    return 0;
}

// Returns nothing to the script; the name defaults to an empty string.
int ScriptLoadResource(lua_State* L)
{
    if (QORVResourceMgr* manager = Registry<QORVResourceMgr>())
        manager->LoadResource(LuaStackView(L).ReadString(1, ""));
    return 0;
}

// Returns nothing to the script; the name defaults to an empty string.
int ScriptUnloadResource(lua_State* L)
{
    if (QORVResourceMgr* manager = Registry<QORVResourceMgr>())
        manager->UnloadResource(LuaStackView(L).ReadString(1, ""));
    return 0;
}

int ScriptClearResources(lua_State* L)
{
    if (QORVResourceMgr* manager = Registry<QORVResourceMgr>())
        manager->ClearResources();
    return 0;
}

int ScriptDumpToLog(lua_State* L)
{
    if (QORVResourceMgr* manager = Registry<QORVResourceMgr>())
        manager->DumpToLog();
    return 0;
}

}  // namespace

QORVResourceMgr::QORVResourceMgr()
{
    DeclareTypeRecord<QORVResourceMgr, DIVALuaObject>(this);
}

// Each package was held in MountPackage, so each is released here before the vector drops its
// pointers.
QORVResourceMgr::~QORVResourceMgr()
{
    for (MountedPackage& mounted : packages_)
        ReleaseHeldObject(mounted.package);
    packages_.clear();
}

bool QORVResourceMgr::MountPackage(const char* path, const char* mountPoint)
{
    // Only a direct C++ caller can pass null here, since the script wrapper substitutes empty
    // strings.
    if (path == nullptr || mountPoint == nullptr)
        return false;
    // Compares by string content, so a second mount of the same path reports true and keeps the
    // first mount point.
    for (const MountedPackage& mounted : packages_) {
        if (mounted.path == path)
            return true;
    }
    ResourcePackage* package = new ResourcePackage();
    if (!package->Open(path, mountPoint)) {
        ConsolePrint("\n%s\n", kStars);
        ConsolePrint("Failed to mount package %s to %s\n", path, mountPoint);
        ConsolePrint("%s\n\n", kStars);
        // The package was never held, so a plain delete undoes the allocation.
        delete package;
        return false;
    }
    // Appending keeps mount order, which decides which package FindResource answers from.
    packages_.push_back(MountedPackage{package, path});
    HoldObject(package);
    return true;
}

// Earlier mounts shadow later ones: if packages A then B both have the name, A's resource is
// returned; null when none has it.
QORVResource* QORVResourceMgr::FindResource(const char* name)
{
    for (const MountedPackage& mounted : packages_) {
        if (QORVResource* resource = mounted.package->GetResource(name))
            return resource;
    }
    return nullptr;
}

void QORVResourceMgr::LoadResource(const char* name)
{
    // Every package is asked, not only the first that has the name.
    for (const MountedPackage& mounted : packages_)
        mounted.package->LoadResource(name);
}

void QORVResourceMgr::UnloadResource(const char* name)
{
    for (const MountedPackage& mounted : packages_)
        mounted.package->UnloadResource(name);
}

void QORVResourceMgr::ClearResources()
{
    // Each package releases whatever it deems unused; nothing is unmounted.
    for (const MountedPackage& mounted : packages_)
        mounted.package->ReleaseUnused();
}

void QORVResourceMgr::DumpToLog()
{
    std::string text;
    for (const MountedPackage& mounted : packages_)
        mounted.package->WriteDump(text);
    (void)kDumpFile;
}

void QORVResourceMgr::PublishScriptConstants(LuaStackView& view)
{
    // Static so the table outlives the call; the null pair ends it for luaL_register.
    static const luaL_Reg functions[] = {
        {"MountPackage", &ScriptMountPackage},
        {"GetResource", &ScriptGetResource},
        {"LoadResource", &ScriptLoadResource},
        {"UnloadResource", &ScriptUnloadResource},
        {"ClearResources", &ScriptClearResources},
        {"DumpToLog", &ScriptDumpToLog},
        {nullptr, nullptr},
    };
    // With a null library name, luaL_register puts the six functions into the table on top of the
    // Lua stack.
    luaL_register(view.State(), nullptr, functions);
}
