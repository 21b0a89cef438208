#pragma once
// The virtual file system as the scripts see it: folders, files, paths, the
// working directory, listings and zip mounts, as class functions of a
// stateless singleton. Files are written, deleted and renamed only in real
// folders, never inside mounts.

#include "core/ScriptBinding.h"

class DIVAFileSystem : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAFileSystem)

    DIVAFileSystem();

    void PublishScriptConstants(LuaStackView& view) override;

    static int affirmPath(lua_State* L);
    static int checkFileExists(lua_State* L);
    static int checkPathExists(lua_State* L);
    static int copy(lua_State* L);
    static int deleteDirectory(lua_State* L);
    static int deleteFile(lua_State* L);
    static int getAbsoluteFilePath(lua_State* L);
    static int getAbsoluteDirectoryPath(lua_State* L);
    static int getRelativePath(lua_State* L);
    static int getWorkingDirectory(lua_State* L);
    static int listDirectories(lua_State* L);
    static int listFiles(lua_State* L);
    static int mountVirtualDirectory(lua_State* L);
    static int rename(lua_State* L);
    static int setWorkingDirectory(lua_State* L);
};
