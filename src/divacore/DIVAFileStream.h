#pragma once
// A script stream over a file of the virtual file system.

#include "divacore/ScriptClassHolder.h"
#include "divacore/ScriptableStream.h"

class DIVAFileStream : public ScriptableStream {
    DIVA_FACTORY_CLASS(DIVAFileStream)

    DIVAFileStream();
    ~DIVAFileStream() override;

    void RegisterScriptMethods(LuaStackView& view) override;
};
