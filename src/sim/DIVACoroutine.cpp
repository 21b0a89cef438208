#include "sim/DIVACoroutine.h"

DIVACoroutine::DIVACoroutine()
{
    DeclareTypeRecord<DIVACoroutine, DIVALuaObject>(this);
}
