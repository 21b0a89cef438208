#include "scene/DIVACamera.h"

DIVACamera::DIVACamera()
{
    DeclareTypeRecord<DIVACamera, DIVALuaObject>(this);
}
