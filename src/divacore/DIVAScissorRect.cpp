/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAScissorRect.h"

DIVAScissorRect::DIVAScissorRect()
{
    DeclareTypeRecord<DIVAScissorRect, DIVALuaObject>(this);
}
