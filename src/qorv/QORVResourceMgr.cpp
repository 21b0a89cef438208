#include "qorv/QORVResourceMgr.h"

QORVResourceMgr::QORVResourceMgr()
{
    DeclareTypeRecord<QORVResourceMgr, DIVALuaObject>(this);
}
