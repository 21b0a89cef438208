#include "gfx/DIVAIndexBuffer.h"

DIVAIndexBuffer::DIVAIndexBuffer()
{
    DeclareTypeRecord<DIVAIndexBuffer, DIVALuaObject>(this);
}
