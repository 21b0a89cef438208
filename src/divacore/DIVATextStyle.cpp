/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVATextStyle.h"

DIVATextStyle::DIVATextStyle()
{
    DeclareTypeRecord<DIVATextStyle, DIVALuaObject>(this);
}
