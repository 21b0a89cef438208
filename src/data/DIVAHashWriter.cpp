/*
 * Computes MD5 digests for scripts in two ways. OpenMD5 attaches a digest filter over another
 * script stream and makes it current. Close(digest) then finishes that filter and answers its hex
 * text. FileMD5 digests a whole file at once by opening a digest stream over it and closing it at
 * once. Both ways turn the 16 digest bytes into text through HexDigest.
 */
#include "data/DIVAHashWriter.h"

#include <cstdio>

#include "util/Md5DigestStream.h"
#include "vfs/VfsFileStream.h"

DIVAHashWriter::DIVAHashWriter()
{
    DeclareTypeRecord<DIVAHashWriter, ScriptFilterStream>(this);
}

bool DIVAHashWriter::OpenMD5(ScriptableStream& target)
{
    // Any attach result other than Opened fails without touching the current stream.
    if (AttachFilter(target, std::make_shared<Md5DigestStream>()) != AttachResult::Opened)
        return false;
    SetCurrentStream(Filter().get(), Filter());
    return true;
}

bool DIVAHashWriter::Close(std::string& digest)
{
    // The digest must be taken before the plain Close below, which runs in both cases.
    const bool hasDigest = Filter() && IsAttached();
    if (hasDigest) {
        // The filter is always the digest stream this class made.
        auto* md5 = static_cast<Md5DigestStream*>(Filter().get());
        md5->Close();
        digest = HexDigest(md5->Digest());
    }
    Close();
    return hasDigest;
}

std::string DIVAHashWriter::FileMD5(const char* path)
{
    VfsFileStream file;
    file.Open(path, VfsFileStream::READ);
    Md5DigestStream md5;
    md5.Open(&file);
    // Nothing is written in between, so the digest covers only what the digest stream takes from
    // the file.
    md5.Close();
    return HexDigest(md5.Digest());
}

std::string DIVAHashWriter::HexDigest(const std::array<uint8_t, 16>& digest)
{
    std::string text;
    char pair[3];
    for (uint8_t byte : digest) {
        // Each byte gives two lower-case digits, so 16 bytes make 32 characters; byte 0x0a becomes
        // "0a". The buffer holds the two digits and the terminating zero.
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

// Script face ------------------------------------------------------------------

int DIVAHashWriter::openMD5(lua_State* L)
{
    LuaStackView view(L);
    DIVAHashWriter* self = ScriptSelf<DIVAHashWriter>(view, "U");
    if (!self)
        return 0;
    // The earlier digest is dropped before the target is checked, so a failed call also leaves the
    // writer closed.
    self->Close();
    ScriptableStream* target = view.GetObject<ScriptableStream>(2);
    // A second argument that is not a stream returns nothing rather than false.
    if (!target)
        return 0;
    lua_pushboolean(L, self->OpenMD5(*target));
    return 1;
}

int DIVAHashWriter::CloseFromScript(LuaStackView& view)
{
    std::string digest;
    if (!Close(digest))
        return 0;
    lua_pushlstring(view.State(), digest.data(), digest.size());
    return 1;
}

int DIVAHashWriter::openFileMD5(lua_State* L)
{
    // A non-string argument returns nothing instead of a digest.
    if (lua_type(L, 1) != LUA_TSTRING)
        return 0;
    const std::string digest = FileMD5(lua_tostring(L, 1));
    lua_pushlstring(L, digest.data(), digest.size());
    return 1;
}

void DIVAHashWriter::PublishScriptConstants(LuaStackView& view)
{
    ScriptableStream::PublishScriptConstants(view);
    // openFileMD5 is set on the published table, so scripts call it without an instance.
    lua_pushcfunction(view.State(), &DIVAHashWriter::openFileMD5);
    lua_setfield(view.State(), -2, "openFileMD5");
}

void DIVAHashWriter::RegisterScriptMethods(LuaStackView& view)
{
    ScriptableStream::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"openMD5", &DIVAHashWriter::openMD5},
        {"close", &ScriptableStream::close},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
