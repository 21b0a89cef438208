#include "qorv/QORVSurface.h"

QORVSurface::QORVSurface()
{
    DeclareTypeRecord<QORVSurface, DIVALuaObject>(this);
}
