#include "scene/DIVAStretchPatch2D.h"

DIVAStretchPatch2D::DIVAStretchPatch2D()
{
    DeclareTypeRecord<DIVAStretchPatch2D, DIVALuaObject>(this);
}
