/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAEaseType.h"

DIVAEaseType::DIVAEaseType()
{
    DeclareTypeRecord<DIVAEaseType, DIVALuaObject>(this);
}
