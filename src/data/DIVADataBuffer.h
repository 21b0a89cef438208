#pragma once
// A block of bytes for scripts: filled from strings (or files), converted in
// place (Base64, deflate) and read by streams, text bundles, images and
// request bodies. The conversions are also class functions on strings.

#include "core/ScriptBinding.h"
#include "util/LockedByteBuffer.h"

class DIVADataBuffer : public LockedByteBuffer, public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVADataBuffer)

    DIVADataBuffer();
    ~DIVADataBuffer() override;

    // The string at `index` becomes the bytes; false when it is not a string
    // or the bytes are refused.
    bool SetFromString(LuaStackView& view, int index);

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    // Class form on a string argument 1, in-place form on a buffer.
    static int base64Decode(lua_State* L);
    static int base64Encode(lua_State* L);
    static int deflate(lua_State* L);
    static int inflate(lua_State* L);
    static int toCppHeader(lua_State* L);

    static int getSize(lua_State* L);
    static int getString(lua_State* L);
    static int load(lua_State* L);
    static int loadAsync(lua_State* L);
    static int save(lua_State* L);
    static int saveAsync(lua_State* L);
    static int setString(lua_State* L);
};
