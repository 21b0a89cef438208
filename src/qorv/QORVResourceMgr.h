#pragma once

#include "divacore/ScriptClassHolder.h"

class QORVResourceMgr : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(QORVResourceMgr)

    QORVResourceMgr();
};
