#include "scene/DIVATransform.h"

DIVATransform::DIVATransform()
{
    DeclareTypeRecord<DIVATransform, DIVALuaObject>(this);
}
