#include "gfx/DIVAScissorRect.h"

DIVAScissorRect::DIVAScissorRect()
{
    DeclareTypeRecord<DIVAScissorRect, DIVALuaObject>(this);
}
