/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVATimer.h"

DIVATimer::DIVATimer()
{
    DeclareTypeRecord<DIVATimer, DIVALuaObject>(this);
}
