/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAFont.h"

DIVAFont::DIVAFont()
{
    DeclareTypeRecord<DIVAFont, DIVALuaObject>(this);
}
