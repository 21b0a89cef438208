/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAFmodDesigner.h"

DIVAFmodDesigner::DIVAFmodDesigner()
{
    DeclareTypeRecord<DIVAFmodDesigner, DIVALuaObject>(this);
}
