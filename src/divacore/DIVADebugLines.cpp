/*
 * The constructor declares DIVADebugLines's type record with DIVALuaObject as its base.
 */
#include "divacore/DIVADebugLines.h"

DIVADebugLines::DIVADebugLines()
{
    DeclareTypeRecord<DIVADebugLines, DIVALuaObject>(this);
}
