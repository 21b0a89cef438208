#pragma once

#include "divacore/ScriptClassHolder.h"

class QORVSteamWorkshop : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(QORVSteamWorkshop)

    QORVSteamWorkshop();
};
