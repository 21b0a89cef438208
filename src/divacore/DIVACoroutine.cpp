/*
 * The constructor declares DIVACoroutine's type record with DIVALuaObject as its base.
 */
#include "divacore/DIVACoroutine.h"

DIVACoroutine::DIVACoroutine()
{
    DeclareTypeRecord<DIVACoroutine, DIVALuaObject>(this);
}
