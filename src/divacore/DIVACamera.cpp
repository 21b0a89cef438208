/*
 * The constructor declares DIVACamera's type record with DIVALuaObject as its base.
 */
#include "divacore/DIVACamera.h"

DIVACamera::DIVACamera()
{
    DeclareTypeRecord<DIVACamera, DIVALuaObject>(this);
}
