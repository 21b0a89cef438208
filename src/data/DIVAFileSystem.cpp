/*
 * Exposes the virtual file system to scripts as fifteen Lua functions that keep no state between
 * calls. Most take paths as string arguments and forward them to the virtual file system singleton
 * or to a file operation. Most push one boolean or string result. affirmPath pushes nothing, and
 * the listing functions push a 1-based table of names. PublishScriptConstants registers all of
 * them into the table on top of the Lua stack, so scripts call them without an instance.
 */
#include "data/DIVAFileSystem.h"

#include <string>

#include "vfs/DirectoryIterator.h"
#include "vfs/FileOperations.h"
#include "vfs/VirtualFileSystem.h"

namespace {

// A missing argument reads as the empty string rather than null.
const char* StringArg(LuaStackView& view, int index) { return view.ReadString(index, ""); }

}  // namespace

DIVAFileSystem::DIVAFileSystem()
{
    DeclareTypeRecord<DIVAFileSystem, DIVALuaObject>(this);
}

int DIVAFileSystem::affirmPath(lua_State* L)
{
    LuaStackView view(L);
    // The result of CreateDirectories is dropped, and the script gets no value back.
    VirtualFileSystem::Instance().CreateDirectories(StringArg(view, 1));
    return 0;
}

int DIVAFileSystem::checkFileExists(lua_State* L)
{
    LuaStackView view(L);
    // Only a path of kind File answers true, so a directory of that name gives false.
    lua_pushboolean(L, KindOf(StringArg(view, 1)) == PathKind::File);
    return 1;
}

int DIVAFileSystem::checkPathExists(lua_State* L)
{
    LuaStackView view(L);
    // Only a directory answers true, so a file path gives false here.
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
    // The one script flag feeds both boolean parameters of RemoveDirectoryTree, so a script cannot
    // set them apart. Without a second argument both are false.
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

// Pushes by length, so embedded zero bytes survive. Returns the result count for the caller to
// return.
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
    // The guard is made before any change of working directory, so it covers the whole listing and
    // the early return.
    WorkingDirectoryGuard guard;
    // Only a string argument switches directory. A nonzero result means it could not be entered,
    // and no value is returned. Any other argument lists the current working directory.
    if (lua_type(L, 1) == LUA_TSTRING &&
        VirtualFileSystem::Instance().SetWorkingDirectory(lua_tostring(L, 1)) != 0)
        return 0;
    lua_newtable(L);
    DirectoryListing listing;
    listing.Reset();
    int key = 0;
    // Each call of ListEntries asks for one kind only and stops at the first null name.
    while (const char* name = directories ? listing.NextDirectory() : listing.NextFile()) {
        std::string entry = name;
        // Dropped entries do not advance key, so the table stays a gapless sequence. For example,
        // names a, ., b give {1 = a, 2 = b}.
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
    // Takes no arguments, so no stack view is read.
    return PushString(L, CurrentDirectoryPath());
}

int DIVAFileSystem::listDirectories(lua_State* L) { return ListEntries(L, true); }
int DIVAFileSystem::listFiles(lua_State* L) { return ListEntries(L, false); }

int DIVAFileSystem::mountVirtualDirectory(lua_State* L)
{
    LuaStackView view(L);
    // The archive defaults to null, not the empty string, when the second argument is missing.
    const char* archive = view.ReadString(2, nullptr);
    // A zero result from MountVirtualDirectory means success, which is pushed as true.
    lua_pushboolean(L, VirtualFileSystem::Instance().MountVirtualDirectory(StringArg(view, 1), archive) == 0);
    return 1;
}

int DIVAFileSystem::rename(lua_State* L)
{
    LuaStackView view(L);
    lua_pushboolean(L, RenamePath(StringArg(view, 1), StringArg(view, 2)));
    return 1;
}

int DIVAFileSystem::setWorkingDirectory(lua_State* L)
{
    LuaStackView view(L);
    // As with mounting, a zero result means success.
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
