/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAGfxDevice.h"

DIVAGfxDevice::DIVAGfxDevice()
{
    DeclareTypeRecord<DIVAGfxDevice, DIVALuaObject>(this);
}
