/*
 * Stores settings and save games as text for scripts, in user folders on disk, with save games
 * tried first on the platform's remote storage. The Lua functions check their arguments and call
 * SaveFile, LoadFile or StoredFilePath. Each of these checks the name with StaysInFolder and then
 * resolves the folder by type. PublishScriptConstants adds the type constants and these functions
 * to the table on top of the stack.
 */
#include "data/QORVPersistentStorage.h"

#include <cstring>
#include <vector>

#include "platform/steam/RemoteStorage.h"
#include "vfs/UserFolders.h"
#include "vfs/VfsFile.h"
#include "vfs/VirtualFileSystem.h"

namespace {

// A script's name stays inside its type's folder: relative, and no ".."
// component. Further folders in it are allowed (and not created).
bool StaysInFolder(const char* name)
{
    // Null, empty and absolute names are refused.
    if (!name || !*name || IsAbsolutePath(name))
        return false;
    const char* part = name;
    while (true) {
        // Length of the component up to the next separator: for "a/../b" the components are "a"
        // (1) and ".." (2), which is refused. "a..b" is one component of 4 and passes, and "a/"
        // ends on an empty component and passes.
        size_t length = std::strcspn(part, "/\\");
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (part[length] == '\0')
            return true;
        part += length + 1;
    }
}

// Names and data are strings; numbers are taken as their text.
const char* ReadText(lua_State* L, int index)
{
    int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tostring(L, index) : nullptr;
}

std::optional<std::string> LoadFromCloud(const char* name)
{
    platform::RemoteStorage* remote = platform::SteamRemoteStorage();
    if (!remote || !remote->FileExists(name))
        return std::nullopt;
    int32_t size = remote->GetFileSize(name);
    // A size of zero or less counts as nothing stored.
    if (size <= 0)
        return std::nullopt;
    // The extra zero byte ends the string, so the text stops at the first zero byte in the file.
    std::vector<char> buffer(size_t(size) + 1, '\0');
    if (remote->FileRead(name, buffer.data(), size) != size)
        return std::nullopt;
    return std::string(buffer.data());
}

std::optional<std::string> LoadFromDisk(const std::string& path)
{
    VfsFile* file = VfsOpen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    // The length comes from seeking to the end; a failed seek or tell gives -1 and the file is
    // refused.
    long length = VfsSeek(file, 0, SEEK_END) == 0 ? VfsTell(file) : -1;
    if (length < 0 || VfsSeek(file, 0, SEEK_SET) != 0) {
        VfsClose(file);
        return std::nullopt;
    }
    // The text grows with the bytes that really come: a folder opens on some
    // file systems and reports a length no file has, then fails to read.
    std::string text;
    char block[4096];
    for (size_t left = size_t(length); left != 0;) {
        size_t want = left < sizeof block ? left : sizeof block;
        size_t got = VfsRead(block, 1, want, file);
        text.append(block, got);
        if (got < want)
            break;
        left -= got;
    }
    bool failed = VfsError(file) != 0;
    VfsClose(file);
    if (failed)
        return std::nullopt;
    // Cuts the text at its first zero byte, as the cloud path does.
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace

QORVPersistentStorage::QORVPersistentStorage()
{
    DeclareTypeRecord<QORVPersistentStorage, DIVALuaObject>(this);
    // The user folders are created once, at construction.
    UserFolders::CreateAll();
}

std::optional<std::string> QORVPersistentStorage::StoredFilePath(uint32_t type, const char* name)
{
    if (!StaysInFolder(name))
        return std::nullopt;
    std::string folder;
    if (type == PST_Settings)
        folder = UserFolders::Settings();
    else if (type == PST_SaveGame)
        folder = UserFolders::Saves();
    else
        return std::string();
    if (folder.empty())
        return std::nullopt;
    std::string path = folder + "/" + name;
    // Refused rather than cut: a cut path names another file.
    if (path.size() >= kPathBufferSize)
        return std::nullopt;
    return path;
}

bool QORVPersistentStorage::SaveFile(uint32_t type, const char* name, const char* data, bool cloud)
{
    if (!data || !StaysInFolder(name))
        return false;
    size_t length = std::strlen(data);
    // Only save games go to remote storage, and only when the length fits its 32-bit size; a
    // failed write falls back to disk.
    if (type == PST_SaveGame && cloud && length <= size_t(INT32_MAX)) {
        platform::RemoteStorage* remote = platform::SteamRemoteStorage();
        if (remote && remote->FileWrite(name, data, int32_t(length)))
            return true;
    }
    std::optional<std::string> path = StoredFilePath(type, name);
    if (!path || path->empty())
        return false;
    VfsFile* file = VfsOpen(path->c_str(), "wb");
    if (!file)
        return false;
    bool written = VfsWrite(data, 1, length, file) == length;
    // Closing flushes: a full disk may only show here.
    bool closed = VfsClose(file) == 0;
    return written && closed;
}

std::optional<std::string> QORVPersistentStorage::LoadFile(uint32_t type, const char* name, bool cloud)
{
    if (!StaysInFolder(name))
        return std::nullopt;
    if (type == PST_SaveGame && cloud) {
        // A remote miss falls back to the file on disk.
        if (std::optional<std::string> text = LoadFromCloud(name))
            return text;
    }
    std::optional<std::string> path = StoredFilePath(type, name);
    if (!path || path->empty())
        return std::nullopt;
    return LoadFromDisk(*path);
}

int QORVPersistentStorage::getGameFolder(lua_State* L)
{
    lua_pushstring(L, UserFolders::Game().c_str());
    return 1;
}

int QORVPersistentStorage::getScreenCaptureFolder(lua_State* L)
{
    lua_pushstring(L, UserFolders::Snapshots().c_str());
    return 1;
}

int QORVPersistentStorage::saveFile(lua_State* L)
{
    LuaStackView view(L);
    uint32_t type = view.ReadUInt32(1, 0);
    const char* name = ReadText(L, 2);
    const char* data = ReadText(L, 3);
    bool cloud = view.ReadBool(4, true);
    // Bad arguments return nothing (nil to the script); otherwise a boolean.
    if (type == 0 || !name || !data || (type != PST_Settings && type != PST_SaveGame))
        return 0;
    lua_pushboolean(L, SaveFile(type, name, data, cloud));
    return 1;
}

int QORVPersistentStorage::loadFile(lua_State* L)
{
    LuaStackView view(L);
    uint32_t type = view.ReadUInt32(1, 0);
    const char* name = ReadText(L, 2);
    bool cloud = view.ReadBool(3, true);
    if (type == 0 || !name)
        return 0;
    std::optional<std::string> text = LoadFile(type, name, cloud);
    // A failed load returns nothing, so the script sees nil rather than an empty string.
    if (!text)
        return 0;
    lua_pushlstring(L, text->data(), text->size());
    return 1;
}

int QORVPersistentStorage::getFilePath(lua_State* L)
{
    LuaStackView view(L);
    uint32_t type = view.ReadUInt32(1, 0);
    const char* name = ReadText(L, 2);
    if (type == 0 || !name)
        return 0;
    std::optional<std::string> path = StoredFilePath(type, name);
    // An unknown non-zero type reaches here with an empty path, which is pushed as an empty
    // string.
    if (!path)
        return 0;
    lua_pushlstring(L, path->data(), path->size());
    return 1;
}

void QORVPersistentStorage::PublishScriptConstants(LuaStackView& view)
{
    lua_State* L = view.State();
    PublishConstants(view, {{"PST_Settings", PST_Settings}, {"PST_SaveGame", PST_SaveGame}});
    static const luaL_Reg functions[] = {
        {"getGameFolder", &QORVPersistentStorage::getGameFolder},
        {"getScreenCaptureFolder", &QORVPersistentStorage::getScreenCaptureFolder},
        {"saveFile", &QORVPersistentStorage::saveFile},
        {"loadFile", &QORVPersistentStorage::loadFile},
        {"getFilePath", &QORVPersistentStorage::getFilePath},
        {nullptr, nullptr},
    };
    // With a null library name, luaL_register puts the functions into the table on top of the
    // stack.
    luaL_register(L, nullptr, functions);
}
