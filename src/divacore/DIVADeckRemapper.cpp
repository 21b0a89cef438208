/*
 * The constructor declares DIVADeckRemapper's type record with DIVALuaObject as its base.
 */
#include "divacore/DIVADeckRemapper.h"

DIVADeckRemapper::DIVADeckRemapper()
{
    DeclareTypeRecord<DIVADeckRemapper, DIVALuaObject>(this);
}
