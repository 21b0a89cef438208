#include "scene/DIVACameraAnchor2D.h"

DIVACameraAnchor2D::DIVACameraAnchor2D()
{
    DeclareTypeRecord<DIVACameraAnchor2D, DIVALuaObject>(this);
}
