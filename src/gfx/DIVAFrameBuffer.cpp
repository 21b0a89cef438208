#include "gfx/DIVAFrameBuffer.h"

DIVAFrameBuffer::DIVAFrameBuffer()
{
    DeclareTypeRecord<DIVAFrameBuffer, DIVALuaObject>(this);
}
