/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAViewport.h"

DIVAViewport::DIVAViewport()
{
    DeclareTypeRecord<DIVAViewport, DIVALuaObject>(this);
}
