/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVATextBundle.h"

DIVATextBundle::DIVATextBundle()
{
    DeclareTypeRecord<DIVATextBundle, DIVALuaObject>(this);
}
