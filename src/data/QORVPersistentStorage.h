#pragma once
// Settings and saved games in the user's folders of the game. Saved games go
// to the store's cloud when its client runs, else to the local saves folder.

#include <cstdint>
#include <optional>
#include <string>

#include "core/ScriptBinding.h"

class QORVPersistentStorage : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(QORVPersistentStorage)

    // Storage types; any other is refused.
    enum : uint32_t { PST_Settings = 1, PST_SaveGame = 2 };

    // Stored paths fit a buffer of this many characters, terminator included.
    static constexpr size_t kPathBufferSize = 255;

    // Makes the company, game, logs, saves, settings and snapshots folders
    // where missing; failures are passed over.
    QORVPersistentStorage();

    // The path of a stored file: "" for a type other than the two, none for
    // a name that would leave its folder or a path too long for the buffer.
    static std::optional<std::string> StoredFilePath(uint32_t type, const char* name);
    // False when nothing could be stored; text is stored up to its first zero.
    static bool SaveFile(uint32_t type, const char* name, const char* data, bool cloud);
    // None when no file was read.
    static std::optional<std::string> LoadFile(uint32_t type, const char* name, bool cloud);

    void PublishScriptConstants(LuaStackView& view) override;

    static int getGameFolder(lua_State* L);
    static int getScreenCaptureFolder(lua_State* L);
    static int saveFile(lua_State* L);
    static int loadFile(lua_State* L);
    static int getFilePath(lua_State* L);
};
