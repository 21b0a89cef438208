#include "scene/DIVACameraFitter2D.h"

DIVACameraFitter2D::DIVACameraFitter2D()
{
    DeclareTypeRecord<DIVACameraFitter2D, DIVALuaObject>(this);
}
