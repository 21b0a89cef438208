#include "gfx/DIVAFrameBuffer.h"

DIVAFrameBuffer::DIVAFrameBuffer()
{
    DeclareTypeRecord<DIVAFrameBuffer, GpuTexture>(this);
}

DIVAFrameBuffer::~DIVAFrameBuffer()
{
    ReleaseAll();
}

void DIVAFrameBuffer::DeleteGpuObject()
{
    QORVGL_GLES::DestroyRenderTarget(handle);
    handle = 0;
}
