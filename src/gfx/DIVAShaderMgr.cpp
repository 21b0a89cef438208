#include "gfx/DIVAShaderMgr.h"

DIVAShaderMgr::DIVAShaderMgr()
{
    DeclareTypeRecord<DIVAShaderMgr, DIVALuaObject>(this);
}
