/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAVertexBuffer.h"

DIVAVertexBuffer::DIVAVertexBuffer()
{
    DeclareTypeRecord<DIVAVertexBuffer, DIVALuaObject>(this);
}
