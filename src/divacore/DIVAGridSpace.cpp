/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAGridSpace.h"

DIVAGridSpace::DIVAGridSpace()
{
    DeclareTypeRecord<DIVAGridSpace, DIVALuaObject>(this);
}
