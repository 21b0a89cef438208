/*
 * The constructor declares DIVAColor's type record with DIVALuaObject as its base.
 */
#include "divacore/DIVAColor.h"

DIVAColor::DIVAColor()
{
    DeclareTypeRecord<DIVAColor, DIVALuaObject>(this);
}
