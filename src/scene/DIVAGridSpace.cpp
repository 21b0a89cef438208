#include "scene/DIVAGridSpace.h"

DIVAGridSpace::DIVAGridSpace()
{
    DeclareTypeRecord<DIVAGridSpace, DIVALuaObject>(this);
}
