/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVATransform.h"

DIVATransform::DIVATransform()
{
    DeclareTypeRecord<DIVATransform, DIVALuaObject>(this);
}
