/*
 * Records the type with DIVALuaObject as its parent type at construction.
 */
#include "text/DIVATextStyle.h"

DIVATextStyle::DIVATextStyle()
{
    DeclareTypeRecord<DIVATextStyle, DIVALuaObject>(this);
}
