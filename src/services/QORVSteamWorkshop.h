#pragma once

#include "core/ScriptClassHolder.h"

class QORVSteamWorkshop : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(QORVSteamWorkshop)

    QORVSteamWorkshop();
};
