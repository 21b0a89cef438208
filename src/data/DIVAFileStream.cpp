/*
 * Lets scripts use a virtual-file-system file through one file stream that the object owns. Open
 * and Close point the base stream's current stream at that file or clear it. Every Open closes the
 * previous file first, so one object can be reopened freely. The script method reads the path and
 * mode from the Lua stack before calling Open.
 */
#include "data/DIVAFileStream.h"

DIVAFileStream::DIVAFileStream()
{
    DeclareTypeRecord<DIVAFileStream, ScriptableStream>(this);
}

DIVAFileStream::~DIVAFileStream()
{
    Close();
}

bool DIVAFileStream::Open(const char* path, uint32_t mode)
{
    Close();
    const bool opened = file_.Open(path, mode);
    SetCurrentStream(&file_);
    return opened;
}

void DIVAFileStream::Close()
{
    file_.Close();
    // Clearing the current stream after the close leaves the base class with no stream over a
    // closed file.
    SetCurrentStream(nullptr);
}

// Script face ------------------------------------------------------------------

int DIVAFileStream::open(lua_State* L)
{
    LuaStackView view(L);
    DIVAFileStream* self = ScriptSelf<DIVAFileStream>(view, "US");
    if (!self)
        return 0;
    const char* path = view.ReadString(2, "");
    // Without a third argument the mode is READ.
    const uint32_t mode = view.ReadUInt32(3, VfsFileStream::READ);
    lua_pushboolean(L, self->Open(path, mode));
    return 1;
}

void DIVAFileStream::PublishScriptConstants(LuaStackView& view)
{
    ScriptableStream::PublishScriptConstants(view);
    PublishConstants(view, {
        {"APPEND", VfsFileStream::APPEND},
        {"READ", VfsFileStream::READ},
        {"READ_WRITE", VfsFileStream::READ_WRITE},
        {"READ_WRITE_AFFIRM", VfsFileStream::READ_WRITE_AFFIRM},
        {"READ_WRITE_NEW", VfsFileStream::READ_WRITE_NEW},
        {"WRITE", VfsFileStream::WRITE},
    });
}

void DIVAFileStream::RegisterScriptMethods(LuaStackView& view)
{
    ScriptableStream::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"open", &DIVAFileStream::open},
        {"close", &ScriptableStream::close},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
