/*
 * Constructor declares the type record with ScriptableStream as base; script methods come only
 * from ScriptableStream.
 */
#include "divacore/DIVAFileStream.h"

DIVAFileStream::DIVAFileStream()
{
    DeclareTypeRecord<DIVAFileStream, ScriptableStream>(this);
}

DIVAFileStream::~DIVAFileStream() = default;

void DIVAFileStream::RegisterScriptMethods(LuaStackView& view)
{
    ScriptableStream::RegisterScriptMethods(view);
}
