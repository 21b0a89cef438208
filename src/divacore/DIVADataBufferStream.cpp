/*
 * The constructor declares DIVADataBufferStream's type record with DIVALuaObject as its base.
 */
#include "divacore/DIVADataBufferStream.h"

DIVADataBufferStream::DIVADataBufferStream()
{
    DeclareTypeRecord<DIVADataBufferStream, DIVALuaObject>(this);
}
