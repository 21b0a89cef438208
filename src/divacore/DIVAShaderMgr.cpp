/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAShaderMgr.h"

DIVAShaderMgr::DIVAShaderMgr()
{
    DeclareTypeRecord<DIVAShaderMgr, DIVALuaObject>(this);
}
