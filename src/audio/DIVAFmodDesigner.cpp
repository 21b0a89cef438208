/*
 * Registers DIVAFmodDesigner's type record with DIVALuaObject as its parent.
 */
#include "audio/DIVAFmodDesigner.h"

DIVAFmodDesigner::DIVAFmodDesigner()
{
    DeclareTypeRecord<DIVAFmodDesigner, DIVALuaObject>(this);
}
