#pragma once
// A script stream that computes the MD5 digest of another script stream's
// content and of everything written through it; close answers the digest as
// 32 lower-case hexadecimal digits.

#include <array>
#include <cstdint>
#include <string>

#include "core/ScriptBinding.h"
#include "data/ScriptFilterStream.h"

class DIVAHashWriter : public ScriptFilterStream {
    DIVA_FACTORY_CLASS(DIVAHashWriter)

    DIVAHashWriter();

    // False when the target has no current stream, or cannot both read and
    // seek (the digest then covers nothing); only true makes the digest
    // stream current.
    bool OpenMD5(ScriptableStream& target);
    using ScriptFilterStream::Close;
    // The digest in hexadecimal; false when there is none (never opened over
    // a target's stream). Closes either way.
    bool Close(std::string& digest);

    // The digest of a file read through the virtual file system; a file
    // that does not open gives the digest of no bytes.
    static std::string FileMD5(const char* path);
    static std::string HexDigest(const std::array<uint8_t, 16>& digest);

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int openMD5(lua_State* L);
    static int openFileMD5(lua_State* L);

protected:
    // Answers the digest, or nothing.
    int CloseFromScript(LuaStackView& view) override;
};
