#include "gfx/DIVAGfxDevice.h"

DIVAGfxDevice::DIVAGfxDevice()
{
    DeclareTypeRecord<DIVAGfxDevice, DIVALuaObject>(this);
}
