#include "gfx/DIVADebugLines.h"

DIVADebugLines::DIVADebugLines()
{
    DeclareTypeRecord<DIVADebugLines, DIVALuaObject>(this);
}
