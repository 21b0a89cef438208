#include "sim/DIVATimer.h"

DIVATimer::DIVATimer()
{
    DeclareTypeRecord<DIVATimer, DIVALuaObject>(this);
}
