#include "gfx/DIVAVertexBuffer.h"

DIVAVertexBuffer::DIVAVertexBuffer()
{
    DeclareTypeRecord<DIVAVertexBuffer, DIVALuaObject>(this);
}
