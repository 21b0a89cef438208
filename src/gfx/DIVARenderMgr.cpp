#include "gfx/DIVARenderMgr.h"

DIVARenderMgr::DIVARenderMgr()
{
    DeclareTypeRecord<DIVARenderMgr, DIVALuaObject>(this);
}
