#include "gfx/GpuTexture.h"

#include "gfx/DIVAGfxDevice.h"
#include "util/Matrix4x4.h"

GpuTexture::GpuTexture()
{
    DeclareTypeRecord<GpuTexture, DIVALuaObject, GpuResource>(this);
}

GpuTexture::~GpuTexture()
{
    if (RegistryHas<DIVAGfxDevice>())
        Registry<DIVAGfxDevice>()->ReleaseBinding(this);
}

bool GpuTexture::ApplyAsState()
{
    return RegistryHas<DIVAGfxDevice>() && Registry<DIVAGfxDevice>()->UseTexture(this);
}

void GpuTexture::DeleteGpuObject()
{
    QORVGL_GLES::DestroyTexture(handle);
    handle = 0;
}

void GpuTexture::GetUVMatrix(Matrix4x4& matrix) const
{
    matrix.MakeIdentity();
}
