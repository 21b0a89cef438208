#include "scene/DIVAColor.h"

DIVAColor::DIVAColor()
{
    DeclareTypeRecord<DIVAColor, DIVALuaObject>(this);
}
