#include "scene/DIVAEaseDriver.h"

#include "util/Log.h"

DIVAEaseDriver::DIVAEaseDriver()
{
    DeclareTypeRecord<DIVAEaseDriver, DIVALuaObject>(this);
}

int TimedMoveUnavailable(lua_State* L, const char* method)
{
    LogText(L, "%s: timed moves are not available yet", method);
    return 0;
}
