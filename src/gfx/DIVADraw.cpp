#include "gfx/DIVADraw.h"

DIVADraw::DIVADraw()
{
    DeclareTypeRecord<DIVADraw, DIVALuaObject>(this);
}
