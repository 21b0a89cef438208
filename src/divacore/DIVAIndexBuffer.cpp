/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAIndexBuffer.h"

DIVAIndexBuffer::DIVAIndexBuffer()
{
    DeclareTypeRecord<DIVAIndexBuffer, DIVALuaObject>(this);
}
