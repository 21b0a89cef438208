/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVARenderMgr.h"

DIVARenderMgr::DIVARenderMgr()
{
    DeclareTypeRecord<DIVARenderMgr, DIVALuaObject>(this);
}
