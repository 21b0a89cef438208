/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAFrameBuffer.h"

DIVAFrameBuffer::DIVAFrameBuffer()
{
    DeclareTypeRecord<DIVAFrameBuffer, DIVALuaObject>(this);
}
