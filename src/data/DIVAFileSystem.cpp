#include "data/DIVAFileSystem.h"

#include <string>

#include "platform/DiskFiles.h"
#include "vfs/DirectoryIterator.h"
#include "vfs/VfsFile.h"
#include "vfs/VfsFileStream.h"
#include "vfs/VirtualFileSystem.h"

namespace {

enum class PathKind { Missing, File, Directory };

PathKind KindOf(const char* path)
{
    VfsStatRecord record;
    if (VfsStat(path, record) != 0 || !record.exists)
        return PathKind::Missing;
    return record.isDirectory ? PathKind::Directory : PathKind::File;
}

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

// Restores the working directory when a function that moved it returns.
class WorkingDirectoryGuard {
public:
    WorkingDirectoryGuard() : saved_(VirtualFileSystem::Instance().GetWorkingDirectory()) {}
    ~WorkingDirectoryGuard() { VirtualFileSystem::Instance().SetWorkingDirectory(saved_.c_str()); }

private:
    std::string saved_;
};

const char* StringArg(LuaStackView& view, int index) { return view.ReadString(index, ""); }

}  // namespace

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

DIVAFileSystem::DIVAFileSystem()
{
    DeclareTypeRecord<DIVAFileSystem, DIVALuaObject>(this);
}

int DIVAFileSystem::affirmPath(lua_State* L)
{
    LuaStackView view(L);
    VirtualFileSystem::Instance().CreateDirectories(StringArg(view, 1));
    return 0;
}

int DIVAFileSystem::checkFileExists(lua_State* L)
{
    LuaStackView view(L);
    lua_pushboolean(L, KindOf(StringArg(view, 1)) == PathKind::File);
    return 1;
}

int DIVAFileSystem::checkPathExists(lua_State* L)
{
    LuaStackView view(L);
    lua_pushboolean(L, KindOf(StringArg(view, 1)) == PathKind::Directory);
    return 1;
}

int DIVAFileSystem::copy(lua_State* L)
{
    LuaStackView view(L);
    lua_pushboolean(L, CopyPath(StringArg(view, 1), StringArg(view, 2)));
    return 1;
}

int DIVAFileSystem::deleteDirectory(lua_State* L)
{
    LuaStackView view(L);
    bool recursive = view.ReadBool(2, false);
    lua_pushboolean(L, RemoveDirectoryTree(StringArg(view, 1), recursive, recursive));
    return 1;
}

int DIVAFileSystem::deleteFile(lua_State* L)
{
    LuaStackView view(L);
    lua_pushboolean(L, RemoveFile(StringArg(view, 1)));
    return 1;
}

namespace {

int PushString(lua_State* L, const std::string& text)
{
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// Fills a table with the names of one kind from the listing of `path` (the
// working directory when no string is given); nothing when it cannot be entered.
int ListEntries(lua_State* L, bool directories)
{
    LuaStackView view(L);
    WorkingDirectoryGuard guard;
    if (lua_type(L, 1) == LUA_TSTRING &&
        VirtualFileSystem::Instance().SetWorkingDirectory(lua_tostring(L, 1)) != 0)
        return 0;
    lua_newtable(L);
    DirectoryListing listing;
    listing.Reset();
    int key = 0;
    while (const char* name = directories ? listing.NextDirectory() : listing.NextFile()) {
        std::string entry = name;
        if (entry == "." || entry == "..")
            continue;
        lua_pushlstring(L, entry.data(), entry.size());
        lua_rawseti(L, -2, ++key);
    }
    return 1;
}

}  // namespace

int DIVAFileSystem::getAbsoluteFilePath(lua_State* L)
{
    LuaStackView view(L);
    return PushString(L, AbsoluteFilePathOf(StringArg(view, 1)));
}

int DIVAFileSystem::getAbsoluteDirectoryPath(lua_State* L)
{
    LuaStackView view(L);
    return PushString(L, AbsoluteDirectoryPathOf(StringArg(view, 1)));
}

int DIVAFileSystem::getRelativePath(lua_State* L)
{
    LuaStackView view(L);
    return PushString(L, RelativePathOf(StringArg(view, 1)));
}

int DIVAFileSystem::getWorkingDirectory(lua_State* L)
{
    return PushString(L, CurrentDirectoryPath());
}

int DIVAFileSystem::listDirectories(lua_State* L) { return ListEntries(L, true); }
int DIVAFileSystem::listFiles(lua_State* L) { return ListEntries(L, false); }

int DIVAFileSystem::mountVirtualDirectory(lua_State* L)
{
    LuaStackView view(L);
    const char* archive = view.ReadString(2, nullptr);
    lua_pushboolean(L, VirtualFileSystem::Instance().MountVirtualDirectory(StringArg(view, 1), archive) == 0);
    return 1;
}

int DIVAFileSystem::rename(lua_State* L)
{
    LuaStackView view(L);
    const char* from = StringArg(view, 1);
    const char* to = StringArg(view, 2);
    if (IsMounted(from) || IsMounted(to)) {
        lua_pushboolean(L, false);
        return 1;
    }
    std::string resolvedFrom = DiskPathOf(from);
    std::string resolvedTo = DiskPathOf(to);
    lua_pushboolean(L, platform::RenamePath(resolvedFrom.c_str(), resolvedTo.c_str()) == 0);
    return 1;
}

int DIVAFileSystem::setWorkingDirectory(lua_State* L)
{
    LuaStackView view(L);
    lua_pushboolean(L, VirtualFileSystem::Instance().SetWorkingDirectory(StringArg(view, 1)) == 0);
    return 1;
}

void DIVAFileSystem::PublishScriptConstants(LuaStackView& view)
{
    static const luaL_Reg functions[] = {
        {"affirmPath", &DIVAFileSystem::affirmPath},
        {"checkFileExists", &DIVAFileSystem::checkFileExists},
        {"checkPathExists", &DIVAFileSystem::checkPathExists},
        {"copy", &DIVAFileSystem::copy},
        {"deleteDirectory", &DIVAFileSystem::deleteDirectory},
        {"deleteFile", &DIVAFileSystem::deleteFile},
        {"getAbsoluteFilePath", &DIVAFileSystem::getAbsoluteFilePath},
        {"getAbsoluteDirectoryPath", &DIVAFileSystem::getAbsoluteDirectoryPath},
        {"getRelativePath", &DIVAFileSystem::getRelativePath},
        {"getWorkingDirectory", &DIVAFileSystem::getWorkingDirectory},
        {"listDirectories", &DIVAFileSystem::listDirectories},
        {"listFiles", &DIVAFileSystem::listFiles},
        {"mountVirtualDirectory", &DIVAFileSystem::mountVirtualDirectory},
        {"rename", &DIVAFileSystem::rename},
        {"setWorkingDirectory", &DIVAFileSystem::setWorkingDirectory},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, functions);
}
