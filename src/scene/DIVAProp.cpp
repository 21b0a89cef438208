#include "scene/DIVAProp.h"

DIVAProp::DIVAProp()
{
    DeclareTypeRecord<DIVAProp, DIVALuaObject>(this);
}
