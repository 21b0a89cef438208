/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAEnvironment.h"

DIVAEnvironment::DIVAEnvironment()
{
    DeclareTypeRecord<DIVAEnvironment, DIVALuaObject>(this);
}
