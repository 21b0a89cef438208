#include "scene/DIVAEaseDriver.h"

DIVAEaseDriver::DIVAEaseDriver()
{
    DeclareTypeRecord<DIVAEaseDriver, DIVALuaObject>(this);
}
