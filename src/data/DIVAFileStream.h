#pragma once
// A script stream over a file of the virtual file system, in one of the six
// open modes of the file stream.

#include "core/ScriptBinding.h"
#include "data/ScriptableStream.h"
#include "vfs/VfsFileStream.h"

class DIVAFileStream : public ScriptableStream {
    DIVA_FACTORY_CLASS(DIVAFileStream)

    DIVAFileStream();
    ~DIVAFileStream() override;

    // The file stream becomes current even when the open fails: it then
    // reads and writes nothing and has no cursor.
    bool Open(const char* path, uint32_t mode);
    void Close() override;

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int open(lua_State* L);

private:
    VfsFileStream file_;
};
