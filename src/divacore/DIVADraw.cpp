/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVADraw.h"

DIVADraw::DIVADraw()
{
    DeclareTypeRecord<DIVADraw, DIVALuaObject>(this);
}
