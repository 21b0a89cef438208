#pragma once

#include "divacore/ScriptClassHolder.h"

class QORVPersistentStorage : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(QORVPersistentStorage)

    QORVPersistentStorage();
};
