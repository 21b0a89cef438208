/*
 * Records the type with DIVALuaObject as its parent type at construction.
 */
#include "text/DIVAFont.h"

DIVAFont::DIVAFont()
{
    DeclareTypeRecord<DIVAFont, DIVALuaObject>(this);
}
