/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAProp.h"

DIVAProp::DIVAProp()
{
    DeclareTypeRecord<DIVAProp, DIVALuaObject>(this);
}
