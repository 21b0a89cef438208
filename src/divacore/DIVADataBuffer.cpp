/*
 * The constructor declares DIVADataBuffer's type record with DIVALuaObject as its base.
 */
#include "divacore/DIVADataBuffer.h"

DIVADataBuffer::DIVADataBuffer()
{
    DeclareTypeRecord<DIVADataBuffer, DIVALuaObject>(this);
}
